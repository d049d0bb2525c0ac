// The fx manager: launching (names, octrees, ids), finding by id, stopping with and without a
// fade-out, once; hiding and showing, colour and radius, effects on a character and detaching;
// the kept effects in a save.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Common/Math/FixedVector3.h"
#include "Common/Serialization/SerialTestSupport.h"
#include "Src/Gfx/FxManager.h"
#include "Src/Gfx/Object.h"
#include "Support/AssertCapture.h"

using namespace Gnar::Gfx;

namespace
{
// Takes effects through their life in a manager: AddFx or AddCharacterFx makes a record with an id
// and an object, a stop changes the record's state, and RemoveFinishedFx later takes it out. The
// tests also hold raw pointers to the records, which are good only until that pass. The derived
// save fixture writes the kept effects through Serialize and reads them into another manager, with
// a callback that turns owner ids back into objects. The assert capture shows which refusals are
// reported and which are silent.
class FxManagerTest : public ::testing::Test
{
protected:
    FxManagerTest() { m_manager.SetNextFxId(1); }

    // There is no parent to take an octree from, so the description must give one; -1 counts as
    // unset and is refused.
    CFx* Launch(const char* name, int32_t octree = 2)
    {
        CFxDesc desc;
        desc.m_iOctree = octree;
        desc.m_offset = {300.0f, 400.0f, 10.0f};
        return AddFx(name, &m_manager, nullptr, desc);
    }

    CFxManager m_manager{16};
    Common::CAssertCapture m_asserts;
};
} // namespace

TEST_F(FxManagerTest, LaunchesGetConsecutiveIdsAndRefusalsConsumeNone)
{
    EXPECT_EQ(Launch(""), nullptr);
    EXPECT_EQ(Launch(nullptr), nullptr);
    EXPECT_EQ(Launch("fx/torch.fx", -1), nullptr);
    EXPECT_TRUE(
        m_asserts.Contains("Octree has not been set in AddFx. Unless the parent object is not null, you "
                           "have to specified an octree index."));
    EXPECT_EQ(AddFx("fx/torch.fx", nullptr, nullptr, CFxDesc{}), nullptr);
    // After four refused launches the next id is still 1: an id is taken only when an effect is
    // made.
    EXPECT_EQ(m_manager.GetNextFxId(), 1);

    CFx* first = Launch("fx/torch.fx");
    CFx* second = Launch("fx/smoke.fx", 5);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->m_iId, 1);
    EXPECT_EQ(second->m_iId, 2);
    EXPECT_STREQ(second->m_pObject->GetDesc().m_szModelFile, "fx/smoke.fx");
    EXPECT_STREQ(second->m_pObject->GetDesc().m_szName, "undefined");
    EXPECT_EQ(second->m_desc.m_iOctree, 5);
    EXPECT_EQ(second->m_pObject->GetDesc().m_iOctree, 5);
    EXPECT_EQ(second->GetLink().GetPosition(), Common::FixedVector3::FromVector3({300.0f, 400.0f, 10.0f}));
    EXPECT_EQ(second->m_iState, CFx::STATE_PLAYING);
    EXPECT_EQ(m_manager.GetFx(2), second);
    EXPECT_EQ(m_manager.GetFx(3), nullptr);

    // A stop without a fade only marks the record. The pass below takes it out, and first must not
    // be used after that.
    m_manager.RemoveFxById(1, 0.0f);
    m_manager.RemoveFinishedFx();
    EXPECT_EQ(m_manager.GetFx(1), nullptr);
    EXPECT_EQ(m_manager.GetFx(2), second) << "removing the first leaves the second's id";
    // Id 1 is free by now, yet the count goes on to 3, so an old id cannot reach a newer effect.
    EXPECT_EQ(Launch("fx/torch.fx")->m_iId, 3) << "ids are never reused";
}

TEST_F(FxManagerTest, AFadeEndsAtTheNextPassAndAStopIsTakenOnce)
{
    CFx* fading = Launch("fx/torch.fx");
    CFx* ownFade = Launch("fx/torch.fx");
    ownFade->m_desc.m_fFadeTime = 2.0f;
    // Set so that the stop can be seen to clear it, which keeps a stopping effect out of a save.
    ownFade->m_desc.m_bPersistent = true;
    m_manager.RemoveFxById(fading->m_iId, 0.5f);
    m_manager.RemoveFx(ownFade, 0.0f);
    EXPECT_EQ(fading->m_iState, CFx::STATE_FADING);
    EXPECT_EQ(ownFade->m_iState, CFx::STATE_FADING);
    EXPECT_EQ(ownFade->m_fFadeOut, 2.0f) << "its own fade time replaces the caller's";
    EXPECT_EQ(fading->m_fFadeOut, 0.5f);
    EXPECT_FALSE(ownFade->m_desc.m_bPersistent);

    // A stop without a fade does not cut short a fade under way; only the pass moves it on.
    m_manager.RemoveFxById(fading->m_iId, 0.0f);
    EXPECT_EQ(fading->m_iState, CFx::STATE_FADING) << "a fading effect is not stopped again";
    // The first pass turns FADING into REMOVE but keeps the record, whatever fade time was asked
    // for.
    m_manager.RemoveFinishedFx();
    ASSERT_EQ(m_manager.GetFx(1), fading);
    EXPECT_EQ(fading->m_iState, CFx::STATE_REMOVE);
    m_manager.RemoveFxById(1, 0.5f);
    EXPECT_EQ(fading->m_iState, CFx::STATE_REMOVE);
    // The second pass takes out both records, so fading and ownFade dangle from here.
    m_manager.RemoveFinishedFx();
    EXPECT_EQ(m_manager.GetFxCount(), 0);
    m_manager.RemoveFxById(1, 0.5f);
    EXPECT_EQ(m_asserts.Count(), 0u) << "stopping a gone or stopping effect reports nothing";

    CFxManager other(4);
    CFx* stranger = Launch("fx/torch.fx");
    // By pointer, a manager that does not hold the effect reports it and leaves its state alone;
    // by id, as above, an unknown effect is passed over in silence.
    other.RemoveFx(stranger, 0.0f);
    EXPECT_TRUE(
        m_asserts.Contains("FX already removed! (maybe you try to remove a fx you already fade out ?"));
    EXPECT_EQ(stranger->m_iState, CFx::STATE_PLAYING);
}

TEST_F(FxManagerTest, HidingTwiceHidesOnceAndColourAndRadiusStayOnTheRecord)
{
    CFx* fx = Launch("fx/torch.fx");
    ASSERT_NE(fx, nullptr);
    m_manager.HideFx(fx->m_iId);
    EXPECT_FALSE(fx->m_bVisible);
    EXPECT_FALSE(fx->m_pObject->AreNodesVisible());
    m_manager.HideFx(fx->m_iId);
    EXPECT_FALSE(fx->m_bVisible);
    // One show undoes two hides, since visibility is a flag and not a count. The flag and the
    // object's nodes have to agree.
    m_manager.ShowFx(fx->m_iId);
    EXPECT_TRUE(fx->m_bVisible);
    EXPECT_TRUE(fx->m_pObject->AreNodesVisible());
    m_manager.ShowFx(fx->m_iId);
    EXPECT_TRUE(fx->m_bVisible);

    m_manager.SetFxColor(fx->m_iId, {0.5f, 0.25f, 0.0f});
    EXPECT_EQ(fx->m_colour, Common::Vector3(0.5f, 0.25f, 0.0f));
    m_manager.SetFxRadius(fx->m_iId, 250.0f);
    EXPECT_EQ(fx->m_fRadius, 250.0f);
    // Ids that are not live change nothing.
    m_manager.HideFx(99);
    m_manager.SetFxColor(99, {});
    m_manager.SetFxRadius(99, 1.0f);
    EXPECT_TRUE(fx->m_bVisible);
    EXPECT_EQ(m_asserts.Count(), 0u);
}

TEST_F(FxManagerTest, AnEffectOnACharacterHangsOnItsCarrierUntilDetachedFromItsOwner)
{
    CObjectDesc carrierDesc;
    carrierDesc.m_iOctree = 3;
    std::unique_ptr<CObject> carrier = CObject::Create(carrierDesc);
    CFxDesc desc;
    EXPECT_EQ(AddCharacterFx(desc, &m_manager, "fx/torch.fx", nullptr, 7), nullptr) << "no carrier";
    // m_bAttach is still false, so the owner 7 passed in is not recorded; the carrier lends its
    // octree without becoming the parent.
    CFx* loose = AddCharacterFx(desc, &m_manager, "fx/torch.fx", carrier.get(), 7);
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(loose->m_uOwner, 0) << "an effect that does not attach has no owner";
    EXPECT_EQ(loose->m_pObject->GetParent(), nullptr);
    EXPECT_EQ(loose->m_desc.m_iOctree, 3) << "the carrier's octree";

    desc.m_bAttach = true;
    CFx* held = AddCharacterFx(desc, &m_manager, "fx/torch.fx", carrier.get(), 7);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->m_uOwner, 7);
    EXPECT_EQ(held->m_pObject->GetParent(), carrier.get());

    EXPECT_EQ(m_manager.DetachFx(held, false), 0);
    EXPECT_EQ(held->m_pObject->GetParent(), nullptr);
    EXPECT_FALSE(held->m_desc.m_bAttach);
    EXPECT_EQ(held->m_uOwner, 7) << "the owner stays unless it is dropped";
    // The effect already hangs free, but a second call can still drop the owner. It hands back 7
    // once and 0 afterwards.
    EXPECT_EQ(m_manager.DetachFx(held, true), 7);
    EXPECT_EQ(held->m_uOwner, 0);
    EXPECT_EQ(m_manager.DetachFx(held, true), 0);
    EXPECT_EQ(m_manager.DetachFx(nullptr, true), 0);
}

namespace
{
// The effects kept with a game, read and written through the manager's piece.
class FxManagerSaveTest : public FxManagerTest
{
protected:
    FxManagerSaveTest()
    {
        CObjectDesc carrierDesc;
        carrierDesc.m_iOctree = 3;
        carrierDesc.m_position = Common::FixedVector3::FromVector3({100.0f, 0.0f, 0.0f});
        m_carrier = CObject::Create(carrierDesc);
    }

    // Serialize calls this to turn an owner id into its object. Null, for an owner that is gone,
    // makes the read skip the attached effect.
    CObject* CarrierOf(uint16_t id) const
    {
        return id == kOwner && !m_bOwnerGone ? m_carrier.get() : nullptr;
    }
    SerialTest::Bytes Save(CFxManager& manager)
    {
        auto root =
            SerialTest::MakeRoot([&](ZorRenderer::Serializer s)
                                 { manager.Serialize(s, [this](uint16_t id) { return CarrierOf(id); }); });
        return SerialTest::WriteBytes(root);
    }
    bool Read(CFxManager& manager, const SerialTest::Bytes& bytes)
    {
        auto root =
            SerialTest::MakeRoot([&](ZorRenderer::Serializer s)
                                 { manager.Serialize(s, [this](uint16_t id) { return CarrierOf(id); }); });
        return SerialTest::ReadBytes(root, bytes);
    }
    // A manager as a read game's: nothing made yet, the saved next id set.
    static std::unique_ptr<CFxManager> Fresh(int32_t nextId)
    {
        // The next id has to be in place before the read, because a record whose id is not below
        // it is refused.
        auto manager = std::make_unique<CFxManager>(16);
        manager->SetNextFxId(nextId);
        return manager;
    }

    static constexpr uint16_t kOwner = 7;
    std::unique_ptr<CObject> m_carrier;
    bool m_bOwnerGone = false;
};
} // namespace

TEST_F(FxManagerSaveTest, OnlyKeptEffectsAreSavedInTheirLayoutAndComeBackUnderTheirIds)
{
    EXPECT_EQ(Save(m_manager), SerialTest::Stream({{0, 4}})) << "nothing kept: a count of 0";

    // Takes id 1 and is not kept, so the kept effects have ids 2 and 3, and a read that numbered
    // afresh would be caught.
    Launch("fx/spark.fx")->m_desc.m_bPersistent = false;
    CFx* loose = Launch("fx/torch.fx");
    loose->m_desc.m_bPersistent = true;
    loose->m_desc.m_fFadeTime = 1.5f;
    loose->m_fScale = 2.0f;
    loose->GetLink().SetRotation({0.0f, 0.0f, 1.0f, 0.0f});
    CFxDesc held;
    held.m_bAttach = true;
    held.m_bPersistent = true;
    held.m_iOrientationMode = 4;
    std::snprintf(held.m_szBoneName, sizeof(held.m_szBoneName), "%s", "hand_r");
    CFx* onUnit = AddCharacterFx(held, &m_manager, "fx/glow.fx", m_carrier.get(), kOwner);
    ASSERT_NE(onUnit, nullptr);
    const SerialTest::Bytes bytes = Save(m_manager);

    // Count, then the first kept effect: its file in 256 bytes with zeros after its end, id,
    // owner, place, rotation, scale, then its description.
    constexpr size_t kRecord = 256 + 4 + 2 + 24 + 16 + 4 + 4 + 12 + 4 + 4 + 5 + 32;
    // The terms add up to 367 bytes a record, so two records behind the 4-byte count make 738.
    ASSERT_EQ(bytes.size(), 4 + 2 * kRecord);
    const SerialTest::Bytes count(bytes.begin(), bytes.begin() + 4);
    EXPECT_EQ(count, SerialTest::Stream({{2, 4}}));
    const std::string file(bytes.begin() + 4, bytes.begin() + 4 + 256);
    EXPECT_EQ(file, std::string("fx/torch.fx") + std::string(256 - 11, '\0'));
    // The file name fills bytes 4 to 259, so the id 2 starts at 260 and the owner, 0 for a loose
    // effect, at 264.
    const SerialTest::Bytes idAndOwner(bytes.begin() + 260, bytes.begin() + 266);
    EXPECT_EQ(idAndOwner, SerialTest::Stream({{2, 4}, {0, 2}}));
    const SerialTest::Bytes bone(bytes.begin() + 4 + 2 * kRecord - 32, bytes.end());
    EXPECT_EQ(std::string(bone.begin(), bone.end()), std::string("hand_r") + std::string(26, '\0'));

    auto read = Fresh(m_manager.GetNextFxId());
    ASSERT_TRUE(Read(*read, bytes));
    EXPECT_EQ(read->GetFxCount(), 2);
    EXPECT_EQ(read->GetFx(1), nullptr) << "an effect not kept stays behind";
    const CFx* torch = read->GetFx(2);
    ASSERT_NE(torch, nullptr);
    EXPECT_STREQ(torch->m_pObject->GetDesc().m_szModelFile, "fx/torch.fx");
    EXPECT_EQ(torch->m_pObject->GetLink().GetPosition(), loose->GetLink().GetPosition());
    EXPECT_EQ(torch->m_pObject->GetLink().GetRotation(), loose->GetLink().GetRotation());
    EXPECT_EQ(torch->m_fScale, 2.0f);
    EXPECT_EQ(torch->m_desc.m_fFadeTime, 1.5f);
    EXPECT_EQ(torch->m_desc.m_iOctree, 2);
    const CFx* glow = read->GetFx(onUnit->m_iId);
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(glow->m_uOwner, kOwner);
    EXPECT_EQ(glow->m_pObject->GetParent(), m_carrier.get()) << "on its owner's object again";
    EXPECT_STREQ(glow->m_desc.m_szBoneName, "hand_r");
    EXPECT_EQ(glow->m_desc.m_iOrientationMode, 4);
    EXPECT_EQ(read->GetNextFxId(), m_manager.GetNextFxId()) << "the next id stays the saved one";
    // Saving again covers the fields not checked by name above: one lost in reading would alter
    // the bytes.
    EXPECT_EQ(Save(*read), bytes) << "the read effects save the same bytes";
    EXPECT_EQ(m_asserts.Count(), 0u);
}

TEST_F(FxManagerSaveTest, AKeptEffectThatCannotBeMadeAgainIsSkipped)
{
    CFxDesc held;
    held.m_bAttach = true;
    held.m_bPersistent = true;
    AddCharacterFx(held, &m_manager, "fx/glow.fx", m_carrier.get(), kOwner);
    Launch("fx/torch.fx")->m_desc.m_bPersistent = true;
    const SerialTest::Bytes bytes = Save(m_manager);

    struct Case
    {
        const char* name;
        int32_t nextId;
        bool ownerGone;
        std::vector<int32_t> made;
        const char* message;
    };
    // The carried effect has id 1 and the loose one id 2. A next id of 2 refuses id 2 and lets id
    // 1 through; with the owner gone, id 1 has no carrier and id 2 is made. The read itself
    // succeeds in both cases.
    const Case cases[] = {
        {"ids at or past the next id", 2, false, {1}, "A fx id greater than NextFxId has been read."},
        {"an owner that is gone", 3, true, {2}, "Could not create fx in serialization"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_asserts.Clear();
        m_bOwnerGone = c.ownerGone;
        auto read = Fresh(c.nextId);
        ASSERT_TRUE(Read(*read, bytes));
        std::vector<int32_t> made;
        for (int32_t id = 1; id < 4; ++id)
            if (read->GetFx(id))
                made.push_back(id);
        EXPECT_EQ(made, c.made);
        EXPECT_TRUE(m_asserts.Contains(c.message));
    }
    // An id already live keeps the live effect alone.
    auto read = Fresh(3);
    CFxDesc other;
    other.m_iOctree = 1;
    // The counter is set back so that the other effect gets id 2, then to 3 so that the saved id 2
    // passes the next-id check and meets the live one.
    read->SetNextFxId(2);
    AddFx("fx/other.fx", read.get(), nullptr, other);
    read->SetNextFxId(3);
    ASSERT_TRUE(Read(*read, bytes));
    // m_bOwnerGone is still true from the last case, so the saved id 1 is not made either and only
    // the live effect remains.
    EXPECT_EQ(read->GetFxCount(), 1);
    EXPECT_STREQ(read->GetFx(2)->m_pObject->GetDesc().m_szModelFile, "fx/other.fx");
}

TEST_F(FxManagerSaveTest, ABadPieceFailsTheReadAndKeepsNoEffect)
{
    Launch("fx/torch.fx")->m_desc.m_bPersistent = true;
    const SerialTest::Bytes bytes = Save(m_manager);
    SerialTest::Bytes endless = bytes;
    std::fill(endless.begin() + 4, endless.begin() + 4 + 256, uint8_t('a'));
    SerialTest::Bytes huge = bytes;
    // Sets the top bit of the count: 1 becomes 0x80000001, far more records than the piece holds.
    huge[3] = 0x80;
    struct Case
    {
        const char* name;
        SerialTest::Bytes bytes;
    };
    const Case cases[] = {
        {"a truncated record", SerialTest::Bytes(bytes.begin(), bytes.end() - 1)},
        {"a count of 2^31", huge},
        {"a file name without its end", endless},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto read = Fresh(m_manager.GetNextFxId());
        EXPECT_FALSE(Read(*read, c.bytes));
        // The piece one byte short breaks off only at the end of its record, and even then no
        // effect may be left behind.
        EXPECT_EQ(read->GetFxCount(), 0);
    }
}

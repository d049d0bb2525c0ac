// The dungeon lord's body on the sample sheets: legs then the head on the palm bones, skins by
// lord colour and rank, upgrades that scale the legs and are recorded once, parts swapped
// (new legs keep a looping walk, the facing and the held weapon), the saved body read back and
// written again byte for byte, a damaged record refused, and the voice lines with their pause.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Common/Random.h"
#include "Common/Serialization/SerializationManager.h"
#include "Common/Stream/IOSTreamExistingMemory.h"
#include "Common/Stream/IOSTreamMemory.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Character/ActorWeapon.h"
#include "Src/Actors/Character/DungeonLordModel.h"
#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Database/Sheets/DataSheet_Character.h"
#include "Src/Database/Sheets/DataSheet_DungeonLord.h"
#include "Src/Database/Sheets/DataSheet_DungeonLordPart.h"
#include "Src/Database/Sheets/DataSheet_DungeonLordUpgrade.h"
#include "Src/Database/Sheets/DataSheet_Model.h"
#include "Src/Database/Sheets/DataSheet_Weapon.h"
#include "Src/Game/GameNotice.h"
#include "Src/Gfx/Fx.h"
#include "Src/Gfx/FxManager.h"
#include "Src/Gfx/Object.h"
#include "Src/Gfx/World.h"
#include "Src/Session/SessionFixture.h"

using namespace Gnar;

namespace
{
// Reads or writes one body as the root of a serializer run.
struct SBodyRoot
{
    // Borrowed, not owned: the model has to outlive the serializer run. One Serialize call serves
    // both directions, so the stream decides whether the body is written or filled in.
    CDungeonLordModel* m_pModel;
    void Serialize(ZorRenderer::Serializer s) { m_pModel->Serialize(nullptr, s); }
};

// Runs the model through a memory stream and returns exactly the bytes written. A failed run is
// reported with EXPECT, since gtest's ASSERT macros need a function that returns void.
std::string WriteBody(CDungeonLordModel& model)
{
    ZorRenderer::IOSTreamMemory memory;
    memory.OpenWrite(nullptr);
    ZorRenderer::SerializationManager manager;
    SBodyRoot root{&model};
    EXPECT_TRUE(manager.SerializeRoot(root, &memory));
    // The stream was opened for writing and has to be turned round before its content can be read
    // out.
    memory.SwitchToReading();
    std::string bytes(size_t(memory.GetSize()), '\0');
    memory.Read(bytes.data(), uint32_t(bytes.size()));
    return bytes;
}

// Fills the model from saved bytes and hands the serializer's verdict back instead of checking it,
// so a test can expect a refusal as well as a success.
bool ReadBody(CDungeonLordModel& model, const std::string& bytes)
{
    // The stream wants a mutable buffer, so it works on a private copy; the caller's bytes stay
    // intact for later comparison, and the copy lives until the run ends.
    std::string copy = bytes;
    ZorRenderer::IOSTreamExistingMemory memory(copy.data(), uint32_t(copy.size()), false, true);
    ZorRenderer::SerializationManager manager;
    SBodyRoot root{&model};
    return manager.SerializeRoot(root, &memory);
}

class DungeonLordModelTest : public SessionTest::CSessionTest
{
protected:
    // The world has to exist first, because the fx manager is reached through the host's graphics
    // world. Fx ids then start from 1 in this test, whatever ran before it.
    void SetUp() override
    {
        InitWorld();
        if (Gfx::CFxManager* fx = FxManager())
            fx->SetNextFxId(1);
    }
    Gfx::CFxManager* FxManager() { return m_host.GetGraphicsWorld()->GetFxManager(); }
    template <typename T> T* Sheet(const char* name) { return Gnar::GetSheet<T>(&m_manager, name); }
    // The lord is spawned in the local dungeon. The tests check the pointer before using it, as
    // everything after depends on the spawn.
    CActorCharacter* Lord()
    {
        return World().SpawnCharacter(World().GetLocalDungeonIndex(), 5, "Avatar.character", 1, 0, true);
    }
    const CDataSheet_DungeonLord& MinusSheet() { return *Sheet<CDataSheet_DungeonLord>("Minus.dungeonlord"); }
    // A model without a unit, built from the sample lord's parts.
    std::unique_ptr<CDungeonLordModel> Preview()
    {
        // The null owner is what makes this a preview. Create puts no skin on the parts, so
        // textures read as empty until SetSkin or an upgrade sets them. The tests call
        // Release(true) before the model goes out of scope.
        auto model = std::make_unique<CDungeonLordModel>(FxManager(), &m_manager);
        model->Create({0.3f, 0.2f, 0.6f}, nullptr, MinusSheet().Parts, 0);
        return model;
    }
};

// A spawned lord gets its body from its sheet without further calls, so this test reads the
// finished result: object tree, sheets, fx, paint, skin and the notice sent to the host.
TEST_F(DungeonLordModelTest, TheSampleLordBuildsItsLegsThenTheHeadOnThePalmBones)
{
    CActorCharacter* lord = Lord();
    ASSERT_NE(lord, nullptr);
    CDungeonLordModel* model = lord->GetLordModel();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetOwner(), lord);
    Gfx::CObject* legs = model->GetLegs();
    ASSERT_NE(legs, nullptr);
    EXPECT_EQ(lord->GetRenderObject(), legs) << "the legs are the unit's render object";
    EXPECT_STREQ(legs->GetDesc().m_szModelFile, "models/units/avatar_legs.mdl");
    EXPECT_STREQ(legs->GetDesc().m_szSkeletonFile, "anims/avatar");
    EXPECT_FALSE(legs->IsAttachable());
    // The legs carry the animation: they have a motion actor and cannot be attached, while the
    // head has no motion actor and hangs on the legs as a child.
    EXPECT_NE(legs->GetMotionActor(), nullptr);
    const Gfx::CObject* head = model->GetPart(7);
    ASSERT_NE(head, nullptr);
    EXPECT_STREQ(head->GetDesc().m_szModelFile, "models/avatar/head.mdl");
    EXPECT_TRUE(head->IsAttachable());
    EXPECT_EQ(head->GetMotionActor(), nullptr);
    EXPECT_EQ(head->GetParent(), legs);
    EXPECT_STREQ(head->GetDesc().m_szTrailBone1, "DungeonLordLArmPalm");
    EXPECT_STREQ(head->GetDesc().m_szTrailBone2, "DungeonLordRArmPalm");
    EXPECT_FLOAT_EQ(head->GetDesc().m_fRadiusMultiplier, 2.5f);
    // Kinds run from 0 to 9; the two left out here, 1 for the legs and 7 for the head, are the
    // ones the sample lord fills.
    for (int kind : {0, 2, 3, 4, 5, 6, 8, 9})
        EXPECT_EQ(model->GetPart(kind), nullptr) << kind;
    // The legs give the body kind and variant; the body sheet is the legs' model.
    EXPECT_EQ(model->GetBodyKind(), 1);
    EXPECT_EQ(model->GetVariant(), 1);
    EXPECT_EQ(lord->GetModelSheet(), Sheet<CDataSheet_Model>("Avatar.model"));
    // The head's glow hangs on the legs at its bone.
    ASSERT_EQ(model->GetFxIds().Count(), 1);
    const Gfx::CFx* glow = FxManager()->GetFx(model->GetFxIds()[0]);
    ASSERT_NE(glow, nullptr);
    EXPECT_EQ(glow->m_pObject->GetParent(), legs);
    EXPECT_STREQ(glow->m_pObject->GetBone(), "head");
    // Painted in the parent dungeon's team colour and skinned with the player's lord colour 0.
    const Common::Vector3 team = World().GetDungeon(lord->GetParentDungeon())->GetColour();
    EXPECT_NEAR(head->GetPaintColor().x, team.x, 1e-6f);
    EXPECT_NEAR(head->GetPaintColor().z, team.z, 1e-6f);
    EXPECT_EQ(legs->GetDiffuseTexture(), "legs_red_d0");
    EXPECT_EQ(legs->GetSpecularTexture(), "legs_red_s0");
    EXPECT_EQ(legs->GetNormalTexture(), "legs_n0");
    EXPECT_EQ(head->GetDiffuseTexture(), "head_red_d0");
    // Spawning may raise other notices too, so the whole list is searched for one with the right
    // kind and the lord's id. The id is narrowed to 16 bits to match the notice's field.
    bool told = false;
    for (const SessionTest::SNotice& notice : m_host.m_kNotices)
        told |= notice.m_iNotice == NoticeAvatarCreated && notice.m_iId == int16_t(lord->GetId());
    EXPECT_TRUE(told);
    EXPECT_TRUE(m_asserts.Messages().empty());
}

// SetSkin takes the colour first and the rank second. A part whose sheet lacks that pair keeps its
// present textures, so legs and head can end up showing different ranks.
TEST_F(DungeonLordModelTest, SkinsFollowTheColourAndRankAndTheTeamColourPaintsEveryPart)
{
    std::unique_ptr<CDungeonLordModel> model = Preview();
    model->SetSkin(1, 1);
    EXPECT_EQ(model->GetLegs()->GetDiffuseTexture(), "legs_blue_d1");
    EXPECT_EQ(model->GetLegs()->GetSpecularTexture(), "legs_blue_s1");
    EXPECT_EQ(model->GetLegs()->GetNormalTexture(), "legs_n1");
    // The head has no second rank: it keeps what it had.
    EXPECT_EQ(model->GetPart(7)->GetDiffuseTexture(), "");
    // Rank 0 exists for the head, so the same colour now reaches it. Colour 9 after that exists
    // nowhere and must leave the blue skin alone.
    model->SetSkin(1, 0);
    EXPECT_EQ(model->GetPart(7)->GetDiffuseTexture(), "head_blue_d0");
    model->SetSkin(9, 0);
    EXPECT_EQ(model->GetPart(7)->GetDiffuseTexture(), "head_blue_d0") << "no such colour";
    model->SetTeamColor({1.0f, 0.5f, 0.25f});
    for (int kind : {1, 7})
    {
        // The paint is looked up by name on the part's material, which shows that the team colour
        // reached the legs and the head, not just the legs.
        const Gfx::CObject::SMaterialParameter* paint =
            model->GetPart(kind)->FindMaterialParameter("PAINTCOLOR10");
        ASSERT_NE(paint, nullptr) << kind;
        EXPECT_NEAR(paint->m_value.x, 1.0f, 1e-6f);
        EXPECT_NEAR(paint->m_value.y, 0.5f, 1e-6f);
        EXPECT_NEAR(paint->m_value.z, 0.25f, 1e-6f);
    }
    // A copy takes the source's parts with its skin.
    model->SetSkin(1, 0);
    auto copy = std::make_unique<CDungeonLordModel>(FxManager(), &m_manager);
    // The copy gets its own team colour and no owner; the last argument becomes the octree index
    // of its legs, checked as 3 below.
    copy->CreateFromModel({0.0f, 0.0f, 1.0f}, *model, 3);
    EXPECT_EQ(copy->GetOwner(), nullptr);
    ASSERT_NE(copy->GetPart(7), nullptr);
    EXPECT_EQ(copy->GetPart(7)->GetDiffuseTexture(), "head_blue_d0");
    EXPECT_EQ(copy->GetLegs()->GetDiffuseTexture(), "legs_blue_d0");
    EXPECT_EQ(copy->GetLegs()->GetOctreeIndex(), 3);
    copy->Release(true);
    // After a release the legs and the part sheets read as null, so nothing of the old body can be
    // reached through the model.
    model->Release(true);
    EXPECT_EQ(model->GetLegs(), nullptr);
    EXPECT_EQ(model->GetPartSheet(1), nullptr);
}

// The other parts hang on the legs, which is why the legs are expected first. A wrong order is
// reported but does not stop the build.
TEST_F(DungeonLordModelTest, LegsAnywhereButFirstAreReported)
{
    TSheetRefs<CDataSheet_DungeonLordPart> parts(4);
    parts.Append(Sheet<CDataSheet_DungeonLordPart>("MinusHead.dungeonlordpart"));
    parts.Append(Sheet<CDataSheet_DungeonLordPart>("MinusLegs.dungeonlordpart"));
    CDungeonLordModel model(FxManager(), &m_manager);
    model.Create({}, nullptr, parts, 0);
    // The whole list is compared, so a second message or a repeat of this one would fail as well.
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"Legs must always be first element"});
    EXPECT_NE(model.GetLegs(), nullptr) << "the build goes on";
    model.Release(true);
}

// Applies five upgrades in a row to one model. The scale and the record carry over from step to
// step, so the order of the table matters.
TEST_F(DungeonLordModelTest, UpgradeKindsScaleTheLegsAndAnUpgradeIsRecordedOnce)
{
    CActorCharacter* lord = Lord();
    ASSERT_NE(lord, nullptr);
    CDungeonLordModel& model = *lord->GetLordModel();
    const Gfx::CObject* head = model.GetPart(7);
    // Built in place with nothing but its kind set, to reach the scale of kind 10 without any
    // head, weapon or skin in the way.
    CDataSheet_DungeonLordUpgrade crown;
    crown.UpgradeKind = 10;
    struct Step
    {
        const CDataSheet_DungeonLordUpgrade* upgrade;
        float scale;
        // The total held after the step, not the number added by it: the second WarHelm leaves it
        // at 1, and the last FireFist leaves it at 3.
        int recorded;
    };
    // WarHelm sets the legs to 0.9 and FireFist leaves the scale as it finds it: 0.9 in the third
    // step, but 1.0 in the fifth, after the kind 10 upgrade has put it back to 1.0.
    const Step steps[] = {
        {Sheet<CDataSheet_DungeonLordUpgrade>("WarHelm.dungeonlordupgrade"), 0.9f, 1},
        {Sheet<CDataSheet_DungeonLordUpgrade>("WarHelm.dungeonlordupgrade"), 0.9f, 1},
        {Sheet<CDataSheet_DungeonLordUpgrade>("FireFist.dungeonlordupgrade"), 0.9f, 2},
        {&crown, 1.0f, 3},
        {Sheet<CDataSheet_DungeonLordUpgrade>("FireFist.dungeonlordupgrade"), 1.0f, 3},
    };
    for (const Step& step : steps)
    {
        ASSERT_NE(step.upgrade, nullptr);
        SCOPED_TRACE(step.upgrade->UpgradeKind);
        model.ApplyUpgrade(*step.upgrade);
        EXPECT_FLOAT_EQ(model.GetLegs()->GetLink().GetScale(), step.scale);
        EXPECT_EQ(model.GetUpgrades().Count(), step.recorded);
    }
    // The helm's head is the one the body has: only re-skinned, and a unit shows no weapon.
    EXPECT_EQ(model.GetPart(7), head);
    EXPECT_EQ(model.GetWeapon(), nullptr);
}

// A body without a unit has no hand to hold a weapon, so the model itself hangs the upgrade's
// weapon on its legs. FireFist names none and is applied first to show that nothing appears.
TEST_F(DungeonLordModelTest, APreviewShowsTheUpgradesWeaponOnTheLegs)
{
    std::unique_ptr<CDungeonLordModel> model = Preview();
    model->ApplyUpgrade(*Sheet<CDataSheet_DungeonLordUpgrade>("FireFist.dungeonlordupgrade"));
    EXPECT_EQ(model->GetWeapon(), nullptr) << "no weapon in the upgrade";
    model->ApplyUpgrade(*Sheet<CDataSheet_DungeonLordUpgrade>("WarHelm.dungeonlordupgrade"));
    const Gfx::CObject* weapon = model->GetWeapon();
    ASSERT_NE(weapon, nullptr);
    EXPECT_EQ(model->GetWeaponSheet(), Sheet<CDataSheet_Weapon>("Sword.weapon"));
    EXPECT_EQ(weapon->GetParent(), model->GetLegs());
    EXPECT_FLOAT_EQ(weapon->GetLink().GetScale(), 0.9f);
    EXPECT_FLOAT_EQ(weapon->GetDesc().m_fRadiusMultiplier, 2.5f);
    // The same weapon again on the same legs: nothing new.
    model->ApplyUpgrade(*Sheet<CDataSheet_DungeonLordUpgrade>("WarHelm.dungeonlordupgrade"));
    // Comparing the pointer shows that the weapon object was kept, not torn down and built again.
    EXPECT_EQ(model->GetWeapon(), weapon);
    EXPECT_TRUE(m_asserts.Messages().empty());
    model->Release(true);
    EXPECT_EQ(model->GetWeapon(), nullptr);
    EXPECT_EQ(model->GetWeaponSheet(), nullptr);
}

// SetPart returns the sheet it replaced, or null when the same sheet is set again; in that case
// the object stays and is merely skinned with the current colour and rank.
TEST_F(DungeonLordModelTest, SettingAPartSwapsItsObjectAndFxAndTheSameSheetOnlyReskins)
{
    std::unique_ptr<CDungeonLordModel> model = Preview();
    const CDataSheet_DungeonLordPart* minusHead =
        Sheet<CDataSheet_DungeonLordPart>("MinusHead.dungeonlordpart");
    Gfx::CObject* head = model->GetPart(7);
    model->SetSkin(1, 0);
    EXPECT_EQ(model->SetPart(*minusHead), nullptr) << "the same sheet";
    EXPECT_EQ(model->GetPart(7), head);
    EXPECT_EQ(head->GetDiffuseTexture(), "head_blue_d0");
    // The id is noted now because the swap empties the model's fx list, while the fx manager still
    // knows the glow as it fades.
    const int32_t glow = model->GetFxIds()[0];
    // The model keeps a pointer to this sheet, as the check against &hood shows, so the sheet must
    // stay alive for as long as the part is worn.
    CDataSheet_DungeonLordPart hood;
    hood.Slot = 7;
    hood.BodyKind = 2;
    hood.Variant = 1;
    // The length is passed by hand and must match the text, which is 22 characters long.
    hood.ModelFile.Assign("models/avatar/hood.mdl", 22);
    EXPECT_EQ(model->SetPart(hood), minusHead);
    ASSERT_NE(model->GetPart(7), nullptr);
    EXPECT_STREQ(model->GetPart(7)->GetDesc().m_szModelFile, "models/avatar/hood.mdl");
    EXPECT_EQ(model->GetPart(7)->GetParent(), model->GetLegs());
    EXPECT_EQ(model->GetPartSheet(7), &hood);
    EXPECT_EQ(model->GetFxIds().Count(), 0) << "the old head's glow goes";
    ASSERT_NE(FxManager()->GetFx(glow), nullptr);
    EXPECT_NE(FxManager()->GetFx(glow)->m_iState, Gfx::CFx::STATE_PLAYING) << "fading out";
    // The hood is declared after the model and is destroyed before it, so the model lets go of its
    // parts here, while the sheet still exists.
    model->Release(true);
}

// Replacing the legs replaces the unit's render object, so whatever lived on the old one has to be
// carried over: rotation, looping animation, skin effects, the other parts and the held weapon.
TEST_F(DungeonLordModelTest, NewLegsKeepALoopingWalkTheFacingTheSkinAndTheWeapon)
{
    struct Case
    {
        const char* name;
        int16_t flags;
        bool replayed;
    };
    // Flag value 1 makes the animation loop. A looping one is started again on the new legs; a one
    // shot is dropped and the current animation id reads 0.
    for (const Case& c : {Case{"loop", 1, true}, Case{"one shot", 0, false}})
    {
        SCOPED_TRACE(c.name);
        CActorCharacter* lord = Lord();
        ASSERT_NE(lord, nullptr);
        CDungeonLordModel& model = *lord->GetLordModel();
        const Common::Quaternion facing = Common::Quaternion::FromAxisAngle(1.0f, {0.0f, 0.0f, 1.0f});
        lord->GetRenderLink().SetRotation(facing);
        ASSERT_TRUE(lord->GetAnim().Play(0x1234u, c.flags, 1.5f, 0.0f));
        // The texture number 2 is the mark looked for on the new legs, to tell that this very
        // effect was moved over.
        lord->AddSkinEffect(1.0f, 0.0f, 0.0f, 1.0f, 2, 0.5f);
        const Gfx::CObject* weapon = lord->GetHand(0)->GetObject();
        ASSERT_NE(weapon, nullptr);
        Gfx::CObject* oldLegs = model.GetLegs();
        ASSERT_EQ(weapon->GetParent(), oldLegs);
        CDataSheet_DungeonLordPart legs;
        legs.Slot = 1;
        legs.BodyKind = 1;
        legs.Variant = 1;
        // The same model sheet as before with another variant. GetVariant reads 3 afterwards, so
        // the number comes from here and not from Variant, which stays 1.
        legs.ModelVariant = 3;
        legs.Model.Base() = Sheet<CDataSheet_Model>("Avatar.model");
        EXPECT_EQ(model.SetPart(legs), Sheet<CDataSheet_DungeonLordPart>("MinusLegs.dungeonlordpart"));
        // The legs are fetched again because the object has changed; the pointers taken before the
        // swap are not followed after it.
        Gfx::CObject* now = model.GetLegs();
        ASSERT_NE(now, nullptr);
        EXPECT_EQ(lord->GetRenderObject(), now);
        EXPECT_EQ(model.GetVariant(), 3);
        ASSERT_NE(model.GetPart(7), nullptr) << "the other parts are built again";
        EXPECT_EQ(model.GetPart(7)->GetParent(), now);
        const Common::Quaternion kept = now->GetLink().GetRotation();
        EXPECT_FLOAT_EQ(kept.z, facing.z);
        EXPECT_FLOAT_EQ(kept.w, facing.w);
        EXPECT_EQ(lord->GetAnim().GetCurrent().m_uAnimationId, c.replayed ? 0x1234u : 0u);
        EXPECT_TRUE(now->GetSkinEffect().m_bOn) << "the effects go over";
        EXPECT_EQ(now->GetSkinEffect().m_iTexture, 2);
        EXPECT_EQ(lord->GetHand(0)->GetObject()->GetParent(), now);
        // The sheet above lives on the stack of this loop pass, so the sample legs go back on
        // before it is gone. The lord is then destroyed so that the next case starts with a fresh
        // one.
        model.SetPart(*Sheet<CDataSheet_DungeonLordPart>("MinusLegs.dungeonlordpart"));
        World().DestroyCharacter(lord);
    }
}

// Two upgrades, one with a head and weapon and one without, give the record something of variable
// length to carry.
TEST_F(DungeonLordModelTest, TheSavedBodyReadsBackTheSamePartsAndSavesAgainByteForByte)
{
    std::unique_ptr<CDungeonLordModel> model = Preview();
    model->ApplyUpgrade(*Sheet<CDataSheet_DungeonLordUpgrade>("WarHelm.dungeonlordupgrade"));
    model->ApplyUpgrade(*Sheet<CDataSheet_DungeonLordUpgrade>("FireFist.dungeonlordupgrade"));
    model->SetSkin(1, 1);
    // With two upgrades the record comes to 8 + 24 + 20 + 4 + 8 + 36 = 100 bytes.
    const std::string bytes = WriteBody(*model);
    // Owner id, colour, five integers, the upgrade count and ids, nine part ids.
    ASSERT_EQ(bytes.size(), 8u + 24u + 5u * 4u + 4u + 2u * 4u + 9u * 4u);
    // Not built with Create: the parts have to come from the record alone.
    CDungeonLordModel read(FxManager(), &m_manager);
    ASSERT_TRUE(ReadBody(read, bytes));
    for (int kind = 0; kind < CDungeonLordModel::kPartKinds; ++kind)
    {
        // Sheets are compared by pointer, so an id must lead back to the very same loaded sheet.
        // Empty kinds are compared too and must stay empty.
        EXPECT_EQ(read.GetPartSheet(kind), model->GetPartSheet(kind)) << kind;
        EXPECT_EQ(read.GetPart(kind) != nullptr, model->GetPart(kind) != nullptr) << kind;
    }
    ASSERT_EQ(read.GetUpgrades().Count(), 2);
    EXPECT_EQ(read.GetUpgrades()[0], Sheet<CDataSheet_DungeonLordUpgrade>("WarHelm.dungeonlordupgrade"));
    EXPECT_EQ(read.GetColourIndex(), 1);
    EXPECT_EQ(read.GetSkinRank(), 1);
    EXPECT_EQ(read.GetLegs()->GetDiffuseTexture(), "") << "reading applies no skin";
    // Writing the read model again catches a field that was read but not kept, even where no
    // getter shows it.
    EXPECT_EQ(WriteBody(read), bytes);
    read.Release(true);
    model->Release(true);
}

// Overwrites four bytes of a good record at a time. A count that cannot be right refuses the whole
// body, while an id that matches no sheet just leaves its place empty.
TEST_F(DungeonLordModelTest, ADamagedBodyIsRefusedAndUnknownIdsReadAsNothing)
{
    std::unique_ptr<CDungeonLordModel> model = Preview();
    model->ApplyUpgrade(*Sheet<CDataSheet_DungeonLordUpgrade>("FireFist.dungeonlordupgrade"));
    const std::string bytes = WriteBody(*model);
    // The upgrade count follows the owner id, the colour and five integers: 8 + 24 + 20 = byte 52.
    constexpr size_t kCountAt = 8 + 24 + 20;
    // Past the count, the single upgrade id and six part ids: 52 + 4 + 4 + 24 = byte 84. The nine
    // saved ids start with kind 1, so the seventh is the head.
    constexpr size_t kHeadAt = kCountAt + 4 + 4 + 6 * 4;
    struct Case
    {
        const char* name;
        size_t at;
        uint32_t value;
        bool read;
    };
    // The record is 96 bytes long and 40 remain after the count. A count of 200 would need 800
    // bytes for its ids, so it is refused although the number itself is modest.
    const Case cases[] = {
        {"huge upgrade count", kCountAt, 0xFFFFFFFFu, false},
        {"count past the record", kCountAt, 200u, false},
        {"unknown upgrade", kCountAt + 4, 0x7654321u, true},
        {"unknown head", kHeadAt, 0x7654321u, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string damaged = bytes;
        // The value goes in lowest byte first: 200 becomes C8 00 00 00.
        for (int i = 0; i < 4; ++i)
            damaged[c.at + size_t(i)] = char((c.value >> (8 * i)) & 0xFF);
        CDungeonLordModel read(FxManager(), &m_manager);
        EXPECT_EQ(ReadBody(read, damaged), c.read);
        if (c.read)
        {
            // An unknown upgrade is left out of the list instead of being stored as null, so the
            // count drops from 1 to 0; damage to the head leaves it at 1.
            EXPECT_EQ(read.GetUpgrades().Count(), c.at == kCountAt + 4 ? 0 : 1);
            EXPECT_EQ(read.GetPart(7) != nullptr, c.at != kHeadAt);
            EXPECT_NE(read.GetLegs(), nullptr);
        }
        else
            EXPECT_EQ(read.GetLegs(), nullptr);
        read.Release(true);
    }
    // A body cut short in its parts keeps none of them.
    CDungeonLordModel cut(FxManager(), &m_manager);
    // Two bytes short, the last part id is incomplete. The ids before it were whole, yet none of
    // their sheets may remain.
    EXPECT_FALSE(ReadBody(cut, bytes.substr(0, bytes.size() - 2)));
    for (int kind = 0; kind < CDungeonLordModel::kPartKinds; ++kind)
        EXPECT_EQ(cut.GetPartSheet(kind), nullptr) << kind;
    cut.Release(true);
    model->Release(true);
}

// The host records voice lines instead of playing them, so the test can read name, place, volume
// and distances, then check the pause and that the world's random state was left alone.
TEST_F(DungeonLordModelTest, AVoiceLineSpeaksAtOnceThenWaitsItsLengthAndFiveSeconds)
{
    CActorCharacter* lord = Lord();
    ASSERT_NE(lord, nullptr);
    CDungeonLordModel& model = *lord->GetLordModel();
    // Position and word of the world's generator are noted before speaking. Both are compared at
    // the end, so a step forward or a rewritten state would show.
    const int before = World().GetRandom().GetIndex();
    const uint32_t word = World().GetRandom().GetState()[before];
    model.PlayVoice(DLVoice_Move);
    ASSERT_EQ(m_host.m_kVoiceLines.size(), 1u);
    const auto& line = m_host.m_kVoiceLines[0];
    // The prefix has nine characters and the whole name ten, so exactly one digit follows; which
    // one is left to chance here.
    EXPECT_EQ(line.m_name.rfind("dl_move_0", 0), 0u) << line.m_name;
    EXPECT_EQ(line.m_name.size(), 10u);
    EXPECT_EQ(line.m_iOctree, World().GetDungeon(lord->GetCurrentDungeon())->GetOctreeIndex());
    EXPECT_FLOAT_EQ(line.m_fVolume, 1.0f);
    EXPECT_FLOAT_EQ(line.m_fMinDistance, 250.0f);
    EXPECT_FLOAT_EQ(line.m_fMaxDistance, 10000.0f);
    const uint32_t next = model.GetNextVoiceTime();
    // The line lasts 1500 ms and the pause 5000 ms, so the next time is the clock at the call plus
    // 6500. The clock starts no lower than 0, which gives the lower bound; read again afterwards,
    // it gives the upper one.
    EXPECT_GE(next, 1500u + 5000u);
    EXPECT_LE(next, CDungeonLordModel::GetVoiceClock() + 1500u + 5000u);
    model.PlayVoice(DLVoice_Select);
    EXPECT_EQ(m_host.m_kVoiceLines.size(), 1u) << "still within the line and its pause";
    // A line that is held back must not push the time further, or repeated orders would keep the
    // lord silent.
    EXPECT_EQ(model.GetNextVoiceTime(), next);
    EXPECT_EQ(World().GetRandom().GetIndex(), before);
    EXPECT_EQ(World().GetRandom().GetState()[before], word);
}

TEST_F(DungeonLordModelTest, TheVoiceKindPicksItsLineAndKindsOutsideTheTableAreSilent)
{
    // A cosmetic seed whose first draw among five is 3.
    uint32_t seed = 1;
    // Each try seeds a new generator, so the draw tested is the first one after seeding. The
    // search stops at the first seed that fits.
    for (;; ++seed)
    {
        Common::CRandom probe;
        probe.Seed(seed);
        if (probe.Rand32Range(5, 1) == 3)
            break;
    }
    CActorCharacter* lord = Lord();
    ASSERT_NE(lord, nullptr);
    for (int32_t kind : {-1, 8})
    {
        lord->GetLordModel()->PlayVoice(EDLVoice(kind));
        EXPECT_TRUE(m_host.m_kVoiceLines.empty()) << kind;
        // A refused kind starts no pause; otherwise the kill line below would be held back.
        EXPECT_EQ(lord->GetLordModel()->GetNextVoiceTime(), 0u);
    }
    // Seeded after the spawn and right before the line, so no earlier draw can use up the 3 that
    // was searched for.
    m_host.m_cosmetic.Seed(seed);
    lord->GetLordModel()->PlayVoice(DLVoice_Kill);
    ASSERT_EQ(m_host.m_kVoiceLines.size(), 1u);
    EXPECT_EQ(m_host.m_kVoiceLines[0].m_name, "dl_kill_03");
    // A preview has no unit to speak from.
    std::unique_ptr<CDungeonLordModel> preview = Preview();
    preview->PlayVoice(DLVoice_Kill);
    EXPECT_EQ(m_host.m_kVoiceLines.size(), 1u);
    preview->Release(true);
}

// The highlight is set on the unit, whose render object is the legs; the head is a separate object
// and has to receive the colour and the outline as well.
TEST_F(DungeonLordModelTest, SelectingTheLordOutlinesEveryPartOfItsBody)
{
    CActorCharacter* lord = Lord();
    ASSERT_NE(lord, nullptr);
    // The expected colour is that of a lord on the local team, so the team is made sure of first.
    ASSERT_EQ(lord->GetTeam(), World().GetLocalTeam());
    lord->SetHighlight(10, true, false);
    for (int kind : {1, 7})
    {
        const Gfx::CObject* part = lord->GetLordModel()->GetPart(kind);
        const Gfx::CObject::SMaterialParameter* colour = part->FindMaterialParameter("OUTLINE_COLOR");
        ASSERT_NE(colour, nullptr) << kind;
        EXPECT_FLOAT_EQ(colour->m_value.y, 1.0f);
        EXPECT_FLOAT_EQ(colour->m_value.z, 0.0f);
        EXPECT_TRUE(part->IsOutlined()) << kind;
    }
}
} // namespace

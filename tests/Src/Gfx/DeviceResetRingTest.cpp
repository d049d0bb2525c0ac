// The device-reset ring: decals join it when made and leave it when destroyed; after a reset
// each decal's material gets the decal's stored modulate colour back. Grounds join it when first
// built or read and leave it when destroyed; a reset uploads every chunk of each ground.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Src/Gfx/Decal.h"
#include "Src/Gfx/DeviceResetCallback.h"
#include "Src/Gfx/Ground.h"
#include "Src/Gfx/GroundResetListener.h"
#include "Src/Gfx/NoGround.h"

using namespace Gnar::Gfx;

namespace
{
// Follows the ring of reset callbacks, shared through one static tail, as decals and grounds come
// and go. The walk starts at the tail and follows GetNext until the tail comes round again, so the
// tail is the first entry of the result. The tests play a reset by calling NotifyAll, then read
// the materials or the count of uploaded chunks. An object left alive elsewhere would upset the
// member counts.
std::vector<CDeviceResetCallback*> RingMembers()
{
    std::vector<CDeviceResetCallback*> members;
    CDeviceResetCallback* const tail = CDeviceResetCallback::GetTail();
    if (!tail)
        return members;
    CDeviceResetCallback* member = tail;
    // The tail is added before the comparison, so a ring of one, whose member is its own next,
    // gives one entry instead of none.
    do
    {
        members.push_back(member);
        member = member->GetNext();
    } while (member != tail);
    return members;
}
} // namespace

TEST(DeviceResetRingTest, DecalsJoinWhenMadeAndLeaveWhenDestroyed)
{
    ASSERT_EQ(CDeviceResetCallback::GetTail(), nullptr);
    {
        CDecal first;
        // Held by pointer so that it can go while its neighbours live: the ring must close over
        // the gap.
        auto second = std::make_unique<CDecal>();
        CDecal third;
        EXPECT_EQ(RingMembers().size(), 3u);
        EXPECT_EQ(CDeviceResetCallback::GetTail(), &third) << "the last one made is the tail";
        second.reset();
        const std::vector<CDeviceResetCallback*> left = RingMembers();
        ASSERT_EQ(left.size(), 2u);
        EXPECT_EQ(left[0], &third);
        EXPECT_EQ(left[1], &first);
    }
    // Locals go in reverse order, so the tail leaves first and then the last member, which must
    // clear the tail pointer.
    EXPECT_EQ(CDeviceResetCallback::GetTail(), nullptr);
}

TEST(DeviceResetRingTest, AResetResendsEachDecalsStoredColourAndNothingBeforeItsMaterial)
{
    CDecal created;
    created.Create(false, 0, "decals/blood_DFF.tga", false, true, false);
    created.ModulateColour() = {0.2f, 0.4f, 0.6f, 0.8f};
    EXPECT_EQ(created.GetMaterialModulateColour(), Common::Vector4(0.5f, 0.5f, 0.5f, 1.0f))
        << "storing the colour does not send it";
    CDecal bare;
    bare.ModulateColour() = {1.0f, 0.0f, 0.0f, 1.0f};

    // Both decals are in the ring from construction, so the one without a material is notified too
    // and must cope.
    CDeviceResetCallback::NotifyAll();
    EXPECT_EQ(created.GetMaterialModulateColour(), Common::Vector4(0.2f, 0.4f, 0.6f, 0.8f));
    EXPECT_EQ(bare.GetMaterialModulateColour(), Common::Vector4()) << "no material before Create";
}

TEST(DeviceResetRingTest, GroundsJoinOnceWhenBuiltAndLeaveWhenDestroyed)
{
    ASSERT_EQ(CDeviceResetCallback::GetTail(), nullptr);
    auto ground = std::make_unique<CGround>();
    EXPECT_EQ(CGroundResetListener::Find(*ground), nullptr) << "not before it is built";
    EXPECT_FALSE(ground->Build(150, 100, 0));
    EXPECT_EQ(CDeviceResetCallback::GetTail(), nullptr) << "a refused build does not join";
    ASSERT_TRUE(ground->Build(6400, 1700, 0));
    // Building again must not add a second listener, or the one-member comparison below would
    // fail.
    ASSERT_TRUE(ground->Build(6400, 1700, 0));
    const CGroundResetListener* listener = CGroundResetListener::Find(*ground);
    ASSERT_NE(listener, nullptr);
    EXPECT_EQ(&listener->GetGround(), ground.get());
    EXPECT_EQ(RingMembers(), std::vector<CDeviceResetCallback*>{const_cast<CGroundResetListener*>(listener)});
    CNoGround plain;
    ASSERT_TRUE(plain.Build(1600, 1600, 1));
    CDecal decal;
    EXPECT_EQ(RingMembers().size(), 3u);

    // Four chunks of 16 cells by two (the second row part of one), then one.
    CDeviceResetCallback::NotifyAll();
    CDeviceResetCallback::NotifyAll();
    // At 100 units a cell, 6400 by 1700 is 64 by 17 cells, or 4 by 2 chunks; two resets upload 8
    // each. The other ground is a single chunk, hence 2.
    EXPECT_EQ(listener->GetUploadedChunkCount(), 16);
    EXPECT_EQ(CGroundResetListener::Find(plain)->GetUploadedChunkCount(), 2);
    ground.reset();
    EXPECT_EQ(RingMembers().size(), 2u);
    EXPECT_NE(CGroundResetListener::Find(plain), nullptr);
}

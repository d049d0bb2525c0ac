// The saved bodies of the build orders, read back by class id: the room order's 25 fields with
// its ghost restored hidden, and the hall order's tail.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "BuildOrderFixture.h"
#include "Common/Serialization/ClassFactory.h"
#include "Common/Serialization/SerializationManager.h"
#include "Common/Stream/IOSTreamExistingMemory.h"
#include "Common/Stream/IOSTreamMemory.h"
#include "Src/Game/GameFactories.h"
#include "Src/Gfx/Decal.h"
#include "Src/Request/Build/HallBuildRequest.h"
#include "Src/Request/Build/RoomBuildRequest.h"
#include "Support/EconomyStock.h"

using namespace Gnar;

namespace
{
using Bytes = std::vector<uint8_t>;

// What a player dungeon keeps of an order: a pointer saved with its class id.
struct SSavedOrder
{
    // Owned and deleted by the destructor, so a saved order must not be copied or also be handed
    // to the dungeon's list: it would be deleted twice.
    CBuildRequest* m_pRequest = nullptr;
    ~SSavedOrder() { delete m_pRequest; }
    // Serves both directions. Reading creates the order from its class id, so the class must be
    // registered with the factory before.
    void Serialize(ZorRenderer::Serializer s) { s.SerializeOwnedPointer(&m_pRequest); }
};

// Writes to memory, then turns the same stream around to read back everything it holds. The result
// is the exact byte form that the tests compare.
Bytes Write(SSavedOrder& saved)
{
    ZorRenderer::IOSTreamMemory stream;
    stream.OpenWrite(nullptr);
    ZorRenderer::SerializationManager manager;
    EXPECT_TRUE(manager.SerializeRoot(saved, &stream));
    stream.SwitchToReading();
    Bytes bytes(size_t(stream.GetSize()));
    EXPECT_EQ(stream.Read(bytes.data(), uint32_t(bytes.size())), int(bytes.size()));
    return bytes;
}

// The bytes are taken by value so that the buffer under the stream lasts for the whole read. The
// reading world has to be a named object: it gives the orders their session while they are
// created, and a temporary would be gone before SerializeRoot.
bool Read(SSavedOrder& saved, Bytes bytes, CActorSession& world)
{
    const CBuildRequest::CReadingWorld reading(&world);
    ZorRenderer::IOSTreamExistingMemory stream(bytes.data(), uint32_t(bytes.size()), false, true);
    ZorRenderer::SerializationManager manager;
    return manager.SerializeRoot(saved, &stream);
}

// Copied with memcpy because the offset need not be aligned for a float. The caller makes sure
// that four bytes are left from there.
float FloatAt(const Bytes& bytes, size_t offset)
{
    float value = 0.0f;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

class BuildRequestSaveTest : public BuildTest::CBuildOrderTest
{
protected:
    void SetUp() override
    {
        CBuildOrderTest::SetUp();
        RegisterGameFactories(); // as the program does at start-up
        AddPrefab(RoomTest::kTestRoomInfos, "kitchen.room", 4);
        TestSupport::SetStock(m_orders.m_economy, ItemMaterial, 1000);
        std::string text;
        for (int y = 0; y < 15; ++y)
            text += (y == 1 ? "#" + std::string(13, '.') + "#" : std::string(15, '#')) + "\n";
        SetGrid(text);
    }
    void TearDown() override
    {
        // The class factory is one instance for the whole program, so the order classes are taken
        // out again before the next test registers them.
        ZorRenderer::ClassFactory::GetInstance().Unregister(CRoomBuildRequest::StaticClassId());
        ZorRenderer::ClassFactory::GetInstance().Unregister(CHallBuildRequest::StaticClassId());
        CBuildOrderTest::TearDown();
    }
};
} // namespace

TEST_F(BuildRequestSaveTest, RoomOrderRoundTripsByClassIdWithItsGhostHidden)
{
    SSavedOrder saved;
    auto* room = new CRoomBuildRequest(&World(), kDungeon, int32_t(90), int32_t(0));
    saved.m_pRequest = room;
    room->SetAngle(0);
    ASSERT_TRUE(room->Commit(kDungeon, At(7, 6), true, false, false));
    // A value of its own, so that a field lost in the save would show up in the restored order.
    room->SetRoomId(12);
    const Bytes bytes = Write(saved);

    // The tail: remaining and last game time, the ten room cells, the origin (7, 6), the ghost.
    ASSERT_GT(bytes.size(), 58u);
    const size_t end = bytes.size();
    // A 0 byte, then x = 7 and y = 6 in two bytes each with the low byte first, and a final 1
    // because there is a ghost.
    EXPECT_EQ(Bytes(bytes.end() - 6, bytes.end()), (Bytes{0, 7, 0, 6, 0, 1}));
    EXPECT_EQ(Bytes(bytes.end() - 50, bytes.end() - 46), (Bytes{10, 0, 0, 0}));
    // No count has run on this order yet, so its last game time is still 0.
    EXPECT_FLOAT_EQ(FloatAt(bytes, end - 54), 0.0f);
    EXPECT_FLOAT_EQ(FloatAt(bytes, end - 58), room->GetRemainingBuildTime());

    SSavedOrder restored;
    ASSERT_TRUE(Read(restored, bytes, World()));
    auto* back = dynamic_cast<CRoomBuildRequest*>(restored.m_pRequest);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetRequestId(), room->GetRequestId());
    EXPECT_EQ(back->GetRoomId(), 12);
    // Cells are compared as pointers: the save holds coordinates, and reading finds the same cells
    // again in the same world's grid.
    EXPECT_EQ(back->GetOriginCell(), At(7, 6));
    EXPECT_EQ(back->GetStartCell(), At(7, 6));
    EXPECT_EQ(back->GetPrefab(), room->GetPrefab());
    ASSERT_EQ(back->GetRoomCells().Count(), room->GetRoomCells().Count());
    for (int i = 0; i < back->GetRoomCells().Count(); ++i)
        EXPECT_EQ(back->GetRoomCells()[i], room->GetRoomCells()[i]) << i;
    ASSERT_EQ(back->GetFootprint().Count(), room->GetFootprint().Count());
    for (int i = 0; i < back->GetFootprint().Count(); ++i)
        EXPECT_EQ(back->GetFootprint().GetCells()[i], room->GetFootprint().GetCells()[i]) << i;
    // The ghost: made again at the origin, with the build texture, hidden.
    ASSERT_NE(back->GetGhost(), nullptr);
    ASSERT_NE(back->GetGhost()->GetLink(), nullptr);
    EXPECT_TRUE(back->GetGhost()->GetLink()->IsHidden());
    EXPECT_EQ(back->GetGhost()->GetLink()->GetPosition(), room->GetGhost()->GetLink()->GetPosition());
    EXPECT_EQ(back->GetGhost()->GetHolderTexture(0), room->GetGhost()->GetHolderTexture(0));
    // Writing the restored order again must give the same bytes. This also covers the saved fields
    // that are not compared one by one above.
    EXPECT_EQ(Write(restored), bytes);
}

TEST_F(BuildRequestSaveTest, RoomOrderWithoutGhostAndHallOrderRoundTrip)
{
    SSavedOrder saved;
    auto* room = new CRoomBuildRequest(&World(), kDungeon, true);
    saved.m_pRequest = room;
    ASSERT_TRUE(room->Commit(kDungeon, At(7, 6), false, true, false));
    const Bytes bytes = Write(saved);
    // The last byte tells whether there is a ghost, and this order has none.
    EXPECT_EQ(bytes.back(), 0);
    SSavedOrder restored;
    ASSERT_TRUE(Read(restored, bytes, World()));
    ASSERT_NE(dynamic_cast<CRoomBuildRequest*>(restored.m_pRequest), nullptr);
    EXPECT_EQ(static_cast<CRoomBuildRequest*>(restored.m_pRequest)->GetGhost(), nullptr);
    EXPECT_EQ(Write(restored), bytes);

    SSavedOrder hallSaved;
    auto* hall = new CHallBuildRequest(&World());
    hallSaved.m_pRequest = hall;
    hall->SetDungeon(kDungeon);
    // The start has to be set before CommitTo, which then marks the hall from (7, 2) down to (7,
    // 9).
    ASSERT_TRUE(hall->SetStartCell(kDungeon, At(7, 2)));
    hall->SetVestibule(true);
    hall->CommitTo(kDungeon, At(7, 9));
    const Bytes hallBytes = Write(hallSaved);
    // The tail: zone, zoned in zone, no segment start, length, dug since close, vestibule.
    const Bytes tail(hallBytes.end() - 16, hallBytes.end());
    EXPECT_EQ(tail, (Bytes{uint8_t(hall->GetZone()), uint8_t(hall->GetZone() >> 8), 0, 0, 0, 0, 1, 0, 0, 0, 0,
                           0, 0, 0, 0, 1}));
    SSavedOrder hallRestored;
    ASSERT_TRUE(Read(hallRestored, hallBytes, World()));
    auto* back = dynamic_cast<CHallBuildRequest*>(hallRestored.m_pRequest);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->IsVestibule());
    EXPECT_EQ(back->GetMarkedCells().Count(), hall->GetMarkedCells().Count());
    EXPECT_EQ(back->GetEndCell(), At(7, 9));
    EXPECT_EQ(Write(hallRestored), hallBytes);
}

TEST_F(BuildRequestSaveTest, ACellOutsideTheGridFailsTheRead)
{
    SSavedOrder saved;
    auto* room = new CRoomBuildRequest(&World(), kDungeon, true);
    saved.m_pRequest = room;
    ASSERT_TRUE(room->Commit(kDungeon, At(7, 6), false, true, false));
    Bytes bytes = Write(saved);
    // From the end there is one byte for the ghost and two for y, so the fifth byte from the end
    // is the low byte of x. The grid is only 15 cells wide.
    bytes[bytes.size() - 5] = 0x40; // the origin's x becomes 64
    SSavedOrder restored;
    EXPECT_FALSE(Read(restored, bytes, World()));
    // A failed read must leave no half-read order behind; the holder's destructor would otherwise
    // delete whatever the pointer shows.
    EXPECT_EQ(restored.m_pRequest, nullptr);
}

// A room's props on the sample world: the stock a storehouse and a treasury show of their
// dungeon's goods and gold, the gameplay props' bounds, moves that step, stop, and save and read
// again, the animations played on an interest point's prop, its destruction and sound, and a
// unit's hand holding a gameplay prop.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Common/Crc32.h"
#include "Common/Serialization/SerialTestSupport.h"
#include "Common/Serialization/SerializationManager.h"
#include "Common/Stream/IOSTreamExistingMemory.h"
#include "Src/Actors/Anim/PropAnim.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Character/ActorWeapon.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Dungeon/DungeonEconomy.h"
#include "Src/Actors/Dungeon/DungeonFixture.h"
#include "Src/Actors/Room/ActorRoom.h"
#include "Src/Actors/Squad/PropMove.h"
#include "Src/Database/Sheets/DataSheet_Config.h"
#include "Src/Gfx/Fx.h"
#include "Src/Gfx/FxManager.h"
#include "Src/Gfx/Object.h"
#include "Src/Gfx/World.h"
#include "Src/Level/InterestPointLink.h"
#include "Src/Level/LevelNodeDungeon.h"
#include "Src/Level/LevelNodeRoom.h"
#include "Src/Navigation/NavMap.h"
#include "Support/EconomyStock.h"
#include "Support/TestRoom.h"
#include "ZorRenderer/SkeletonAnimSet.h"

using namespace Gnar;

namespace
{
// The groups of the sample stockroom and its crates in each.
constexpr int kStockGroups[] = {4, 3, 3};

// A room record as its dungeon writes it: an owned pointer node.
struct SRoomRecord
{
    // Starts null and stays null when a record is refused, which is how the reading helper tells
    // that no room was made.
    CActorRoom* m_pRoom = nullptr;
    void Serialize(ZorRenderer::Serializer s) { s.SerializeOwnedPointer(&m_pRoom); }
};

// Rooms are built on the grid and entered into dungeon 1, so that changes to its stock reach them.
// The helpers turn crate visibility into comparable lists, and write a room to bytes and read it
// back as a second, separate room that the test owns.
class RoomPropsTest : public DungeonTest::CDungeonLevelTest
{
protected:
    void SetUp() override { InitWorld(); }
    // Animation sets are kept in a shared store that outlives a test. One test adds an animation
    // to a set there, so the store is emptied before the next test runs.
    ~RoomPropsTest() override { ZorRenderer::SkeletonAnimSet::ReleaseAll(); }

    CActorPlayerDungeon& Local() { return *World().GetPlayerDungeon(1); }
    // The world hands its config out as const; the cast lets a test change the storage capacities
    // that the stock display divides by.
    CDataSheet_Config& Config() { return const_cast<CDataSheet_Config&>(*World().GetConfig()); }
    // A sample room built at (x, y) and entered into dungeon 1 under the next free id.
    CActorRoom* Built(const char* sheet, int32_t x, int32_t y)
    {
        CActorRoom* room = TestSupport::MakeBuiltRoom(World(), 1, sheet, x, y);
        EXPECT_NE(room, nullptr);
        // Entering the room is what lets the dungeon find it by its type and a unit's hand find it
        // by its id. The counter moves on so that two rooms of one test never share an id.
        Local().AddRoom(room, m_uNextId++);
        return room;
    }
    // Which crates of the stockroom show, group by group.
    static std::vector<std::vector<bool>> Shown(const CActorRoom& room)
    {
        std::vector<std::vector<bool>> shown;
        for (int g = 0; g < 3; ++g)
        {
            shown.emplace_back();
            for (int k = 0; k < room.GetGameplayProps(g).Count(); ++k)
                shown.back().push_back(room.GetGameplayProps(g).GetAt(k)->IsVisible());
        }
        return shown;
    }
    // The pattern expected when the first crates are shown and the rest hidden. The count runs on
    // from group to group: 7 shows the 4 crates of the first group and the 3 of the second, and
    // leaves the last group hidden.
    static std::vector<std::vector<bool>> FirstShown(int count)
    {
        std::vector<std::vector<bool>> shown;
        for (const int size : kStockGroups)
        {
            shown.emplace_back();
            for (int k = 0; k < size; ++k, --count)
                shown.back().push_back(count > 0);
        }
        return shown;
    }
    // The record's bytes; reading makes the room again in dungeon 1.
    static SerialTest::Bytes Write(CActorRoom* room)
    {
        // The record only borrows the room for writing; it has no destructor that would delete it,
        // so the caller's room goes on as before.
        SRoomRecord record{room};
        return SerialTest::WriteBytes(record);
    }
    std::unique_ptr<CActorRoom> Read(const SerialTest::Bytes& bytes)
    {
        // The stream works on a plain mutable buffer, so the bytes are copied. The copy is
        // declared before the stream and therefore outlives it.
        std::string copy(bytes.begin(), bytes.end());
        ZorRenderer::IOSTreamExistingMemory stream(copy.data(), uint32_t(copy.size()), false, true);
        ZorRenderer::SerializationManager manager;
        manager.SetOwner(&World());
        // The world must know which dungeon the room belongs to while the record is read. It is
        // set back to null straight afterwards, so that later reads do not pick it up.
        World().SetDungeonBeingRead(World().GetDungeon(1));
        SRoomRecord record;
        const bool read = manager.SerializeRoot(record, &stream);
        World().SetDungeonBeingRead(nullptr);
        // Success and a made room must go together: a refused record may not leave a room behind,
        // and an accepted one may not come without it.
        EXPECT_EQ(read, record.m_pRoom != nullptr);
        return std::unique_ptr<CActorRoom>(record.m_pRoom);
    }

    uint16_t m_uNextId = 40;
};

TEST_F(RoomPropsTest, TheSampleStockroomAndTreasuryHoldTheirStockUnderTheirGameplayGroups)
{
    CActorRoom* stock = Built("stockroom.room", 4, 4);
    CActorRoom* treasury = Built("treasury.room", 10, 4);
    for (int g = 0; g < 3; ++g)
        EXPECT_EQ(stock->GetGameplayProps(g).Count(), kStockGroups[g]) << g;
    // Group index 3 is valid but empty in the stockroom, unlike index 4, which is refused as out
    // of range.
    EXPECT_EQ(stock->GetGameplayProps(3).Count(), 0);
    ASSERT_EQ(treasury->GetGameplayProps(0).Count(), 1);
    EXPECT_STREQ(treasury->GetGameplayProps(0).GetAt(0)->GetName(), "gold_pile");
    EXPECT_NE(treasury->GetGameplayProp(0, 0), nullptr);
    EXPECT_TRUE(m_asserts.Messages().empty());
}

TEST_F(RoomPropsTest, AStorehouseShowsItsShareOfTheStoredGoodsGroupOneFirst)
{
    CActorRoom* rooms[] = {Built("stockroom.room", 4, 4), Built("stockroom.room", 10, 4)};
    // The goods are shared out among all storehouses of the dungeon, so the two rooms built here
    // are the 2 in the divisor.
    Common::TArray<CActorRoom*> storehouses;
    Local().GetRoomsOfType(RoomStorehouse, storehouses);
    ASSERT_EQ(storehouses.Count(), 2);
    struct Case
    {
        int32_t capacity;
        int32_t goods;
        int shown;
    };
    // 10 crates x 150 goods / (2 rooms x 100) = 7: the four of group 1 and three of group 2.
    for (const Case& c : {Case{100, 150, 7}, Case{100, 0, 0}, Case{100, 200, 10}, Case{100, 199, 9},
                          Case{50, 30, 3}, Case{400, 79, 0}})
    {
        SCOPED_TRACE(std::to_string(c.capacity) + ", " + std::to_string(c.goods));
        // The capacity is set before the stock because nothing here asks the rooms to update:
        // setting the stock is what makes them show the new share.
        Config().StorehouseSpace = c.capacity;
        TestSupport::SetStock(Local().GetEconomy(), ItemMaterial, c.goods);
        ASSERT_EQ(Local().GetEconomy().GetStoredGoods(), c.goods);
        // Both rooms show the same number, rounded down. With 199 goods in a space of 200 that is
        // 10 x 199 / 200 = 9.95, so 9 crates; with 79 in 800 it is 0.98, so none.
        for (CActorRoom* room : rooms)
            EXPECT_EQ(Shown(*room), FirstShown(c.shown));
    }
}

TEST_F(RoomPropsTest, AStorehouseWithoutSpaceIsLeftAsItIsAndOtherRoomsShowNothing)
{
    CActorRoom* stock = Built("stockroom.room", 4, 4);
    TestSupport::SetStock(Local().GetEconomy(), ItemMaterial, 100);
    const auto before = Shown(*stock);
    // With no space the share has no divisor, so the update must leave the crates alone. They are
    // all made visible first, so that any hiding would be noticed.
    Config().StorehouseSpace = 0;
    stock->SetAllGameplayPropsVisible(true);
    stock->UpdateStockProps();
    EXPECT_EQ(Shown(*stock), FirstShown(10)) << "nothing hidden, no division by 0";
    // A stockroom's props taken for another kind of room stay as they are.
    stock->SetRoomType(RoomKitchen);
    Config().StorehouseSpace = 400;
    stock->UpdateStockProps();
    EXPECT_EQ(Shown(*stock), FirstShown(10));
    // Confirms that the stock had left some crates hidden at the start, so showing them all above
    // really changed something.
    EXPECT_NE(before, FirstShown(10));
}

TEST_F(RoomPropsTest, ATreasuryRaisesItsPileWithTheGoldUpToItsTop)
{
    CActorRoom* treasury = Built("treasury.room", 10, 4);
    Common::TArray<CActorRoom*> treasuries;
    Local().GetRoomsOfType(RoomTreasure, treasuries);
    ASSERT_EQ(treasuries.Count(), 1);
    CLevelNode* pile = treasury->GetGameplayProps(0).GetAt(0);
    const Common::Vector3 place = pile->GetPosition();
    struct Case
    {
        int32_t capacity;
        int32_t gold;
        float height;
    };
    // The pile rises from -100 when empty to 50 when full, a span of 150. With 20 gold in a space
    // of 200 it stands at -100 + 150 x 0.1 = -85. Gold above the capacity stops at 50, and a
    // capacity of 0 also counts as full.
    for (const Case& c : {Case{200, 100, -25.0f}, Case{200, 400, 50.0f}, Case{200, 0, -100.0f},
                          Case{200, 200, 50.0f}, Case{200, 20, -85.0f}, Case{0, 100, 50.0f}})
    {
        SCOPED_TRACE(std::to_string(c.capacity) + ", " + std::to_string(c.gold));
        // The gold is stored under a fixed space of 200 and the case's own capacity set only
        // afterwards, so a capacity of 0 comes into play just for the update under test.
        Config().TreasureSpace = 200;
        TestSupport::SetStock(Local().GetEconomy(), ItemArtifact, c.gold);
        ASSERT_EQ(Local().GetEconomy().GetGold(), c.gold);
        Config().TreasureSpace = c.capacity;
        // Hidden first, so that the update itself has to make the pile visible, even with no gold
        // at all.
        pile->SetVisible(false);
        treasury->UpdateStockProps();
        EXPECT_TRUE(pile->IsVisible());
        EXPECT_FLOAT_EQ(pile->GetPosition().z, c.height);
        // Only the height may change; the pile keeps its place on the floor through all the cases.
        EXPECT_NEAR(pile->GetPosition().x, place.x, 0.01f);
        EXPECT_NEAR(pile->GetPosition().y, place.y, 0.01f);
    }
}

TEST_F(RoomPropsTest, AGameplayPropOutOfItsGroupsSaysWhichIndexAndDoesNothing)
{
    CActorRoom* stock = Built("stockroom.room", 4, 4);
    struct Case
    {
        int32_t group;
        int32_t item;
        std::vector<std::string> messages;
    };
    // A bad group ends the check after one message, while a bad item in a valid group gives two.
    // Group 1 holds 3 crates, so item 3 is the first past its end; item 32 is reported against a
    // fixed maximum instead of the group's size.
    for (const Case& c : {Case{4, 0, {"Prop Index out of range"}},
                          Case{1, 3, {"item Index out of range", "Position out of Range"}},
                          Case{0, 32, {"item Index out of range", "Position out of Max Range"}},
                          Case{3, 0, {"item Index out of range", "Position out of Range"}}})
    {
        SCOPED_TRACE(std::to_string(c.group) + ", " + std::to_string(c.item));
        m_asserts.Clear();
        EXPECT_EQ(stock->GetGameplayProp(c.group, c.item), nullptr);
        EXPECT_EQ(m_asserts.Messages(), c.messages);
        m_asserts.Clear();
        stock->MoveGameplayProp(c.group, c.item, 40, 0.0f, 10.0f);
        stock->SetGameplayPropVisible(c.group, c.item, false);
        EXPECT_EQ(stock->GetPropMoves().Count(), 0);
        // Moving and hiding the prop each look it up again and repeat the same messages, hence
        // twice the count of a single lookup. Neither goes on: no move was added.
        EXPECT_EQ(m_asserts.Messages().size(), 2 * c.messages.size());
    }
    // In range: the node is placed and turned, its render object first put back to none.
    const Common::Quaternion turn = Common::Quaternion::FromAxisAngle(0.5f, {0, 0, 1});
    stock->SetGameplayPropPosition(1, 2, {10.0f, 20.0f, 30.0f});
    stock->SetGameplayPropOrientation(1, 2, turn);
    EXPECT_EQ(stock->GetGameplayPropPosition(1, 2), Common::Vector3(10.0f, 20.0f, 30.0f));
    EXPECT_EQ(stock->GetGameplayPropOrientation(1, 2), turn);
}

TEST_F(RoomPropsTest, MovesOfOneItemRunSideBySideAndOneStopEndsThemAll)
{
    CActorRoom* stock = Built("stockroom.room", 4, 4);
    const CNavMap& grid = *Local().GetGrid();
    // The arguments are group, item, target cell, target height and speed. The second call names
    // the same crate as the first and does not replace its move, so both stay in the list.
    stock->MoveGameplayProp(0, 1, grid.GetCellIndex(*grid.GetCellAt(2, 2)), 20.0f, 50.0f);
    stock->MoveGameplayProp(0, 1, grid.GetCellIndex(*grid.GetCellAt(3, 2)), 0.0f, 30.0f);
    stock->MoveGameplayProp(1, 0, grid.GetCellIndex(*grid.GetCellAt(2, 3)), 10.0f, 80.0f);
    ASSERT_EQ(stock->GetPropMoves().Count(), 3);
    const CActorRoom::PropMove& first = *stock->GetPropMoves()[0];
    EXPECT_EQ(first.GetObject(), stock->GetGameplayProp(0, 1));
    EXPECT_EQ(first.GetObject(), stock->GetPropMoves()[1]->GetObject());
    EXPECT_FALSE(first.IsOriented());
    Common::FixedVector3 target = grid.CellToPosition(2, 2);
    // The height is converted to fixed point by the same function that serves vectors, which
    // allows an exact comparison with the move's target.
    target.z = Common::FixedVector3::FromVector3({0.0f, 0.0f, 20.0f}).z;
    EXPECT_EQ(first.GetTarget(), target);
    EXPECT_EQ(first.GetPosition(), Common::FixedVector3::FromVector3(stock->GetGameplayPropPosition(0, 1)));
    // Stopping goes by the item, so both moves of crate (0, 1) leave together and the one of crate
    // (1, 0) stays. The reference taken above must not be read after this.
    stock->StopGameplayPropMove(0, 1);
    ASSERT_EQ(stock->GetPropMoves().Count(), 1);
    EXPECT_EQ(stock->GetPropMoves()[0]->GetObject(), stock->GetGameplayProp(1, 0));
    // A move that arrives leaves.
    for (int step = 0; step < 400 && stock->GetPropMoves().Count() > 0; ++step)
        stock->Step(50.0f);
    EXPECT_EQ(stock->GetPropMoves().Count(), 0);
}

TEST_F(RoomPropsTest, ARoomSavedMidMoveReadsBackAndSavesTheSameBytesMovingTheSameProp)
{
    CActorRoom* stock = Built("stockroom.room", 4, 4);
    const CNavMap& grid = *Local().GetGrid();
    stock->MoveGameplayProp(2, 1, grid.GetCellIndex(*grid.GetCellAt(12, 9)), 40.0f, 25.0f);
    stock->MoveGameplayProp(0, 3, grid.GetCellIndex(*grid.GetCellAt(1, 1)), 0.0f, 60.0f);
    // Two steps take the moves away from their starting points, so the saved positions differ from
    // those of freshly started moves.
    stock->Step(50.0f);
    stock->Step(50.0f);
    const SerialTest::Bytes saved = Write(stock);
    std::unique_ptr<CActorRoom> read = Read(saved);
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->GetPropMoves().Count(), 2);
    for (int i = 0; i < 2; ++i)
    {
        const CActorRoom::PropMove& was = *stock->GetPropMoves()[i];
        const CActorRoom::PropMove& is = *read->GetPropMoves()[i];
        // A move is saved by group and item, not by pointer. After reading it must therefore hold
        // the new room's own prop and not the one of the room that was saved.
        EXPECT_EQ(is.GetObject(), read->GetGameplayProp(was.GetGroup(), was.GetItem()));
        EXPECT_EQ(is.GetGroup(), was.GetGroup());
        EXPECT_EQ(is.GetItem(), was.GetItem());
        EXPECT_EQ(is.GetPosition(), was.GetPosition());
        EXPECT_FALSE(is.IsFinished());
    }
    // Equal bytes from the second save show that reading lost nothing, including fields that have
    // no getter compared above.
    EXPECT_EQ(Write(read.get()), saved);
    // Both go on alike.
    for (int step = 0; step < 30; ++step)
    {
        stock->Step(50.0f);
        read->Step(50.0f);
    }
    ASSERT_EQ(read->GetPropMoves().Count(), stock->GetPropMoves().Count());
    for (int i = 0; i < read->GetPropMoves().Count(); ++i)
        EXPECT_EQ(read->GetPropMoves()[i]->GetPosition(), stock->GetPropMoves()[i]->GetPosition());
    // Read again from the second save: the same prop moves.
    std::unique_ptr<CActorRoom> again = Read(Write(read.get()));
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(again->GetPropMoves().Count(), read->GetPropMoves().Count());
    // Reading index 0 relies on at least one move still running after these steps, so the
    // distances and speeds above must stay long and slow enough.
    EXPECT_EQ(
        again->GetPropMoves()[0]->GetObject(),
        again->GetGameplayProp(read->GetPropMoves()[0]->GetGroup(), read->GetPropMoves()[0]->GetItem()));
}

TEST_F(RoomPropsTest, ARecordWhoseMoveNamesNoGameplayPropIsRefused)
{
    CActorRoom* stock = Built("stockroom.room", 4, 4);
    const int32_t cell = Local().GetGrid()->GetCellIndex(*Local().GetGrid()->GetCellAt(2, 2));
    struct Case
    {
        int32_t group;
        int32_t item;
        bool read;
    };
    // The move's record: target, position, speed, two flags, direction, then group and item,
    // found by its speed and patched to each case.
    constexpr float kSpeed = 12.3456f;
    stock->MoveGameplayProp(0, 0, cell, 0.0f, kSpeed);
    const SerialTest::Bytes good = Write(stock);
    // The speed's bit pattern is split into bytes with the lowest first, as the record stores it.
    // The odd value makes it unlikely that these four bytes turn up earlier in the record, where
    // the search would stop too soon.
    const uint32_t speed = std::bit_cast<uint32_t>(kSpeed);
    const SerialTest::Bytes pattern{uint8_t(speed), uint8_t(speed >> 8), uint8_t(speed >> 16),
                                    uint8_t(speed >> 24)};
    const auto found = std::search(good.begin(), good.end(), pattern.begin(), pattern.end());
    ASSERT_NE(found, good.end());
    // From the start of the speed, skip its 4 bytes, the 2 one-byte flags and the direction's
    // three 4-byte components: the group begins 18 bytes on, and the item 4 bytes after it.
    const size_t groupAt = size_t(found - good.begin()) + 4 + 2 + 12;
    // The first case leaves the record as it was, which proves the patching itself harmless, and
    // {2, 2} names the last crate of the last filled group. The refused ones are groups outside 0
    // to 3, an item one past its group's end and an empty group.
    for (const Case& c : {Case{0, 0, true}, Case{2, 2, true}, Case{4, 0, false}, Case{-1, 0, false},
                          Case{1, 3, false}, Case{3, 0, false}})
    {
        SCOPED_TRACE(std::to_string(c.group) + ", " + std::to_string(c.item));
        SerialTest::Bytes bytes = good;
        const size_t at = groupAt;
        // Each number goes in as four bytes, lowest first. The cast to unsigned makes -1 four
        // bytes of 0xFF.
        for (int b = 0; b < 4; ++b)
        {
            bytes[at + b] = uint8_t(uint32_t(c.group) >> (8 * b));
            bytes[at + 4 + b] = uint8_t(uint32_t(c.item) >> (8 * b));
        }
        std::unique_ptr<CActorRoom> read = Read(bytes);
        EXPECT_EQ(read != nullptr, c.read);
        if (read)
            EXPECT_EQ(read->GetPropMoves()[0]->GetObject(), read->GetGameplayProp(c.group, c.item));
    }
}

TEST_F(RoomPropsTest, APointsPropPlaysForATimeBackwardsOrForwardAndTellsWhatPlays)
{
    // A room node of its own whose two Deactivation points share one animated prop.
    ZorRenderer::SkeletonAnimSet::Retrieve("anims/roomprop")
        .SetAnimation(Common::Crc32String("destruction", 0xFFFFFFFFu), Skeleton::Animation(2.0f, {}));
    Gfx::CObjectDesc desc;
    std::snprintf(desc.m_szSkeletonFile, sizeof(desc.m_szSkeletonFile), "%s", "anims/roomprop");
    desc.m_bAnimated = true;
    desc.m_position = {1000, 2000, 0};
    std::unique_ptr<Gfx::CObject> object = Gfx::CObject::Create(desc);
    object->Update();
    auto anim = std::make_shared<CPropAnim>();
    anim->SetObject(object.get(), object.get());
    anim->SetEffectId(0);
    auto* node = new CLevelNodeRoom("kitchen.room", CLevelNodeRoom::kType);
    // Each point's effect cell lies 20 above its own cell, so the second point, on cell 32,
    // answers 52 as its target cell. Both links hold the same animation object, which is why
    // playing it on one point shows on the other.
    for (const int32_t cell : {31, 32})
    {
        InterestPointLink link;
        link.m_iInterest = InterestDeactivation;
        link.m_iCell = cell;
        link.m_iEffectCell = cell + 20;
        std::snprintf(link.m_szDestructionSound, sizeof(link.m_szDestructionSound), "%s", "shelf_breaks");
        link.m_pPropAnim = anim;
        node->GetInterestLinks().Add(link);
    }
    CLevelNodeDungeon* root = Local().GetLevelNode();
    node->SetParent(root);
    root->AddChild(node);
    std::unique_ptr<CActorRoom> room(new CActorRoom(World(), *node, 1));

    EXPECT_EQ(room->GetInterestTargetCell(InterestDeactivation, 1), 52);
    EXPECT_EQ(room->GetInterestTargetCell(InterestDeactivation, 2), 0);
    struct Case
    {
        float time;
        float speed;
    };
    // The speed is the animation's length of 2 s divided by the time asked for: 2 / 4 = 0.5 and 2
    // / 0.05 = 40. A negative time plays it backwards, 2 / -10 = -0.2.
    for (const Case& c : {Case{-10.0f, -0.2f}, Case{0.05f, 40.0f}, Case{4.0f, 0.5f}})
    {
        SCOPED_TRACE(c.time);
        EXPECT_TRUE(room->PlayPropAnimTime(InterestDeactivation, 0, "destruction", false, c.time));
        EXPECT_FLOAT_EQ(anim->GetCurrent().m_fSpeed, c.speed);
        EXPECT_TRUE(room->IsPropAnim(InterestDeactivation, 1, "destruction")) << "the points share it";
    }
    // A time of 0 gives no speed to play at, and index 2 is past the two points; both are refused
    // with false.
    EXPECT_FALSE(room->PlayPropAnimTime(InterestDeactivation, 0, "destruction", false, 0.0f));
    EXPECT_FALSE(room->PlayPropAnimTime(InterestDeactivation, 2, "destruction", false, 1.0f));
    // Here the speed is given directly and the call returns the animation's length, 2 s. This room
    // has no Activation points, so the next call returns 0.
    EXPECT_FLOAT_EQ(room->PlayPropAnim(InterestDeactivation, 1, "destruction", true, 1.0f, true), 2.0f);
    EXPECT_FLOAT_EQ(room->PlayPropAnim(InterestActivation, 0, "destruction", true, 1.0f, true), 0.0f);
    EXPECT_FALSE(room->IsPropAnim(InterestDeactivation, 0, "idle"));

    room->PlayPropDestructSound(InterestDeactivation, 0, 3);
    EXPECT_EQ(m_host.m_kSounds, std::vector<std::string>{"shelf_breaks"});
    // A point that does not exist plays nothing: the list of sounds keeps its single entry.
    room->PlayPropDestructSound(InterestDeactivation, 5, 3);
    EXPECT_EQ(m_host.m_kSounds.size(), 1u);

    room->AddDestroyedInterest(1);
    EXPECT_EQ(room->GetDestroyedFlags()[1], 1);
    room->AddDestroyedInterest(2);
    // This is the one assert of the whole test, raised by the flag array for its third place. The
    // earlier calls with missing points were refused silently.
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"TArray Index out of range"});
    // The room goes first, while the render object that its points' animation was given still
    // exists.
    room.reset();
    object.reset();
}

TEST_F(RoomPropsTest, AUnitsHandHoldsARoomsGameplayPropByItsRoom)
{
    CActorRoom* stock = Built("stockroom.room", 4, 4);
    CActorCharacter* unit = World().SpawnCharacter(1, 45, "Imp.character", 1, 0, true);
    CActorWeapon* hand = unit->GetHand(1);
    // Equipping returns the id of the prop's room, or 0 when the room or the prop is not found;
    // after both failures the hand still holds nothing.
    EXPECT_EQ(hand->EquipGameplayProp(1, 999, 0, 0, "hand_r"), 0) << "no such room";
    EXPECT_EQ(hand->EquipGameplayProp(1, int16_t(stock->GetId()), 0, 9, "hand_r"), 0) << "no such prop";
    EXPECT_EQ(hand->GetObject(), nullptr);
    // The failed lookup of item 9 may have left messages, and the check further down expects none
    // from the valid calls.
    m_asserts.Clear();
    EXPECT_EQ(hand->EquipGameplayProp(1, int16_t(stock->GetId()), 1, 2, "hand_r"), int16_t(stock->GetId()));
    EXPECT_EQ(hand->GetObject(), stock->GetGameplayProp(1, 2));
    EXPECT_EQ(hand->GetRoomId(), int16_t(stock->GetId()));
    EXPECT_EQ(hand->GetPropGroup(), 1);
    EXPECT_EQ(hand->GetPropItem(), 2);
    // The held prop is attached to the unit's render object and so follows it, while the room
    // still finds it by the same group and item.
    EXPECT_EQ(stock->GetGameplayProp(1, 2)->GetParent(), unit->GetRenderObject());
    // Equipped again from what it stores, as a read unit is: the same prop.
    hand->Equip(unit, nullptr, nullptr, true);
    EXPECT_EQ(hand->GetObject(), stock->GetGameplayProp(1, 2));
    EXPECT_TRUE(m_asserts.Messages().empty());
    // Letting go takes the prop off the unit, leaving it without a parent, and sets the stored
    // room id to -1, so the hand no longer refers to the room.
    hand->HoldObject(false, nullptr, nullptr);
    EXPECT_EQ(stock->GetGameplayProp(1, 2)->GetParent(), nullptr);
    EXPECT_EQ(hand->GetRoomId(), -1);
}
} // namespace

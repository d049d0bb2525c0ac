// The room actor on the sample world: its angle, what it takes of its sheet and prefab, its
// user, hero user and prisoner slots and the Training room's rule for user space.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Actors/Dungeon/DungeonFixture.h"
#include "Src/Actors/Room/ActorRoom.h"
#include "Src/Gfx/Light.h"
#include "Src/Gfx/Object.h"
#include "Src/Level/LevelNodeDungeon.h"
#include "Src/Level/LevelNodeLightPoint.h"
#include "Src/Level/LevelNodeTile.h"
#include "Src/Lua/LuaCoroutine.h"
#include "Src/Navigation/NavMap.h"
#include "Support/TestRoom.h"

using namespace Gnar;

namespace
{
// The cases either make a bare room with a hand-written list of interest points, to control
// exactly what it holds, or build a whole sample room on the grid of dungeon 1. Both helpers hand
// the room to the test in a unique_ptr, so it is deleted when its scope ends.
class ActorRoomTest : public DungeonTest::CDungeonLevelTest
{
protected:
    void SetUp() override { InitWorld(); }

    // A turn about the vertical z axis, with the angle converted from degrees to radians.
    static Common::Quaternion Yaw(float degrees)
    {
        return Common::Quaternion::FromAxisAngle(degrees * std::numbers::pi_v<float> / 180.0f, {0, 0, 1});
    }
    // A room of dungeon 1 with (kind, cell) interest points.
    std::unique_ptr<CActorRoom> Room(const char* sheet, std::initializer_list<TestSupport::SInterest> points,
                                     const Common::Quaternion& rotation = {0.0f, 0.0f, 0.0f, 1.0f})
    {
        return std::unique_ptr<CActorRoom>(
            TestSupport::MakeTestRoom(World(), 1, sheet, 0, {}, points, rotation));
    }
    // The sample Training room (8 user and 2 prisoner places), built on dungeon 1.
    std::unique_ptr<CActorRoom> Training()
    {
        return std::unique_ptr<CActorRoom>(
            TestSupport::MakeBuiltRoom(World(), 1, "training_room.room", 4, 4));
    }
};

TEST_F(ActorRoomTest, TheAngleIsTheQuarterTurnOfTheNodeLessTheDungeonsOwn)
{
    CLevelNodeDungeon& root = *World().GetDungeon(1)->GetLevelNode();
    // Kept so that the dungeon's own rotation can be put back after the cases have turned its
    // node.
    const Common::Quaternion own = root.GetRotation();
    struct Case
    {
        float node;
        float dungeon;
        int32_t angle;
    };
    // The quarters change at 45, 135 and 225 degrees, while the last one still holds at 325 and is
    // back to 0 at 326. The dungeon's quarter is then subtracted without wrapping the result: a
    // node at 90 in a dungeon at 270 gives 90 - 270 = -180, not 180.
    for (const Case c : {Case{44, 0, 0}, Case{45, 0, 90}, Case{134, 0, 90}, Case{135, 0, 180},
                         Case{224, 0, 180}, Case{225, 0, 270}, Case{325, 0, 270}, Case{326, 0, 0},
                         Case{0, 90, -90}, Case{0, 180, -180}, Case{90, 270, -180}})
    {
        SCOPED_TRACE(std::to_string(c.node) + " in " + std::to_string(c.dungeon));
        // The qualified name runs the base class's setter, whatever the dungeon node declares of
        // its own under that name.
        root.CLevelNode::SetRotation(Yaw(c.dungeon));
        EXPECT_EQ(Room("kitchen.room", {{InterestWork, 3}}, Yaw(c.node))->GetAngle(), c.angle);
    }
    root.CLevelNode::SetRotation(own);
}

TEST_F(ActorRoomTest, ARoomTakesItsSheetsValuesAndItsPrefabsPoints)
{
    // The kinds are interleaved on purpose: the Activation points are the second and fifth
    // records, so finding cells 12 and 15 at indices 0 and 1 shows that filtering by kind keeps
    // the record order.
    const auto room = Room("kitchen.room", {{InterestDeactivation, 11},
                                            {InterestActivation, 12},
                                            {InterestUser, 13},
                                            {InterestDeactivation, 14},
                                            {InterestActivation, 15},
                                            {InterestHeroUser, 16}});
    EXPECT_STREQ(room->GetScriptName(), "Kitchen");
    EXPECT_STREQ(room->GetSecondName(), "room.kitchen");
    EXPECT_EQ(room->GetRoomType(), RoomKitchen);
    EXPECT_EQ(room->GetReputationType(), 1);
    EXPECT_EQ(room->GetReputation(), 10);
    EXPECT_TRUE(room->IsWorkerRequired());
    EXPECT_FALSE(room->IsWorkerUser());
    EXPECT_FLOAT_EQ(room->GetRepairTime(), 20.0f);
    EXPECT_EQ(room->GetThirdValue(), 150) << "the sheet's price";
    // Created hidden, inactive, interaction on, lights at full level with no fade.
    EXPECT_FALSE(room->IsActive());
    EXPECT_FALSE(room->GetLevelNode()->IsVisible());
    EXPECT_TRUE(room->IsInteractionEnabled());
    EXPECT_FLOAT_EQ(room->GetLightLevel(), 1.0f);
    EXPECT_FLOAT_EQ(room->GetLightFadeTime(), -1.0f);
    EXPECT_FLOAT_EQ(room->GetGaugeValue(), 0.0f);
    // The points by kind, in record order; one destroyed flag per Deactivation point.
    EXPECT_EQ(room->GetInterestCount(InterestActivation), 2);
    EXPECT_EQ(room->GetInterestCell(InterestActivation, 0), 12);
    EXPECT_EQ(room->GetInterestCell(InterestActivation, 1), 15);
    EXPECT_EQ(room->GetInterestCell(InterestActivation, 2), 0) << "past the list";
    EXPECT_EQ(room->GetInterestCell(InterestDeactivation, 1), 14);
    EXPECT_EQ(room->GetDestroyedFlags().Count(), 2);
    EXPECT_EQ(room->GetUserCapacity(), 1);
    EXPECT_EQ(room->GetHeroUserCapacity(), 1);
    EXPECT_EQ(room->GetPrisonerCapacity(), 0);
    // The coroutine is made, not started.
    ASSERT_NE(room->GetCoroutine(), nullptr);
    EXPECT_EQ(room->GetCoroutine()->GetThread(), nullptr);
    EXPECT_EQ(room->GetCoroutine()->GetId(), -1);
    // Both calls write into this buffer, the second over the first. Each name is the room's script
    // name followed by the use, here "Kitchen" with "Work" and then with "HeroUse".
    char name[CActorRoom::kNameSize + 8];
    room->GetWorkSkillName(name, sizeof(name));
    EXPECT_STREQ(name, "KitchenWork");
    room->GetHeroUseSkillName(name, sizeof(name));
    EXPECT_STREQ(name, "KitchenHeroUse");
    // The lookup past the end of the Activation list answered 0 without raising an assert. The
    // list must also be empty here for the next check to see one message alone.
    EXPECT_TRUE(m_asserts.Messages().empty());

    // A sheet name the database does not know still gives a room: the constructor raises one
    // assert and leaves the sheet null.
    const auto nameless = Room("nowhere.room", {});
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"Room not referenced in DataSheet"});
    EXPECT_EQ(nameless->GetSheet(), nullptr);
}

TEST_F(ActorRoomTest, SlotsTakeTheLowestFreePlaceAndNeverIdZero)
{
    const auto room = Training();
    EXPECT_EQ(room->AddUser(0), -1) << "0 means free";
    EXPECT_EQ(room->AddUser(7), 0);
    // Place 2 is taken directly, leaving a gap at 1. The next plain add fills that gap, and the
    // one after it skips the taken place and gets 3.
    EXPECT_EQ(room->AddUserAt(2, 8), 2);
    EXPECT_EQ(room->AddUser(9), 1);
    EXPECT_EQ(room->AddUser(10), 3);
    EXPECT_EQ(room->GetUserCount(), 4);
    EXPECT_EQ(room->AddUserAt(2, 11), -1);
    // With 8 user places the valid indices are 0 to 7, so 8 is the first one past the end.
    EXPECT_EQ(room->AddUserAt(8, 11), -1);
    EXPECT_EQ(room->AddUserAt(-1, 11), -1);
    // Three messages for four refused adds: the id 0 was turned away with -1 but without an
    // assert.
    EXPECT_EQ(m_asserts.Messages(),
              (std::vector<std::string>{"Index already in use.", "User Index out of range",
                                        "User Index out of range"}));
    EXPECT_EQ(room->AddPrisoner(20), 0);
    EXPECT_EQ(room->AddPrisoner(21), 1);
    EXPECT_EQ(room->AddPrisoner(22), -1) << "full";
    EXPECT_EQ(room->AddHeroUser(30), -1) << "no hero user places";
    // Removal goes by unit id, not by place: id 8 sat in place 2, which becomes 0, meaning free. A
    // second removal finds nobody and returns false.
    EXPECT_TRUE(room->RemoveUser(8));
    EXPECT_EQ(room->GetUser(2), 0);
    EXPECT_EQ(room->GetUserCount(), 3);
    EXPECT_FALSE(room->RemoveUser(8));
    m_asserts.Clear();
    room->StartPrisoner(2);
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"Index out of range"});
    EXPECT_EQ(room->GetCoroutine()->GetPendingReturns(), 0) << "nothing posted";
    room->StartPrisoner(1);
    // A valid start posts three values for the coroutine. The second is the prisoner's place, 1,
    // and the third the id held there, 21.
    ASSERT_EQ(room->GetCoroutine()->GetPendingReturns(), 3);
    EXPECT_EQ(std::vector<int32_t>(room->GetCoroutine()->GetValues(), room->GetCoroutine()->GetValues() + 3),
              (std::vector<int32_t>{9, 1, 21}));
}

TEST_F(ActorRoomTest, TrainingHasUserSpaceBesideAPrisonerOrInAFreePairOfPlaces)
{
    struct Case
    {
        std::vector<int32_t> users;
        std::vector<int32_t> prisoners;
        bool space;
    };
    // Free places alone do not make space. Without prisoners three users leave room for another,
    // but {0, 1, 2, 3} has none although four places are free. With a prisoner present, four users
    // still leave space, and with all eight places taken there is none.
    for (const Case& c :
         {Case{{0, 2, 4, 5}, {0, 1}, true}, Case{{0, 1, 4, 5}, {}, false}, Case{{0, 1, 2}, {}, true},
          Case{{0, 1, 2, 3}, {}, false}, Case{{0, 1, 2, 3, 4, 5, 6, 7}, {0, 1}, false},
          Case{{0, 1, 2, 6}, {}, false}, Case{{1, 2, 4, 5}, {0}, true}})
    {
        SCOPED_TRACE(::testing::PrintToString(c.users));
        const auto room = Training();
        // The offsets of 100 and 200 keep every id above 0, since an id of 0 would be refused, and
        // keep users and prisoners apart.
        for (const int32_t slot : c.users)
            ASSERT_EQ(room->AddUserAt(slot, uint16_t(100 + slot)), slot);
        // Prisoners have no call here that names a place, so the listed places must run upwards
        // from 0 for the lowest free one to match.
        for (const int32_t slot : c.prisoners)
            ASSERT_EQ(room->AddPrisoner(uint16_t(200 + slot)), slot);
        EXPECT_EQ(room->HasUserSpace(), c.space);
    }
    // Another room: space while a place is free.
    const auto kitchen = Room("kitchen.room", {{InterestUser, 1}});
    EXPECT_TRUE(kitchen->HasUserSpace());
    kitchen->AddUser(5);
    EXPECT_FALSE(kitchen->HasUserSpace());
}

TEST_F(ActorRoomTest, EverySampleRoomBringsItsPointsPropsAndLightsOntoItsCells)
{
    struct Case
    {
        const char* sheet;
        int32_t activation, work, users, heroUsers, prisoners, gameplay;
    };
    // The six numbers follow the order of the fields: Activation points, Work points, user, hero
    // user and prisoner places, then the props in gameplay group 0. The stockroom's 4 is the size
    // of its first crate group.
    for (const Case& c : {Case{"hall.room", 1, 0, 0, 2, 0, 1}, Case{"kitchen.room", 1, 1, 2, 0, 0, 1},
                          Case{"training_room.room", 1, 0, 8, 0, 2, 1}, Case{"prison.room", 1, 1, 0, 0, 2, 1},
                          Case{"stockroom.room", 1, 1, 0, 0, 0, 4}, Case{"treasury.room", 1, 1, 0, 2, 0, 1},
                          Case{"workshop.room", 1, 1, 1, 0, 0, 1}, Case{"brewery.room", 1, 1, 2, 0, 0, 1}})
    {
        SCOPED_TRACE(c.sheet);
        std::unique_ptr<CActorRoom> room(TestSupport::MakeBuiltRoom(World(), 1, c.sheet, 4, 4));
        ASSERT_NE(room, nullptr);
        ASSERT_NE(room->GetLevelNode(), nullptr) << "the level's registered prefab";
        EXPECT_EQ(room->GetLevelNode()->GetParent(), World().GetDungeon(1)->GetLevelNode());
        // Every point lies on a cell: none is dropped.
        EXPECT_EQ(room->GetInterestCount(InterestActivation), c.activation);
        EXPECT_EQ(room->GetInterestCount(InterestWork), c.work);
        EXPECT_EQ(room->GetUserCapacity(), c.users);
        EXPECT_EQ(room->GetHeroUserCapacity(), c.heroUsers);
        EXPECT_EQ(room->GetPrisonerCapacity(), c.prisoners);
        EXPECT_EQ(room->GetDestroyedFlags().Count(), 2) << "its two breakable spots";
        EXPECT_NE(room->GetInterestCell(InterestActivation, 0), 0);
        EXPECT_EQ(room->GetGameplayProps(0).Count(), c.gameplay);
        EXPECT_EQ(room->GetFxNodes().Count(), 1);
        ASSERT_EQ(room->GetLights().Count(), 1);
        EXPECT_GT(room->GetBaseIntensities()[0], 0.0f) << "lit";
        ASSERT_NE(room->GetLights().GetAt(0)->GetLight(), nullptr);
        EXPECT_TRUE(room->GetLights().GetAt(0)->GetLight()->m_bFlicker);
        // The banner under "ColourGroup" wears the player dungeon's colour.
        const CLevelNodeTile* banner = nullptr;
        // The cast gives null if the node found by this name is not a tile, so the assert after
        // the loop covers both a missing banner and one of the wrong type.
        for (const CLevelNode* child : room->GetLevelNode()->GetChildren())
            if (std::string(child->GetName()) == "banner")
                banner = dynamic_cast<const CLevelNodeTile*>(child);
        ASSERT_NE(banner, nullptr);
        ASSERT_NE(banner->GetObject(), nullptr);
        const Gfx::CObject::SMaterialParameter* paint =
            banner->GetObject()->FindMaterialParameter("PAINTCOLOR10");
        ASSERT_NE(paint, nullptr);
        const Common::Vector3& colour = World().GetDungeon(1)->GetColour();
        // The dungeon's colour has three components; the material parameter is a four-part vector
        // whose last part is expected to be 0.
        EXPECT_EQ(paint->m_value, Common::Vector4(colour.x, colour.y, colour.z, 0.0f));
    }
    // The streamed text is evaluated only when the expectation fails, so the first message is not
    // read from an empty list.
    EXPECT_TRUE(m_asserts.Messages().empty()) << m_asserts.Messages()[0];
}

TEST_F(ActorRoomTest, TheTrainingRoomsEntryIsTheCellInFrontOfItsDoor)
{
    const auto room = Training();
    ASSERT_NE(room, nullptr);
    const CNavMap& grid = *World().GetDungeon(1)->GetGrid();
    // Built with its origin on (4, 4), its middle cell (3, 2): the entry stands on its cell
    // (3, 1), in front of the middle door cell.
    EXPECT_EQ(room->GetInterestCell(InterestActivation, 0), grid.GetCellIndex(*grid.GetCellAt(4, 4 - 1)));
    EXPECT_EQ(room->GetRoomType(), RoomTraining);
}
} // namespace

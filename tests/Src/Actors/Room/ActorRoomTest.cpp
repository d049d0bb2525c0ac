// The room actor on the sample world: its angle, what it takes of its sheet and prefab, its
// user, hero user and prisoner slots and the Training room's rule for user space.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Actors/Dungeon/DungeonFixture.h"
#include "Src/Actors/Room/ActorRoom.h"
#include "Src/Level/LevelNodeDungeon.h"
#include "Src/Lua/LuaCoroutine.h"
#include "Support/TestRoom.h"

using namespace Gnar;

namespace
{
class ActorRoomTest : public DungeonTest::CDungeonLevelTest
{
protected:
    void SetUp() override { InitWorld(); }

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
    // A Training room with 8 user and 2 prisoner places.
    std::unique_ptr<CActorRoom> Training()
    {
        return Room("training_room.room", {{InterestUser, 1},
                                           {InterestUser, 2},
                                           {InterestUser, 3},
                                           {InterestUser, 4},
                                           {InterestUser, 5},
                                           {InterestUser, 6},
                                           {InterestUser, 7},
                                           {InterestUser, 8},
                                           {InterestPrisoner, 9},
                                           {InterestPrisoner, 10}});
    }
};

TEST_F(ActorRoomTest, TheAngleIsTheQuarterTurnOfTheNodeLessTheDungeonsOwn)
{
    CLevelNodeDungeon& root = *World().GetDungeon(1)->GetLevelNode();
    const Common::Quaternion own = root.GetRotation();
    struct Case
    {
        float node;
        float dungeon;
        int32_t angle;
    };
    for (const Case c : {Case{44, 0, 0}, Case{45, 0, 90}, Case{134, 0, 90}, Case{135, 0, 180},
                         Case{224, 0, 180}, Case{225, 0, 270}, Case{325, 0, 270}, Case{326, 0, 0},
                         Case{0, 90, -90}, Case{0, 180, -180}, Case{90, 270, -180}})
    {
        SCOPED_TRACE(std::to_string(c.node) + " in " + std::to_string(c.dungeon));
        root.CLevelNode::SetRotation(Yaw(c.dungeon));
        EXPECT_EQ(Room("kitchen.room", {{InterestWork, 3}}, Yaw(c.node))->GetAngle(), c.angle);
    }
    root.CLevelNode::SetRotation(own);
}

TEST_F(ActorRoomTest, ARoomTakesItsSheetsValuesAndItsPrefabsPoints)
{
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
    char name[CActorRoom::kNameSize + 8];
    room->GetWorkSkillName(name, sizeof(name));
    EXPECT_STREQ(name, "KitchenWork");
    room->GetHeroUseSkillName(name, sizeof(name));
    EXPECT_STREQ(name, "KitchenHeroUse");
    EXPECT_TRUE(m_asserts.Messages().empty());

    const auto nameless = Room("nowhere.room", {});
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"Room not referenced in DataSheet"});
    EXPECT_EQ(nameless->GetSheet(), nullptr);
}

TEST_F(ActorRoomTest, SlotsTakeTheLowestFreePlaceAndNeverIdZero)
{
    const auto room = Training();
    EXPECT_EQ(room->AddUser(0), -1) << "0 means free";
    EXPECT_EQ(room->AddUser(7), 0);
    EXPECT_EQ(room->AddUserAt(2, 8), 2);
    EXPECT_EQ(room->AddUser(9), 1);
    EXPECT_EQ(room->AddUser(10), 3);
    EXPECT_EQ(room->GetUserCount(), 4);
    EXPECT_EQ(room->AddUserAt(2, 11), -1);
    EXPECT_EQ(room->AddUserAt(8, 11), -1);
    EXPECT_EQ(room->AddUserAt(-1, 11), -1);
    EXPECT_EQ(m_asserts.Messages(),
              (std::vector<std::string>{"Index already in use.", "User Index out of range",
                                        "User Index out of range"}));
    EXPECT_EQ(room->AddPrisoner(20), 0);
    EXPECT_EQ(room->AddPrisoner(21), 1);
    EXPECT_EQ(room->AddPrisoner(22), -1) << "full";
    EXPECT_EQ(room->AddHeroUser(30), -1) << "no hero user places";
    EXPECT_TRUE(room->RemoveUser(8));
    EXPECT_EQ(room->GetUser(2), 0);
    EXPECT_EQ(room->GetUserCount(), 3);
    EXPECT_FALSE(room->RemoveUser(8));
    m_asserts.Clear();
    room->StartPrisoner(2);
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"Index out of range"});
    EXPECT_EQ(room->GetCoroutine()->GetPendingReturns(), 0) << "nothing posted";
    room->StartPrisoner(1);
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
    for (const Case& c :
         {Case{{0, 2, 4, 5}, {0, 1}, true}, Case{{0, 1, 4, 5}, {}, false}, Case{{0, 1, 2}, {}, true},
          Case{{0, 1, 2, 3}, {}, false}, Case{{0, 1, 2, 3, 4, 5, 6, 7}, {0, 1}, false},
          Case{{0, 1, 2, 6}, {}, false}, Case{{1, 2, 4, 5}, {0}, true}})
    {
        SCOPED_TRACE(::testing::PrintToString(c.users));
        const auto room = Training();
        for (const int32_t slot : c.users)
            ASSERT_EQ(room->AddUserAt(slot, uint16_t(100 + slot)), slot);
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
} // namespace

// How a hero squad explores dungeon 1: a room it has not used yet is used, a used one is
// destroyed; a neighbour zone picked three times running counts as explored; and a hero squad
// whose destruction reputation runs out leaves.
#include <gtest/gtest.h>

#include <string>

#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Actors/Room/ActorRoom.h"
#include "Src/Actors/Room/RoomTypes.h"
#include "Src/Actors/Session/WorldRules.h"
#include "Src/Actors/Squad/SquadFixture.h"
#include "Src/Lua/LuaCoroutine.h"
#include "Src/Navigation/NavZone.h"
#include "Support/TestRoom.h"

using namespace Gnar;

namespace
{
constexpr const char* kActions = R"(
for _, name in ipairs({"SquadRoomUse", "SquadRoomDestruction"}) do
    _G[name] = function(squad, leader) Record(name .. " " .. squad) while true do coroutine.yield() end end
    _G[name .. "Cancel"] = function(squad) end
end
)";

class ActorSquadExploreTest : public SquadTest::CSquadTest
{
protected:
    void SetUp() override
    {
        StartSquads(kActions);
        // Heroes come from the central zone and stand in dungeon 1.
        m_pSquad = World().CreateSquad(0, -1);
        m_pHero = World().SpawnCharacter(0, m_iCell, "Archer.character", 1, 0, 0);
        ASSERT_NE(m_pHero, nullptr);
        ASSERT_EQ(m_pSquad->AddMember(*m_pHero), CActorSquad::kJoinedAsLeader);
        Got();
    }
    // A new zone of dungeon 1's grid, a neighbour of from when given.
    int16_t AddZone(int16_t from = -1)
    {
        const int16_t zone = m_pGrid->AddZone();
        if (from >= 0)
            m_pGrid->GetZone(from)->AddNeighbour(zone);
        return zone;
    }
    // An active room of the zone (its id) with a hero place and two points to pull down.
    CActorRoom* AddRoom(int16_t zone, int32_t type)
    {
        CActorRoom* room = TestSupport::MakeTestRoomAt(
            World(), 1, "kitchen.room", type, m_pGrid->CellToPosition(2, 2),
            {{InterestHeroUser, m_iCell}, {InterestDeactivation, m_iCell}, {InterestDeactivation, m_iCell}});
        room->SetActive(true);
        room->SetReputation(1, 10);
        room->SetInteractionEnabled(false); // heroes use it without a worker
        World().GetDungeon(1)->AddRoom(room, static_cast<uint16_t>(zone));
        return room;
    }

    CActorSquad* m_pSquad = nullptr;
    CActorCharacter* m_pHero = nullptr;
};

TEST_F(ActorSquadExploreTest, ARoomWithAHeroPlaceIsUsedOnceAndThenDestroyed)
{
    const int16_t zone = AddZone();
    const CActorRoom* room = AddRoom(zone, 4);
    ASSERT_EQ(room->GetHeroUserCapacity(), 1);
    ASSERT_EQ(room->GetHeroUserCount(), 0);
    ASSERT_FALSE(room->IsInteractionEnabled() && room->IsWorkerRequired() && room->GetWorker() == 0);
    const std::string squad = std::to_string(m_pSquad->GetSquadId());
    int16_t out = -1;

    ASSERT_TRUE(m_pSquad->TryZone(zone, out));
    EXPECT_EQ(out, zone);
    EXPECT_EQ(m_pSquad->GetTargetRoom(), zone);
    EXPECT_EQ(Got(), "SquadRoomUse " + squad);

    // Once used (the script notes it), the room is pulled down.
    m_pSquad->CancelCurrentAction();
    m_pSquad->GetExploredRooms().Add(zone);
    out = -1;
    ASSERT_TRUE(m_pSquad->TryZone(zone, out));
    EXPECT_EQ(out, zone);
    EXPECT_EQ(m_pSquad->GetInterestsLeft(), 2);
    EXPECT_EQ(Got(), "SquadRoomDestruction " + squad);
    ASSERT_NE(m_pSquad->GetAction(), nullptr);
    EXPECT_STREQ(m_pSquad->GetAction()->GetName(), "SquadRoomDestruction");
}

TEST_F(ActorSquadExploreTest, ABreweryWithItsWorkerAndARoomWithoutReputationAreLeftAlone)
{
    const int16_t brewery = AddZone();
    CActorRoom* room = AddRoom(brewery, RoomBrewery);
    room->SetWorker(m_pHero->GetId()); // any registered worker
    m_pSquad->GetExploredRooms().Add(brewery);
    const int16_t plain = AddZone();
    AddRoom(plain, 4)->SetReputation(1, 0);
    int16_t out = -1;
    EXPECT_FALSE(m_pSquad->TryZone(brewery, out));
    EXPECT_FALSE(m_pSquad->TryZone(plain, out));
    EXPECT_FALSE(m_pSquad->TryZone(AddZone(), out)) << "a zone without a room";
    EXPECT_EQ(out, -1);
    EXPECT_EQ(Got(), "");
}

TEST_F(ActorSquadExploreTest, ANeighbourZonePickedThreeTimesRunningBecomesExplored)
{
    const int16_t from = AddZone();
    const int16_t next = AddZone(from);
    m_log.Clear();
    for (int pick = 1; pick <= 3; ++pick)
    {
        int16_t out = -1;
        ASSERT_TRUE(m_pSquad->TryNeighbourZones(from, out)) << pick;
        EXPECT_EQ(out, next);
        EXPECT_EQ(m_pSquad->GetExploredZones().Find(next) >= 0, pick == 3) << pick;
    }
    EXPECT_EQ(m_log.CountContaining("Neighbour Zone = " + std::to_string(next)), 3u);
    // Explored now, it is no candidate any more.
    int16_t out = -1;
    EXPECT_FALSE(m_pSquad->TryNeighbourZones(from, out));
}

TEST_F(ActorSquadExploreTest, TheExploreZoneOfACellIsItsRoomsZone)
{
    const int16_t zone = AddZone();
    AddRoom(zone, 4);
    m_pGrid->GetCells()[m_iCell].m_iZone = zone;
    EXPECT_EQ(m_pSquad->GetExploreZone(m_iCell), zone);
    EXPECT_EQ(m_pSquad->GetExploredZones().Find(zone), 0);
    m_asserts.Clear();
    EXPECT_EQ(m_pSquad->GetExploreZone(m_pGrid->GetCellCount()), 0);
    EXPECT_TRUE(m_asserts.Contains("index out of range"));
}

TEST_F(ActorSquadExploreTest, AHeroSquadWhoseDestructionReputationRunsOutLeaves)
{
    const int32_t perMember = 5 * GetWorldRules().m_iSquadRepsPerMember;
    ASSERT_GT(perMember, 0);
    EXPECT_EQ(m_pSquad->GetDestructionRep(), perMember);
    m_pSquad->AdjustDestructionRep(perMember - 1);
    EXPECT_EQ(m_pSquad->GetDestructionRep(), 1);
    EXPECT_STREQ(m_pSquad->GetDefaultAction(), "SquadGuard");

    m_log.Clear();
    m_pSquad->AdjustDestructionRep(5);
    EXPECT_EQ(m_pSquad->GetDestructionRep(), 0);
    EXPECT_STREQ(m_pSquad->GetDefaultAction(), "SquadLeave");
    EXPECT_TRUE(m_log.Contains("Time for Squad To Leave!, RepsLeft = -4"));
    m_pSquad->AdjustDestructionRep(5);
    EXPECT_EQ(m_pSquad->GetDestructionRep(), 0);

    // A squad of monsters has none to lose.
    CActorSquad* monsters = World().CreateSquad(1, -1);
    ASSERT_EQ(monsters->AddMember(*Spawn("Warrior.character")), CActorSquad::kJoinedAsLeader);
    monsters->AdjustDestructionRep(1000);
    EXPECT_EQ(monsters->GetDestructionRep(), perMember);
    EXPECT_STREQ(monsters->GetDefaultAction(), "SquadGuard");
}
} // namespace

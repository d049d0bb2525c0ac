// The game actor: the quit request, the scenario start it queues, the scenario and room
// lookups, lord upgrades bought on a campaign, and the level it creates.
#include <gtest/gtest.h>

#include "Common/Crc32.h"
#include "Src/Actors/Game/GameActorFixture.h"
#include "Src/Actors/Game/States/StateGameMenus.h"
#include "Src/Actors/Game/States/StateGamePlay.h"
#include "Src/Actors/Gui/States/StateGuiScenarioEnd.h"
#include "Src/Database/Sheets/DataSheet_DungeonLordUpgrade.h"
#include "Src/Database/Sheets/DataSheet_Room.h"
#include "Src/Database/Sheets/DataSheet_Scenario.h"
#include "Src/Game/CampaignInfo.h"
#include "Src/Level/Level.h"
#include "Src/Net/NetCommands.h"

using namespace Gnar;
using namespace GameActorTest;

namespace
{
// Drives one game actor from the shared fixture through its direct calls and reads the result back
// from the actor, the GUI state, the pending net commands, the log, the notices and the recorded
// assertions. Quit requests take effect in a later step, and a scenario start ends up as a command
// in the net manager's queue, so those tests look there and not at the call itself. The lookups
// are static and need no actor state. The last tests follow the level's lifetime, where the
// actor's own pointer and the global current level have to change together.
class ActorGameTest : public CGameActorTest
{
};

TEST_F(ActorGameTest, AQuitRequestEndsPlayWithTheScenarioEndScreenOnly)
{
    for (const bool playing : {true, false})
    {
        SCOPED_TRACE(playing);
        // The first round leaves the scenario end screen as the GUI state. Without this shutdown
        // the second round, which expects no such screen, would find the old one.
        m_gui.Shutdown();
        // The cast gives both arms one pointer type, as the conditional operator cannot choose
        // between pointers to two different state classes.
        m_actor.ChangeState(playing ? static_cast<CState*>(new CStateGamePlay()) : new CStateGameMenus());
        m_log.Clear();
        m_actor.RequestQuit();
        m_actor.Step(50.0f);
        EXPECT_TRUE(m_log.Contains("Quit Game request detected: Executing"));
        EXPECT_FALSE(m_actor.IsQuitRequested());
        EXPECT_EQ(dynamic_cast<CStateGuiScenarioEnd*>(m_gui.GetCurrentState()) != nullptr, playing);
        // The request is acted on once.
        m_log.Clear();
        m_actor.Step(50.0f);
        EXPECT_FALSE(m_log.Contains("Quit Game request detected"));
    }
}

TEST_F(ActorGameTest, TheScenarioStartIsQueuedWithTheScenarioChecksumAndTheClockAsSeed)
{
    const CDataSheet_Scenario* scenario = Get<CDataSheet_Scenario>("SmallDungeon.scenario");
    ASSERT_NE(scenario, nullptr);
    // The clock value is wider than 32 bits on purpose: 0x1234567890 loses its top byte 0x12 and
    // goes into the record as 0x34567890.
    m_actor.SetClock([] { return uint64_t(0x1234567890ull); });
    m_actor.QueueStartScenarioCommand(scenario, 2, 1);

    ASSERT_EQ(m_net.GetPendingCommands().size(), 1u);
    std::vector<uint8_t> bytes;
    m_net.GetPendingCommands()[0]->Write(bytes);
    const uint32_t crc = Common::Crc32String("SmallDungeon.scenario", 0xFFFFFFFFu);
    // Code 0, then the record's words: checksum, the clock's low 32 bits, the replay byte,
    // the difficulty and the campaign byte, padding 0.
    std::vector<uint8_t> expected{0};
    // Shifting writes the low byte first on any machine, so 0x34567890 becomes 90 78 56 34. With
    // the code byte, the five words make 21 bytes.
    for (const uint32_t word : {crc, 0x34567890u, 1u, 2u, 1u})
        for (int b = 0; b < 4; ++b)
            expected.push_back(static_cast<uint8_t>(word >> (8 * b)));
    EXPECT_EQ(bytes, expected);
}

TEST_F(ActorGameTest, ScenariosAreFoundByTheirNamesChecksum)
{
    const CDataSheet_Scenario* scenario = Get<CDataSheet_Scenario>("SmallDungeon.scenario");
    ASSERT_NE(scenario, nullptr);
    EXPECT_EQ(CActorGame::FindScenarioByCrc(Common::Crc32String("SmallDungeon.scenario", 0xFFFFFFFFu)),
              scenario);
    // The checksum depends on letter case, so the lower-case spelling gives another value and
    // finds no sheet.
    EXPECT_EQ(CActorGame::FindScenarioByCrc(Common::Crc32String("smalldungeon.scenario", 0xFFFFFFFFu)),
              nullptr);
    EXPECT_EQ(CActorGame::FindScenarioByCrc(0), nullptr);
}

TEST_F(ActorGameTest, RoomSheetsByRoomType)
{
    const CDataSheet_Room* kitchen = CActorGame::GetRoomSheetByType(4);
    ASSERT_NE(kitchen, nullptr);
    EXPECT_STREQ(kitchen->GetName(), "kitchen.room");
    EXPECT_EQ(CActorGame::GetRoomSheetByType(1), nullptr); // a type whose sheet the sample lacks
    // A known type without a sheet returns null quietly; types 14 and 15 below return null with an
    // assertion. The count is read here, before the loop clears the messages.
    EXPECT_EQ(m_asserts.Count(), 0u);
    for (int32_t type : {14, 15})
    {
        m_asserts.Clear();
        EXPECT_EQ(CActorGame::GetRoomSheetByType(type), nullptr);
        EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"Enum not switched"});
    }
}

TEST_F(ActorGameTest, ALordUpgradeSpendsACampaignPointOfThePlayersEntry)
{
    CCampaignInfo* campaign = Profile().CreateCampaign();
    campaign->m_aEntries[1].m_iUpgradePoints = 1;
    const int32_t fireFist = m_manager.SheetNameToId("FireFist.dungeonlordupgrade");
    const auto* upgrade = Get<CDataSheet_DungeonLordUpgrade>("FireFist.dungeonlordupgrade");
    ASSERT_NE(upgrade, nullptr);

    // Dungeon 2 keeps its part in entry 1; a second purchase finds no point left; dungeons 0
    // and 5 have no entry; an unknown sheet buys nothing.
    for (const uint8_t player : {2, 2, 0, 5})
        m_actor.BuyLordUpgrade(player, fireFist);
    // The point is given only now, so that the failed purchase below cannot be put down to an
    // empty entry: dungeon 3 uses entry 2, and only the sheet id is wrong.
    campaign->m_aEntries[2].m_iUpgradePoints = 1;
    m_actor.BuyLordUpgrade(3, 12345);

    EXPECT_EQ(campaign->m_aEntries[1].m_iUpgradePoints, 0);
    ASSERT_EQ(campaign->m_aEntries[1].m_kUpgrades.Count(), 1);
    EXPECT_EQ(campaign->m_aEntries[1].m_kUpgrades[0], upgrade);
    EXPECT_EQ(campaign->m_aEntries[2].m_iUpgradePoints, 1);
    EXPECT_EQ(campaign->m_aEntries[2].m_kUpgrades.Count(), 0);
    // The neighbouring entries stay empty, so dungeons 0 and 5 were not mapped onto the first or
    // last entry.
    for (const int entry : {0, 3})
        EXPECT_EQ(campaign->m_aEntries[entry].m_kUpgrades.Count(), 0);
    // Five calls give five notices in call order, each with the sheet id and the dungeon, although
    // only the first call bought something.
    const std::vector<HeardNotice> expected = {{NoticeLordUpgradeBought, fireFist, 2},
                                               {NoticeLordUpgradeBought, fireFist, 2},
                                               {NoticeLordUpgradeBought, fireFist, 0},
                                               {NoticeLordUpgradeBought, fireFist, 5},
                                               {NoticeLordUpgradeBought, 12345, 3}};
    EXPECT_EQ(m_notices, expected);
}

TEST_F(ActorGameTest, ASecondLevelReplacesTheFirstAfterTheAssertion)
{
    CLevel* first = m_actor.CreateLevel();
    EXPECT_EQ(CLevel::GetCurrent(), first);
    EXPECT_EQ(m_asserts.Count(), 0u);
    // The assertion is recorded but does not stop the call, which still has to hand back a usable
    // level and make it current.
    CLevel* second = m_actor.CreateLevel();
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"Level already created"});
    EXPECT_EQ(m_actor.GetLevel(), second);
    EXPECT_EQ(CLevel::GetCurrent(), second);
    m_actor.ReleaseLevel();
    EXPECT_EQ(m_actor.GetLevel(), nullptr);
    EXPECT_EQ(CLevel::GetCurrent(), nullptr);
}

TEST_F(ActorGameTest, AGameActorGoneWithoutShutdownTakesItsLevelAlong)
{
    {
        // The inner scope destroys this actor with no Shutdown or ReleaseLevel call, so its
        // destructor alone has to clean up the level.
        CActorGame other;
        CLevel* level = other.CreateLevel();
        ASSERT_EQ(CLevel::GetCurrent(), level);
    }
    // The level is no longer current, and the leak check sees it deleted.
    EXPECT_EQ(CLevel::GetCurrent(), nullptr);
}

TEST_F(ActorGameTest, ShutdownReleasesWhatTheActorHolds)
{
    // The net manager now points at the actor as its player table. Shutdown has to undo this, or
    // the pointer would outlive the actor's use.
    m_net.SetPlayerTable(&m_actor);
    m_actor.ChangeState(new CStateGameMenus());
    m_actor.CreateLevel();
    // A taken slot makes the IsFree check at the end meaningful, as a slot that was never filled
    // would pass it anyway.
    Slot(0) = Taken(3, 0, 0);
    m_actor.Shutdown();
    EXPECT_EQ(m_actor.GetCurrentState(), nullptr);
    EXPECT_EQ(m_actor.GetLevel(), nullptr);
    EXPECT_EQ(m_actor.GetProfile(), nullptr);
    EXPECT_EQ(m_actor.GetCamera(), nullptr);
    EXPECT_EQ(m_net.GetPlayerTable(), nullptr);
    EXPECT_TRUE(Slot(0).IsFree());
}
} // namespace

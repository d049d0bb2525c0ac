// The game world's step and frame: the fixed order of their items, the squads and projectiles
// that leave during a step, the frames of an active cut-scene zone, the start of play, and two
// worlds that step alike from the same seed.
#include <gtest/gtest.h>

#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Controller/ActorController.h"
#include "Src/Actors/Controller/States/StateControllerIdle.h"
#include "Src/Actors/Controller/States/StateControllerReplay.h"
#include "Src/Actors/Dungeon/ActorCutSceneZone.h"
#include "Src/Actors/Dungeon/DungeonFixture.h"
#include "Src/Actors/Dungeon/DungeonScripts.h"
#include "Src/Actors/Squad/ActorSquad.h"
#include "Src/Actors/Squad/SquadPet.h"
#include "Src/Actors/Trap/ActorTrap.h"
#include "Src/Projectile/Projectile.h"
#include "Src/Session/SessionFixture.h"
#include "Src/WorldMap/WorldMap.h"

using namespace Gnar;
using Names = std::vector<std::string>;

namespace
{
// A start 1000 world units from the origin along x.
const Common::FixedVector3 kFarAway{Common::FixedVector3::FromWorld(1000.0f), 0, 0};

// On the sample level, so that the trap's element has its animated model.
class SessionStepTest : public DungeonTest::CDungeonLevelTest
{
protected:
    // One of each world object: a projectile, a character, a squad with a leader, an animated
    // trap and a scenario pet.
    void Populate()
    {
        // A trap's projectile at unit 7, 1000 units away: it flies for 10.1 s.
        ASSERT_NE(World().AddTrapProjectile(7, 0, 100, 0, nullptr, false, 0.0f, kFarAway), nullptr);
        CActorCharacter* character = World().SpawnCharacter(1, 0, "Imp.character", 1, 0, 0);
        ASSERT_NE(character, nullptr);
        CActorSquad* squad = World().CreateSquad(1, 0);
        ASSERT_NE(squad, nullptr);
        // The squad needs this member to survive a step: a squad with none is deleted there, and
        // the Squad::Update and Script:AISquad entries the step test expects would be missing.
        ASSERT_EQ(squad->AddMember(*character), CActorSquad::kJoinedAsLeader);
        CActorTrap* trap = World().CreateTrap(1, 1, "flamewall", 40, 0);
        ASSERT_NE(trap, nullptr);
        // The frame tests expect a Trap::UpdateAnimation entry, so a trap without a model is
        // caught here and not as a puzzling gap in the log.
        ASSERT_TRUE(trap->HasAnimation());
        ASSERT_NE(World().CreateScenarioPet(nullptr, 1, 0), 0);
        // Creating the objects may write to the log as well; clearing it lets a test index the
        // entries of its own step or frame from 0.
        m_host.m_log.clear();
    }

    // The values the log holds for one name, in order.
    std::vector<std::string> EntriesOf(const std::string& name) const
    {
        // The bracket is part of the match, so "Squad::Update" takes "Squad::Update(50)" but not
        // "Squad::UpdatePet(16)". The match starts at position 0, so "Dungeon::Step" would not
        // take a longer name that merely ends in it.
        std::vector<std::string> entries;
        for (const std::string& entry : m_host.m_log)
            if (entry.compare(0, name.size() + 1, name + "(") == 0)
                entries.push_back(entry);
        return entries;
    }
};

TEST_F(SessionStepTest, StepRunsItsThirteenItemsInOrder)
{
    InitWorld();
    Populate();
    // The request stays pending until the step runs; the test then finds its traces after those of
    // the regular items.
    World().RequestMegaCutScene("Crypt.dungeon", "CryptScene");

    World().Step(50.0f);

    // There are 20 names for thirteen items because an item can log several: the three dungeons
    // alone give seven, one for the central zone at index 0 and three for each of the two player
    // dungeons.
    const Names expected = {"Session::StateStep", "Controller::Step", "Projectile::CheckHit",
                            // A led squad starts its AI again each step it has ended.
                            "Character::Update", "Squad::Update", "Script:AISquad", "Dungeon::Step",
                            // Each player dungeon steps its spells and its scenario state.
                            "Dungeon::Step", "Spells::Step", "Scenario::Step", "Dungeon::Step",
                            "Spells::Step", "Scenario::Step", "Trap::Step", "Pet::Update",
                            "World::PostUpdate", "PathFinder::Update", "Session::RemoveZombieTraps",
                            "Sound::StopCategory", "Sound::StopCategory"};
    const Names names = m_host.Names();
    // At least 21 names are needed: index 18 is read and erased below, and 20 names must still
    // remain for the comparison.
    ASSERT_GE(names.size(), expected.size() + 1);
    // The mega cut scene starts last: its texts go, then its sounds stop.
    EXPECT_EQ(names[18], "Gui::ClearInGameTexts");
    Names withoutTexts = names;
    withoutTexts.erase(withoutTexts.begin() + 18);
    // Just the first 20 names are compared, so whatever the starting cut scene logs after its two
    // sound stops does not matter here.
    EXPECT_EQ(Names(withoutTexts.begin(), withoutTexts.begin() + static_cast<long>(expected.size())),
              expected);
    // Step takes milliseconds while the game time counts seconds: 50 gives 0.05.
    EXPECT_FLOAT_EQ(World().GetGameTime(), 0.05f);
    EXPECT_FALSE(World().IsMegaCutScenePending());
}

TEST_F(SessionStepTest, UpdateRunsItsTenItemsInOrder)
{
    InitWorld();
    Populate();
    const float frame = 16.0f;

    World().Update(&frame);

    // Ten items give twelve names, because Dungeon::Update is logged once for each of the three
    // dungeons.
    const Names expected = {"Session::StateUpdate",
                            "Controller::Update",
                            "Dungeon::Update",
                            "Dungeon::Update",
                            "Dungeon::Update",
                            "Squad::UpdatePet",
                            "Character::UpdateMovement",
                            "Trap::UpdateAnimation",
                            "Projectile::Update",
                            "Pet::UpdateAnimation",
                            "Pet::Move",
                            "World::Update"};
    // Unlike in the step test, the whole log is compared, so one extra entry from a frame fails
    // the test.
    EXPECT_EQ(m_host.Names(), expected);
    // The log prints values with %g, so 16.0f appears as "16". With no cut scene playing, all the
    // items must receive the frame time unchanged.
    for (const std::string& entry : m_host.m_log)
        EXPECT_NE(entry.find("(16)"), std::string::npos) << entry;
}

TEST_F(SessionStepTest, UpdateChangesNothingTheSumsRead)
{
    InitWorld();
    Populate();
    World().Step(50.0f);
    // This is a copy, not a reference: the host's sums go on living in m_sums, and comparing that
    // object with itself would prove nothing.
    const NetSyncCrcs afterStep = m_host.m_sums;
    const CActorCharacter* character = World().GetCharacters()[1];
    const Common::FixedVector3 position = character->GetPosition();
    const float frame = 16.0f;
    // Five frames of 16 ms make 80 ms, more than a 50 ms step, yet without a call to Step neither
    // the sums nor the character's position may change.
    for (int i = 0; i < 5; ++i)
        World().Update(&frame);
    EXPECT_EQ(m_host.m_sums, afterStep);
    EXPECT_EQ(character->GetPosition(), position);
    EXPECT_EQ(character->GetRenderLink().GetPosition(), position);
}

TEST_F(SessionStepTest, EmptySquadIsDeletedBeforeTheDungeonsStep)
{
    InitWorld();
    // The empty squad is created ahead of the led one, so the test also shows that deleting it
    // does not make the pass lose the squad that stays.
    CActorSquad* empty = World().CreateSquad(1, 0);
    CActorSquad* led = World().CreateSquad(1, 0);
    ASSERT_TRUE(empty && led);
    CActorCharacter* leader = World().SpawnCharacter(1, 0, "Imp.character", 1, 0, 0);
    ASSERT_NE(leader, nullptr);
    ASSERT_EQ(led->AddMember(*leader), CActorSquad::kJoinedAsLeader);
    // Slot and id are read before the step, because the step deletes the squad and the pointer
    // must not be used afterwards.
    const int32_t emptySlot = empty->GetSquadId();
    const float emptyId = empty->GetGenericId();
    m_host.m_log.clear();

    World().Step(50.0f);

    const Names names = m_host.Names();
    const auto deleted = std::find(names.begin(), names.end(), "Session::DeleteSquad");
    const auto dungeons = std::find(names.begin(), names.end(), "Dungeon::Step");
    ASSERT_NE(deleted, names.end());
    EXPECT_LT(deleted, dungeons);
    // The id is a float that the log prints with %g; converting it to int gives the same text for
    // a whole number. Comparing the full list also proves that no second squad was deleted.
    EXPECT_EQ(EntriesOf("Session::DeleteSquad"),
              Names{"Session::DeleteSquad(" + std::to_string(int(emptyId)) + ")"});
    EXPECT_EQ(EntriesOf("Squad::Update").size(), 1u);
    EXPECT_EQ(World().GetSquad(emptySlot), nullptr);
    EXPECT_EQ(World().GetSquad(led->GetSquadId()), led);
}

TEST_F(SessionStepTest, RemovedProjectileSlotTakesTheLastSteppedInTheSamePass)
{
    InitWorld();
    // Target ids name them: 1 arrives in the first step of 100 ms (0.1 s of flight from where
    // it aims), 2 and 3 fly on for 10.1 s.
    ASSERT_NE(World().AddTrapProjectile(1, 0, 100, 0, nullptr, false, 0.0f, {}), nullptr);
    ASSERT_NE(World().AddTrapProjectile(2, 0, 100, 0, nullptr, false, 0.0f, kFarAway), nullptr);
    ASSERT_NE(World().AddTrapProjectile(3, 0, 100, 0, nullptr, false, 0.0f, kFarAway), nullptr);

    World().Step(100.0f);

    // Projectile 1 sits at index 0 and is removed, so the last one, 3, moves into index 0. The
    // pass must visit that index again before going on to 2 at index 1, or 3 would miss this step.
    EXPECT_EQ(EntriesOf("Projectile::CheckHit"),
              (Names{"Projectile::CheckHit(1)", "Projectile::CheckHit(3)", "Projectile::CheckHit(2)"}));
    ASSERT_EQ(World().GetProjectiles().Count(), 2);
    EXPECT_EQ(World().GetProjectiles()[0]->GetTargetCharacter(), 3);
    EXPECT_EQ(World().GetProjectiles()[1]->GetTargetCharacter(), 2);
    // Projectile 3 must lose exactly one step of 0.1 s: skipped it would still have 10.1 s,
    // stepped twice about 9.9 s. The exact comparison works because the expected value is computed
    // with the same float subtraction.
    EXPECT_EQ(World().GetProjectiles()[0]->GetRemainingTime(), 10.1f - 0.1f);
}

TEST_F(SessionStepTest, ActiveCutSceneZoneGivesEveryFrameConsumerZeroAlsoInTheFrameItEnds)
{
    InitWorld();
    Populate();
    const int32_t index = World().StartCutSceneZone("Crypt.dungeon", "CryptScene");
    // The central zone and the two player dungeons hold indices 0 to 2, so the new zone is
    // appended at 3.
    ASSERT_EQ(index, 3);
    CActorCutSceneZone* zone = World().GetActiveCutSceneZone();
    ASSERT_NE(zone, nullptr);
    const float frame = 16.0f;
    // Controller::Update is left out on purpose: it keeps the real frame time during a scene,
    // which the helper checks separately.
    const Names consumers = {"Dungeon::Update",
                             "Squad::UpdatePet",
                             "Character::UpdateMovement",
                             "Trap::UpdateAnimation",
                             "Projectile::Update",
                             "Pet::UpdateAnimation",
                             "Pet::Move",
                             "World::Update"};
    auto expectZeroFrame = [&](const char* when)
    {
        SCOPED_TRACE(when);
        m_host.m_log.clear();
        World().Update(&frame);
        for (const std::string& name : consumers)
        {
            const std::vector<std::string> entries = EntriesOf(name);
            // Without this check a consumer that logged nothing would pass, since the loop below
            // would have no entries to compare.
            ASSERT_FALSE(entries.empty()) << name;
            for (const std::string& entry : entries)
                EXPECT_EQ(entry, name + "(0)");
        }
        EXPECT_EQ(EntriesOf("Controller::Update"), Names{"Controller::Update(16)"});
    };

    expectZeroFrame("while the scene plays");
    // Ending the scene does not take the zone out of the list. It stays there, and frames keep
    // getting zero, until the next Step removes it, so the pointer is not used after that step.
    zone->EndCutScene();
    expectZeroFrame("the frame in which it ends");
    expectZeroFrame("a further frame before the next step");
    EXPECT_EQ(World().GetDungeons().Count(), 4);

    World().Step(50.0f);
    EXPECT_EQ(World().GetDungeons().Count(), 3);
    EXPECT_EQ(World().GetActiveCutSceneZone(), nullptr);
    // The last volume change sets group 0 to full volume, so the sound is back once the zone has
    // gone.
    EXPECT_EQ(m_host.m_kVolumes.back(), (std::pair<int, float>{0, 1.0f}));
    EXPECT_FALSE(m_asserts.Contains("CutScene Dungeon Id error"));
    m_host.m_log.clear();
    World().Update(&frame);
    EXPECT_EQ(EntriesOf("World::Update"), Names{"World::Update(16)"});
}

TEST_F(SessionStepTest, StartPlayOfANewGameStartsEveryDungeonAndTheWorldMap)
{
    InitWorld();
    // The scripts must exist before StartPlay: a host without a script host merely logs the calls,
    // and Recorded would have nothing to show.
    DungeonTest::CDungeonScripts scripts(m_folder.DataPath(""), &m_host);
    World().StartPlay();
    // Names filters by prefix, so the short "Dungeon::StartProp" finds the full name, expected
    // once for each of the three dungeons.
    EXPECT_EQ(m_host.Names("Dungeon::StartProp"), Names(3, "Dungeon::StartPropSounds"));
    Names starts;
    // The bracket in "::Start(" keeps out Dungeon::StartPropSounds, which would otherwise be mixed
    // in with the starts.
    for (const std::string& entry : m_host.m_log)
        if (entry.find("::Start(") != std::string::npos || entry.find("DungeonStarted(") != std::string::npos)
            starts.push_back(entry);
    // The host hears of a dungeon directly after that dungeon's own start and before the next one
    // starts; the values are the dungeon indices.
    EXPECT_EQ(starts,
              (Names{"CentralZone::Start(0)", "Host::DungeonStarted(0)", "PlayerDungeon::Start(1)",
                     "Host::DungeonStarted(1)", "PlayerDungeon::Start(2)", "Host::DungeonStarted(2)"}));
    EXPECT_EQ(scripts.Recorded(), "StartScenario 0; StartDungeon 1; StartDungeon 2");
    EXPECT_EQ(m_host.Names("WorldMap::"), Names{"WorldMap::GeneratePoints"});
    EXPECT_GT(World().GetWorldMap()->GetPointCount(), 0);
    EXPECT_NE(dynamic_cast<CStateControllerIdle*>(World().GetController()->GetCurrentState()), nullptr);
    ASSERT_FALSE(m_host.m_kNotices.empty());
    EXPECT_EQ(m_host.m_kNotices.back().m_iNotice, NoticePlayStarted);
    EXPECT_EQ(m_host.m_kNotices.back().m_iValue, 0);
    EXPECT_EQ(m_host.m_kNotices.back().m_iId, 0);
}

TEST_F(SessionStepTest, StartPlayOfARestoredWorldStartsNoDungeon)
{
    // Both flags and the save reader must be set before Init, which already reads the save.
    m_host.m_bLoadingSave = true;
    m_host.m_bReplay = true;
    // The restored world holds a zone whose start script must not run again.
    m_host.m_fnReadSave = [](CActorSession& session)
    { session.StartCutSceneZone("Crypt.dungeon", "CryptScene"); };
    World().Init(Scenario(), 1, false);
    EXPECT_TRUE(World().IsLoaded());
    EXPECT_EQ(m_host.Names("Save::"), Names{"Save::Read"});
    // The scenario's script is in the restored script state: it is not run again.
    EXPECT_EQ(m_host.m_kScriptFiles, Names{});
    // Script calls are kept in both m_log and m_kScripts, so both are cleared. The notices are
    // not, so the single notice expected below also shows that Init delivered none.
    m_host.m_log.clear();
    m_host.m_kScripts.clear();

    World().StartPlay();

    EXPECT_TRUE(m_host.m_kScripts.empty());
    EXPECT_TRUE(m_host.Names("WorldMap::").empty());
    const Names names = m_host.Names();
    // std::count compares whole names, so Dungeon::StartPropSounds does not count as
    // Dungeon::Start, as it would with the prefix filter of Names.
    EXPECT_EQ(std::count(names.begin(), names.end(), "Dungeon::Start"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "PlayerDungeon::Start"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "CutSceneZone::Start"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "Dungeon::StartPropSounds"), 1);
    EXPECT_NE(dynamic_cast<CStateControllerReplay*>(World().GetController()->GetCurrentState()), nullptr);
    ASSERT_EQ(m_host.m_kNotices.size(), 1u);
    EXPECT_EQ(m_host.m_kNotices[0].m_iNotice, NoticePlayStarted);
}

// Two worlds in one process from the same seed and the same orders add the same sums; another
// seed walks the units elsewhere.
TEST(SessionPeersTest, TwoWorldsFromOneSeedStepToEqualSums)
{
    // The host is declared before the session because the session is built on it; members are
    // destroyed in reverse order, so the host also outlives the session.
    struct SPeer
    {
        explicit SPeer(uint32_t seed) : host(seed), session(host) {}
        SessionTest::CTestHost host;
        CActorSession session;
    };
    SheetTest::CWorkFolder folder;
    LanguageContext language;
    DataSheetManager manager;
    // The databases have to be in the folder before the manager is initialised. All three worlds
    // then share this one manager and scenario.
    SheetTest::WriteSampleDatabases(folder);
    manager.Init(&language);
    const auto* scenario = GetSheet<CDataSheet_Scenario>(&manager, "SmallDungeon.scenario");

    auto run = [&](SPeer& peer, int localMember)
    {
        peer.host.m_pSheets = &manager;
        peer.host.m_iLocalMember = localMember;
        peer.session.Init(scenario, 1, false);
        // The twenty units alternate between 1 and 2 in both arguments: i = 0 gives 1, i = 1 gives
        // 2, so ten fall to each.
        for (int i = 0; i < 20; ++i)
            peer.session.SpawnCharacter(static_cast<int8_t>(1 + i % 2), i, "Imp.character",
                                        static_cast<int8_t>(1 + i % 2), 0, 0);
        peer.session.StartPlay();
        for (int step = 0; step < 30; ++step)
        {
            peer.session.Step(50.0f);
            // Frame times differ between the peers while the steps stay the same: member 11 gets
            // 10, 21 and 32 ms in turn, member 22 gets 10, 32 and 54 ms. Equal sums therefore also
            // show that frames do not leak into the simulation.
            const float frame = 10.0f + static_cast<float>(step % 3) * localMember;
            peer.session.Update(&frame);
        }
    };
    // The first two share a seed but differ in local member; the third shares member 11 with the
    // first and differs in seed alone, so a different position sum can come from nothing else.
    SPeer host(77), client(77), other(78);
    run(host, 11);
    run(client, 22);
    run(other, 11);
    EXPECT_EQ(host.host.m_sums, client.host.m_sums);
    EXPECT_NE(host.host.m_sums.m_aiValues[NetSyncCrcs::SYNC_CHARACTER_POSITION],
              other.host.m_sums.m_aiValues[NetSyncCrcs::SYNC_CHARACTER_POSITION]);
    // A sum that was never added to would be zero in both worlds and compare equal; this shows
    // that the dungeon sum was really fed.
    EXPECT_NE(host.host.m_sums.m_aiValues[NetSyncCrcs::SYNC_DUNGEON], 0);
    // The local member picks the player slot: 11 is in slot 0 and plays dungeon 1, 22 is in slot 1
    // and plays dungeon 2. The equal sums thus hold for two different points of view.
    EXPECT_EQ(host.session.GetLocalDungeonIndex(), 1);
    EXPECT_EQ(client.session.GetLocalDungeonIndex(), 2);
}
} // namespace

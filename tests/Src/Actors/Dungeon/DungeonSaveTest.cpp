// The saved dungeon: a world of the sample scenario whose dungeons hold rooms, props, every
// character list, traps and their adjustment, dug cells and running start scripts, saved into
// a slot, read into a fresh world on a fresh script host and saved again byte for byte, both
// stepping on alike; and damaged dungeon bodies that are refused with nothing of them kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Common/Stream/IOSTreamExistingMemory.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Dungeon/ActorCentralZone.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Dungeon/DungeonFixture.h"
#include "Src/Actors/Dungeon/DungeonProps.h"
#include "Src/Actors/Dungeon/DungeonScenario.h"
#include "Src/Actors/Dungeon/DungeonScripts.h"
#include "Src/Actors/Dungeon/FowPoint.h"
#include "Src/Actors/Dungeon/Quest.h"
#include "Src/Actors/Dungeon/QuestObjective.h"
#include "Src/Actors/Room/ActorRoom.h"
#include "Src/Actors/Trap/ActorTrap.h"
#include "Src/Database/Sheets/DataSheet_Trap.h"
#include "Src/Game/CampaignInfo.h"
#include "Src/Gfx/Ground.h"
#include "Src/Gfx/Light.h"
#include "Src/Gfx/TexturedGround.h"
#include "Src/Level/Level.h"
#include "Src/Level/LevelNodeLightPoint.h"
#include "Src/Lua/LuaCoroutine.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Net/NetSyncCrcs.h"
#include "Src/SaveManager/SaveManager.h"
#include "Src/SaveManager/SlotFiles.h"
#include "Src/Session/SessionTestHost.h"
#include "Src/Session/WorldBytes.h"
#include "Support/TestRoom.h"

using namespace Gnar;

namespace
{
using Bytes = std::string;

using SaveTest::ReadBytes;

// Where two byte strings first differ: npos when they are the same.
size_t FirstDifference(const Bytes& a, const Bytes& b)
{
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i)
        if (a[i] != b[i])
            return i;
    // When one string is the start of the other, they differ at the end of the shorter: "ab" and
    // "abc" give 2.
    return a.size() == b.size() ? Bytes::npos : common;
}

// One world with its own host, level and script host; the script host is the program's while
// the world lives, and goes after it.
struct SWorld
{
    // The members are built in the order of their declaration, so the script host stands before
    // the test host is given its Lua manager. The seed goes to the host's random numbers.
    SWorld(const std::string& dataFolder, DataSheetManager& sheets, uint32_t seed)
        : scripts(std::make_unique<DungeonTest::CDungeonScripts>(dataFolder)), host(seed)
    {
        host.SetScripts(&scripts->Lua());
        host.m_pSheets = &sheets;
        host.m_pLevel = &level;
        // The level has to be current before the session is made and stay so while the session
        // lives; the destructor takes it back.
        CLevel::SetCurrent(&level);
        world = std::make_unique<CActorSession>(host);
    }
    ~SWorld()
    {
        // The world goes first, because its coroutines run on the script host's threads. Freed the
        // other way round, they would outlive the host they belong to.
        world.reset();
        scripts.reset();
        // The level is a member and goes right after this body, so the current level must not keep
        // pointing to it.
        CLevel::SetCurrent(nullptr);
    }
    std::unique_ptr<DungeonTest::CDungeonScripts> scripts;
    SessionTest::CTestHost host;
    CLevel level;
    std::unique_ptr<CActorSession> world;
};

// Binds a save manager to a world held in m_pSaved. The manager reaches the session, the scripts
// and the scenario through callbacks, so a test changes the world it saves or loads by replacing
// m_pSaved.
class DungeonSaveTest : public SessionTest::CSessionTest
{
protected:
    DungeonSaveTest()
    {
        DungeonTest::CopySampleLevels(m_folder);
        std::filesystem::create_directories(m_saveFolder);
        // Set before the slot names are built from this campaign, and left alone after that, so
        // the names in m_kNames stay those of the slot the manager writes.
        m_kCampaign.m_iCreationTime = 7;
        m_saves.SetSaveFolder(m_saveFolder.string());
        m_saves.SetUserIdSource([] { return int64_t(2002); });
        m_kNames = CSaveManager::BuildSlotNames(m_saveFolder.string(), m_kCampaign);
        CSaveManager::SGameLinks& links = m_saves.GetGameLinks();
        links.m_fnCurrentCampaign = [this] { return &m_kCampaign; };
        // Looks up m_pSaved at each call and does not keep the world, so the link stays valid when
        // a test drops one world and makes the next.
        links.m_fnSession = [this] { return m_pSaved ? m_pSaved->world.get() : nullptr; };
        // With no script host alive the saving of scripts reports failure and does not touch a
        // null manager. The loading below does the same.
        links.m_fnSaveScripts = [](std::string& bytes)
        { return CLuaManager::GetInstance() && CLuaManager::GetInstance()->SaveToBytes(bytes); };
        links.m_fnLoadScripts = [](const std::string& bytes)
        {
            return CLuaManager::GetInstance() &&
                   CLuaManager::GetInstance()->Load(static_cast<int32_t>(bytes.size()), bytes.data());
        };
        links.m_fnFindScenario = [this](uint32_t) { return Scenario(); };
        // Stands in for the game's start of a saved game. The manager calls it during Load, Init
        // calls back through the host's read hook, and that hook hands the new world to
        // LoadSession.
        links.m_fnStartGame = [this](const SaveHeader&, const CDataSheet_Scenario&)
        {
            // The flag is up only while Init runs, so Init takes the saved world through the hook;
            // later calls on this host see an ordinary world again.
            m_pSaved->host.m_bLoadingSave = true;
            m_pSaved->host.m_fnReadSave = [this](CActorSession& world)
            { m_bRead = m_saves.LoadSession(world); };
            m_pSaved->world->Init(Scenario(), 1, false);
            m_pSaved->host.m_bLoadingSave = false;
            // Reports a started game even when the read was refused. The outcome of the read is
            // kept in m_bRead, which is what the tests look at.
            return true;
        };
    }

    std::unique_ptr<SWorld> MakeWorld(uint32_t seed)
    {
        return std::make_unique<SWorld>(m_folder.DataPath(""), m_manager, seed);
    }

    // The sample world with something of everything a dungeon keeps, played a few steps.
    void Populate(CActorSession& world)
    {
        // An ASSERT in here leaves only this function, so each caller has to check HasFailure
        // afterwards before it goes on.
        ASSERT_TRUE(world.Init(Scenario(), 1, false));
        world.StartPlay();
        CActorPlayerDungeon& west = *world.GetPlayerDungeon(1);
        CActorDungeon& east = *world.GetDungeon(2);
        CActorCentralZone& central = *world.GetCentralZone();
        CNavMap& grid = *west.GetGrid();
        // The scenario layer: a removed and two kept fog-of-war points, and quests with lines.
        central.RemoveFowPoint(
            central.AddFowPoint(Common::FixedVector3::FromVector3({1.0f, 2.0f, 0.0f}), 5, 1));
        // The removed point used id 1, so the two kept ones get 2 and 3 and the next id is 4. The
        // test after the load checks that ids are not handed out again.
        central.AddFowPoint(Common::FixedVector3::FromVector3({100.0f, 200.0f, 0.0f}), 1 << 30, 1);
        central.AddFowPoint(Common::FixedVector3::FromVector3({300.0f, 200.0f, 0.0f}), 1 << 29, 2);
        CDungeonScenario& scenario = *west.GetScenario();
        const int32_t main = scenario.StartQuest(QuestMain, "QUEST_MAIN", "MainQuest");
        scenario.AddQuestObjective(main, "OBJECTIVE", "DETAILS", "OnObjective");
        scenario.AddQuestObjective(main, "SECOND", "", "");
        // Objectives are numbered from 1, so 2 is the one called SECOND. The load test looks up
        // its counter by the same number.
        scenario.SetObjectiveCounter(main, 2, "1/4");
        scenario.StartQuest(QuestSecondary, "QUEST_SIDE", "");
        // Makes a room of the given type at a cell and lets the dungeon choose its id through
        // kNewRoomId. The cell is turned into a position on the grid of the dungeon that gets the
        // room.
        auto room = [&](CActorDungeon& dungeon, int32_t type, int32_t x, int32_t y)
        {
            CActorRoom* made = TestSupport::MakeTestRoomAt(world, dungeon.GetIndex(), "kitchen.room", type,
                                                           dungeon.GetGrid()->CellToPosition(x, y));
            dungeon.AddRoom(made, CActorDungeon::kNewRoomId);
            return made;
        };
        auto built = [&](const char* sheet, int32_t x, int32_t y)
        {
            CActorRoom* made = TestSupport::MakeBuiltRoom(world, 1, sheet, x, y);
            west.AddRoom(made, CActorDungeon::kNewRoomId);
            return made;
        };
        // West's kitchen works: active, busy, a worker, a destroyed prop, its lights fading.
        CActorRoom* kitchen = built("kitchen.room", 3, 3);
        kitchen->Activate();
        kitchen->SetBusy(true);
        // The number matters beyond this function: Damaged finds this kitchen among the rooms of
        // its prefab by worker 77, stored as the bytes 4D 00.
        kitchen->SetWorker(77);
        kitchen->SetDestroyed(1, true);
        // Takes a quarter off the full light, so the level expected after the load is 0.75.
        kitchen->FadeLights(-0.25f, 2.0f);
        kitchen->SetGaugeValue(0.5f);
        // One user in the second of two places. Damaged expects exactly this count and capacity in
        // the bytes, so another user here would break it.
        kitchen->AddUserAt(1, 78);
        // West's training room is out: users, a prisoner, under repair, wanting a worker, dark.
        CActorRoom* training = built("training_room.room", 14, 12);
        // The return value is the place taken. Places 0 and 5 leave a gap between them, which
        // shows after the load that users keep their places and are not moved together.
        ASSERT_EQ(training->AddUserAt(0, 80), 0);
        ASSERT_EQ(training->AddUserAt(5, 81), 5);
        ASSERT_EQ(training->AddPrisoner(82), 0);
        ASSERT_EQ(training->AddPrisoner(83), 1);
        training->SetUnderRepair(true);
        training->SetWorkerWanted(true);
        training->SetInteractionEnabled(false);
        training->SetDestroyed(0, true);
        training->FadeLights(-1.0f, 0.05f);
        // West's third room, after the kitchen and the training room. Damaged checks the stored
        // count of three, so a further room in west needs a change there as well.
        room(west, CActorRoom::kTypeGateway, 5, 3)->SetActive(false);
        room(central, CActorRoom::kTypeGateway, 4, 4);
        room(east, 6, 2, 2);
        ASSERT_NE(west.CreateProp("HeroLadder", 40, 90), nullptr);
        ASSERT_NE(east.CreateProp("Crate", 41, 0), nullptr);
        // Teams alternate 1, 2, 1, 2, so west gets two of the four imps, the number of workers
        // expected after the load.
        for (int i = 0; i < 4; ++i)
            ASSERT_NE(world.SpawnCharacter(static_cast<int8_t>(1 + i % 2), 20 + i, "Imp.character",
                                           static_cast<int8_t>(1 + i % 2), 0, 0),
                      nullptr);
        // No unit is made of a sheet that does not exist.
        ASSERT_EQ(world.SpawnCharacter(1, 25, "NoSuch.character", 1, 0, 0), nullptr);
        // The refused spawn must leave no id behind in west's lists, or the save would name a
        // character that the world does not hold.
        ASSERT_EQ(west.GetKindIds(0).Count(), 0);
        world.CreateTrap(1, 1, "waypoint", 0, 90);
        west.AlterTrapCount(-2);
        west.SetAggressivenessStopped(true);
        // Dug cells: the ground makes them floor and Navigable.
        Common::TArray<int32_t> dig;
        Common::TArray<int32_t> changed;
        // Digs the four cells from x 8 to 11 in row 8. The load test picks (9, 8) from among them.
        for (int32_t x = 8; x < 12; ++x)
            dig.Add(grid.GetCellIndex(*grid.GetCellAt(x, 8)));
        const Gfx::CGround::SBuildRecord record{300.0f, 600.0f, west.GetGround(), &grid};
        west.GetGround()->UpdateRegion(record, changed, dig, 1, 0, 0);
        // Proves that the digging had an effect; with nothing changed, the test of the dug cell
        // after the load could not tell a saved grid from a new one.
        ASSERT_GT(changed.Count(), 0);
        // Started before the steps, so the coroutine is in the middle of its run when the world is
        // saved and has to be taken up again by the load.
        west.StartScriptCoroutine("DungeonWatch");
        for (int i = 0; i < 3; ++i)
            world.Step(50.0f);
    }

    // Uses m_folder of the base class, which is complete by then. As a member initialiser it also
    // runs before the constructor's body, which creates this folder.
    const std::filesystem::path m_saveFolder =
        std::filesystem::path(m_folder.DataPath("")).parent_path().parent_path() / "User" / "Save";
    CCampaignInfo m_kCampaign;
    CSaveManager m_saves;
    CSaveManager::SlotNames m_kNames;
    std::unique_ptr<SWorld> m_pSaved;
    // Set by the read hook with the result of LoadSession. A test that loads several times resets
    // it before each load, so an old success cannot count for a new one.
    bool m_bRead = false;
};

// The first world is saved and then played on for 20 steps, with the sums of each step kept. A
// second world is read from the slot, compared by its fields, saved again, and then has to give
// the same sums.
TEST_F(DungeonSaveTest, AFullWorldSavesReadsIntoAFreshWorldAndSavesAgainByteForByte)
{
    constexpr int kSteps = 20;
    m_pSaved = MakeWorld(61);
    Populate(*m_pSaved->world);
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(m_saves.Save());
    const Bytes first = ReadBytes(m_kNames.m_sWorld);
    ASSERT_FALSE(first.empty());
    // The saved world plays on first; its script host goes with it.
    std::vector<NetSyncCrcs> sums;
    // Both worlds get seed 31 at the point where they play on, so they draw the same numbers from
    // here whatever their hosts drew before.
    m_pSaved->host.m_random.Seed(31);
    for (int i = 0; i < kSteps; ++i)
    {
        // Cleared before each step, so an entry holds the sums of one step and a difference can be
        // tied to the step where it starts.
        m_pSaved->host.m_sums.Clear();
        m_pSaved->world->Step(50.0f);
        sums.push_back(m_pSaved->host.m_sums);
    }
    // Copied now, because the record of the scripts goes with the script host on the next line.
    const std::string playedOn = m_pSaved->scripts->Recorded();
    // The old world must be gone before the next is made. A plain assignment would build the new
    // one first, and the old one's destructor would then clear the current level that the new one
    // had just set.
    m_pSaved.reset();

    // Another seed than the first world's 61, so values that agree must come from the save and not
    // from equal random numbers.
    m_pSaved = MakeWorld(5);
    // Load runs through the start link set up in the constructor, and m_bRead then tells whether
    // the session itself was accepted.
    ASSERT_TRUE(m_saves.Load());
    ASSERT_TRUE(m_bRead);
    CActorSession& read = *m_pSaved->world;
    const CActorPlayerDungeon& west = *read.GetPlayerDungeon(1);
    EXPECT_EQ(west.GetTrapCountAdjustment(), -2);
    EXPECT_EQ(west.GetTrapIds().Count(), 1);
    EXPECT_TRUE(west.IsAggressivenessStopped());
    EXPECT_EQ(west.GetKindIds(ECharacterType::Worker).Count(), 2);
    EXPECT_EQ(west.GetRoomCount(), 3);
    const CActorRoom* kitchen = nullptr;
    const CActorRoom* training = nullptr;
    // The rooms are found by type, since their ids were given out by the dungeon and are not known
    // here. West has one kitchen and one training room, so the search is unambiguous.
    for (const auto& entry : west.GetRooms())
    {
        if (entry.value->GetRoomType() == RoomKitchen)
            kitchen = entry.value;
        if (entry.value->GetRoomType() == RoomTraining)
            training = entry.value;
    }
    ASSERT_NE(kitchen, nullptr);
    ASSERT_NE(training, nullptr);
    EXPECT_TRUE(kitchen->IsActive());
    EXPECT_TRUE(kitchen->IsBusy());
    EXPECT_EQ(kitchen->GetWorker(), 77);
    EXPECT_EQ(kitchen->GetDestroyedFlags()[1], 1);
    EXPECT_FLOAT_EQ(kitchen->GetLightLevel(), 0.75f);
    EXPECT_FLOAT_EQ(kitchen->GetGaugeValue(), 0.5f);
    ASSERT_NE(kitchen->GetLevelNode(), nullptr) << "placed again from its prefab";
    ASSERT_EQ(kitchen->GetLights().Count(), 1);
    EXPECT_FLOAT_EQ(kitchen->GetLights().GetAt(0)->GetIntensity(), 0.75f) << "the lights at the saved level";
    ASSERT_NE(kitchen->GetLights().GetAt(0)->GetLight(), nullptr);
    const Common::Vector4* drawn =
        kitchen->GetLights().GetAt(0)->GetLight()->FindMaterialVec4("PLIGHT_COLOR");
    ASSERT_NE(drawn, nullptr) << "the light draws with the saved level";
    EXPECT_FLOAT_EQ(drawn->w, 0.75f);
    EXPECT_EQ(kitchen->GetCoroutine()->GetName(), std::string("KitchenRoom"));
    EXPECT_EQ(kitchen->GetUser(1), 78);
    EXPECT_EQ(kitchen->GetUserCount(), 1);
    EXPECT_FALSE(training->IsActive());
    EXPECT_EQ(training->GetUserCount(), 2);
    EXPECT_EQ(training->GetUser(5), 81);
    EXPECT_EQ(training->GetPrisonerCount(), 2);
    EXPECT_EQ(training->GetPrisoner(1), 83);
    EXPECT_TRUE(training->IsUnderRepair());
    EXPECT_TRUE(training->IsWorkerWanted());
    EXPECT_FALSE(training->IsInteractionEnabled());
    EXPECT_EQ(training->GetDestroyedFlags()[0], 1);
    EXPECT_TRUE(training->HasUserSpace()) << "user place 1 is free beside prisoner place 1";
    ASSERT_EQ(training->GetLights().Count(), 1);
    EXPECT_FLOAT_EQ(training->GetLights().GetAt(0)->GetIntensity(), 0.0f) << "dark as it was saved";
    EXPECT_EQ(west.GetProps().Count(), 1);
    // The ladder was made with 90, yet its angle reads 180: the prop adds 90 to what it is given.
    // The saved angle must not get that addition a second time.
    EXPECT_EQ(west.GetProps()[0]->GetAngle(), 90 + 90);
    EXPECT_EQ(read.GetCentralZone()->GetGatewayRooms().Count(), 3)
        << "the level's two, then the one made here";
    const CActorCentralZone& central = *read.GetCentralZone();
    ASSERT_EQ(central.GetFowPoints().Count(), 2);
    EXPECT_EQ(central.GetFowPoints()[0].key, 2);
    EXPECT_EQ(central.GetFowPoints()[1].value->GetTeam(), 2);
    EXPECT_EQ(central.GetNextFowPointId(), 4);
    const CDungeonScenario& scenario = *west.GetScenario();
    ASSERT_NE(scenario.GetMainQuest(), nullptr);
    EXPECT_EQ(scenario.GetMainQuest()->GetObjectives().Count(), 2);
    EXPECT_STREQ(scenario.GetMainQuest()->FindObjective(2)->GetCounter(), "1/4");
    EXPECT_EQ(scenario.GetSubQuests().Count(), 1);
    // The main quest took id 1 and the side quest id 2, so the next is 3.
    EXPECT_EQ(scenario.GetNextQuestId(), 3);
    EXPECT_NE(west.GetGateway(), 0);
    ASSERT_NE(west.GetRootCoroutine(), nullptr);
    EXPECT_EQ(west.GetRootCoroutine()->GetChildren().Count(), 1) << "the watch goes on";
    ASSERT_NE(west.GetGround(), nullptr);
    EXPECT_TRUE(west.GetGround()->IsTextured()) << "the ground of its kind";
    EXPECT_TRUE(west.GetGrid()->GetCellAt(9, 8)->IsNavigable()) << "a dug cell";

    m_saves.GetGameLinks().m_fnSession = [this] { return m_pSaved->world.get(); };
    // Saved before the read world takes a step, since the first save was made at this same moment;
    // even one step would change the bytes.
    ASSERT_TRUE(m_saves.Save());
    const Bytes second = ReadBytes(m_kNames.m_sWorld);
    EXPECT_EQ(FirstDifference(second, first), Bytes::npos)
        << "the read world saves the same bytes; sizes " << second.size() << " and " << first.size();

    m_pSaved->scripts->ClearRecorded();
    m_pSaved->host.m_random.Seed(31);
    for (int i = 0; i < kSteps; ++i)
    {
        m_pSaved->host.m_sums.Clear();
        read.Step(50.0f);
        // Stops at the first step that differs. Later steps build on it and would only repeat the
        // same failure.
        ASSERT_EQ(m_pSaved->host.m_sums, sums[static_cast<size_t>(i)]) << "step " << i;
    }
    EXPECT_NE(playedOn.find("DungeonWatch 1 2"), std::string::npos) << playedOn;
}

// Damaged bodies of the saved sample world, read as a load reads them.
class DungeonSaveRefusalTest : public DungeonSaveTest
{
protected:
    // One damaged copy of the world: a name for the trace, the bytes to read, and the text the log
    // must contain when they are refused.
    struct SDamage
    {
        std::string what;
        Bytes bytes;
        std::string reason;
    };

    // The world read from bytes into a fresh world; whether it was read.
    bool ReadInto(const Bytes& bytes, CActorSession& world, SessionTest::CTestHost& host)
    {
        // Stays false when Init does not reach the read hook, so a read that did not take place
        // counts as refused.
        bool read = false;
        host.m_bLoadingSave = true;
        // The hook refers to locals of this function, so it may be called only while Init runs
        // below and not after the return.
        host.m_fnReadSave = [&](CActorSession& session)
        {
            ZorRenderer::IOSTreamExistingMemory in(const_cast<char*>(bytes.data()),
                                                   static_cast<uint32_t>(bytes.size()), false, true);
            // The same routine serves both directions: given an input stream, it reads the session
            // from it.
            read = CSaveManager::SaveSession(session, &in);
        };
        world.Init(Scenario(), 1, false);
        return read;
    }

    // The saved world's bytes damaged each way a read must refuse, with the reason it logs.
    static std::vector<SDamage> Damaged(const Bytes& saved)
    {
        // West's record: its class id and index 1, then team, colour, the ground's kind.
        const std::string west("\x5B\x0B\x9F\x58\x01", 5);
        const size_t record = saved.find(west);
        EXPECT_NE(record, Bytes::npos);
        const std::string file = "levels/dungeon_west.xml";
        const size_t name = saved.find(file);
        EXPECT_NE(name, Bytes::npos);
        // An EXPECT does not stop, and an ASSERT cannot be used in a function that returns a
        // value. The empty list keeps the offsets from being used, and the caller stops at
        // HasFailure.
        if (record == Bytes::npos || name == Bytes::npos)
            return {};
        // Skips four bytes of class id, one of index, one of team and twelve of colour, which
        // leads to byte 18 of the record.
        const size_t kind = record + 4 + 1 + 1 + 12;
        // West kitchen's record: its script name "Kitchen" in 32 bytes, then its second name; of
        // the rooms made of the kitchen prefab it is the one whose worker is 77. After its names,
        // texts, node name and placement and lights: the worker, two destroyed flags, then its
        // user count and capacity (2 places).
        const std::string names = std::string("Kitchen") + std::string(25, '\0') + "room.kitchen";
        // The sizes of the fields before the worker, 644 bytes in all: two names, two texts, the
        // node name, the placement in 16 and 12, and the lights in two fours.
        constexpr size_t kWorker = 32 + 32 + 256 + 256 + 32 + 16 + 12 + 4 + 4;
        size_t kitchen = saved.find(names);
        // A match of the names alone could be another room of the same prefab. The search goes on
        // from the next byte until the two bytes of the worker match too.
        while (kitchen != Bytes::npos && saved.substr(kitchen + kWorker, 2) != std::string("\x4D\x00", 2))
            kitchen = saved.find(names, kitchen + 1);
        EXPECT_NE(kitchen, Bytes::npos);
        if (kitchen == Bytes::npos)
            return {};
        // Two bytes of worker and two destroyed flags lie between. The numbers are stored with the
        // low byte first, so 01 00 02 00 reads as count 1 and capacity 2.
        const size_t users = kitchen + kWorker + 2 + 2;
        EXPECT_EQ(saved.substr(users, 4), std::string("\x01\x00\x02\x00", 4)) << "one user of two places";
        // The room count follows the level file's field of 256 bytes. After its four bytes come
        // entries ten bytes apart, each starting with a room id of two bytes.
        const size_t rooms = name + 256;
        EXPECT_EQ(saved.substr(rooms, 4), std::string("\x03\x00\x00\x00", 4)) << "west holds three rooms";
        auto put = [](Bytes& bytes, size_t at, const std::string& text)
        {
            // Clears the whole field first, so no rest of the longer old name stays behind the new
            // one and the total length does not change. The text has to be shorter than 256 bytes
            // to keep its terminator.
            std::fill(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + 256),
                      '\0');
            bytes.replace(at, text.size(), text);
        };
        // Apart from the two cuts, the damages keep the length, so the fields behind them stay in
        // place and the read fails for the reason named. The cuts fall inside a field: 100 bytes
        // into the file name's 256, and 600 bytes into the kitchen, where its node name lies at
        // 576 to 607.
        const struct
        {
            const char* what;
            std::function<void(Bytes&)> damage;
            const char* reason;
        } cases[] = {
            {"a level file of no dungeon of the scenario",
             [&](Bytes& b) { put(b, name, "levels/crypt2.xml"); },
             "a dungeon's level file is no level of the scenario's dungeons"},
            {"a path out of the data folder", [&](Bytes& b) { put(b, name, "../x.xml"); },
             "a dungeon's level file is no level of the scenario's dungeons"},
            {"no terminator", [&](Bytes& b) { std::fill_n(b.begin() + static_cast<long>(name), 256, 'x'); },
             "a name does not end inside its field"},
            {"textured flag 2", [&](Bytes& b) { b[kind] = 2; }, "a dungeon's ground kind is out of range"},
            {"a room id twice", [&](Bytes& b) { b.replace(rooms + 4 + 10, 2, b.substr(rooms + 4, 2)); },
             "a dungeon's room ids are not in ascending order, or one is there twice"},
            {"a room id of no zone",
             [&](Bytes& b) { b.replace(rooms + 4 + 10, 2, std::string("\x30\x75", 2)); },
             "a dungeon's room id is no zone of its grid"},
            {"a cut stream", [&](Bytes& b) { b.resize(name + 100); }, "the stream ends"},
            {"a room of no sheet",
             [&](Bytes& b) { b.replace(kitchen - 4, 4, std::string("\xFF\xFF\xFF\x7F", 4)); },
             "a room's sheet id names no room sheet"},
            {"a room of no prefab",
             [&](Bytes& b) { b.replace(kitchen + 32 + 32 + 256 + 256, 12, "nowhere.room"); },
             "a room's node names no registered room prefab"},
            {"a room of other user places", [&](Bytes& b) { b[users + 2] = 3; },
             "a room's slot capacity is not its prefab's"},
            {"a room of more users than places", [&](Bytes& b) { b[users] = 3; },
             "a room holds more characters than its slots"},
            {"a cut room", [&](Bytes& b) { b.resize(kitchen + 600); }, "the stream ends"},
        };
        std::vector<SDamage> damaged;
        for (const auto& c : cases)
        {
            // Each case starts from the undamaged bytes, so damages do not add up and a refusal
            // belongs to one of them.
            Bytes bytes = saved;
            c.damage(bytes);
            damaged.push_back({c.what, std::move(bytes), c.reason});
        }
        return damaged;
    }
};

TEST_F(DungeonSaveRefusalTest, DamagedDungeonBodiesAreRefusedAndNothingOfThemIsKept)
{
    m_pSaved = MakeWorld(61);
    Populate(*m_pSaved->world);
    ASSERT_FALSE(HasFailure());
    const Bytes saved = SessionTest::SavedWorldBytes(*m_pSaved->world);
    // A trap id of no trap of the world.
    m_pSaved->world->GetDungeon(2)->AddTrapId(999);
    // Taken after the first bytes, so only this copy lists trap 999. Its layout is intact, and
    // what must refuse it is the comparison with the traps the world holds.
    const Bytes unknownTrap = SessionTest::SavedWorldBytes(*m_pSaved->world);
    // The reads run without a script host: no read coroutine may take the saved world's threads.
    m_pSaved.reset();
    const std::vector<SDamage> damaged = Damaged(saved);
    // Damaged returns an empty list when it cannot find its places, and the loop would then pass
    // without testing a thing.
    ASSERT_FALSE(HasFailure());
    for (const SDamage& c : damaged)
    {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so a reason logged by an earlier one cannot satisfy the check.
        m_log.Clear();
        SessionTest::CTestHost host(3);
        host.m_pSheets = &m_manager;
        CLevel level;
        host.m_pLevel = &level;
        CLevel::SetCurrent(&level);
        // Declared after the host and the level it uses, so it is destroyed before them.
        CActorSession world(host);
        EXPECT_FALSE(ReadInto(c.bytes, world, host));
        EXPECT_TRUE(m_log.Contains(c.reason));
        // A refused read has to undo what it had already built: some damages lie far into the
        // body, behind records that were read without complaint.
        EXPECT_EQ(world.GetDungeons().Count(), 0);
        EXPECT_EQ(world.GetCharacters().Count(), 0);
        EXPECT_EQ(world.GetTraps().Count(), 0);
        CLevel::SetCurrent(nullptr);
    }

    // The rooms read place their nodes from the level's prefabs.
    SessionTest::CTestHost host(3);
    host.m_pSheets = &m_manager;
    CLevel level;
    host.m_pLevel = &level;
    CLevel::SetCurrent(&level);
    CActorSession world(host);
    m_log.Clear();
    // Its own host and level again, as in the loop, so nothing of the refused cases can have a
    // part in this result.
    EXPECT_FALSE(ReadInto(unknownTrap, world, host));
    EXPECT_TRUE(m_log.Contains("a dungeon lists a trap the world does not hold"));
    EXPECT_EQ(world.GetDungeons().Count(), 0);
    CLevel::SetCurrent(nullptr);
}

// The same damage in the slot itself, under a header whose sum matches it, loaded as the game
// loads a slot: the load refuses the world, keeps nothing of it and leaves the slot's files
// as they were.
TEST_F(DungeonSaveRefusalTest, ADamagedDungeonInTheSlotIsRefusedAndTheSlotStaysAsItWas)
{
    m_pSaved = MakeWorld(61);
    Populate(*m_pSaved->world);
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(m_saves.Save());
    // The world has to go before the loop makes new ones, because each world brings its own script
    // host and sets the current level.
    m_pSaved.reset();
    const Bytes saved = ReadBytes(m_kNames.m_sWorld);
    const Bytes scripts = ReadBytes(m_kNames.m_sScript);
    SaveHeader header;
    // Read once and used for each case with only the sum replaced, so the rest of the header stays
    // that of a real save.
    ASSERT_TRUE(CSaveManager::ReadHeader(m_kNames.m_sHeader, header));
    const std::vector<SDamage> damaged = Damaged(saved);
    ASSERT_FALSE(HasFailure());
    for (const SDamage& c : damaged)
    {
        SCOPED_TRACE(c.what);
        SaveTest::WriteBytes(m_kNames.m_sWorld, c.bytes);
        // The sum covers the scripts first and then the world. With the right sum the slot passes
        // its own check, and the refusal must come from reading the dungeon.
        header.m_iByteSum = SaveTest::SumOf(scripts + c.bytes);
        ASSERT_TRUE(SaveTest::WriteHeader(m_kNames.m_sHeader, header));
        // Taken after the damaged world and its header are written, so the comparison at the end
        // shows what the load did to the files and not what the test did.
        const std::vector<Bytes> slot = {ReadBytes(m_kNames.m_sWorld), ReadBytes(m_kNames.m_sScript),
                                         ReadBytes(m_kNames.m_sHeader)};
        ASSERT_TRUE(m_saves.CheckCurrentSlot()) << "the sum matches the damaged world";
        m_log.Clear();
        m_pSaved = MakeWorld(5);
        // Each case needs its own false here, as the hook sets the flag only when the load gets as
        // far as reading the world.
        m_bRead = false;
        m_saves.Load();
        EXPECT_FALSE(m_bRead);
        EXPECT_TRUE(m_log.Contains(c.reason));
        EXPECT_TRUE(m_log.Contains("SaveGame: the game world of the slot was refused"));
        // A refusal must also end the loading state, or the manager would still count as loading
        // after the failed attempt.
        EXPECT_FALSE(m_saves.IsLoading());
        EXPECT_EQ(m_pSaved->world->GetDungeons().Count(), 0);
        EXPECT_EQ(m_pSaved->world->GetCharacters().Count(), 0);
        // Dropped before the next case makes its world, for the same reason as before the loop.
        m_pSaved.reset();
        const std::vector<Bytes> after = {ReadBytes(m_kNames.m_sWorld), ReadBytes(m_kNames.m_sScript),
                                          ReadBytes(m_kNames.m_sHeader)};
        EXPECT_EQ(after, slot);
    }
}
} // namespace

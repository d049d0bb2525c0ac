// Saving a running game into its campaign's slot and loading it back: the three files and the
// log of a save, a loaded world that steps on like the saved one, failed saves (a full disk, a
// read-only folder) that leave the old slot byte for byte, saves killed at every step that
// leave the old game or the new one, and loads that refuse a slot without ever writing to it.
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Common/Crc32.h"
#include "Common/System/FileSystem/FileReplace.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Database/Sheets/DataSheet_Scenario.h"
#include "Src/Game/CampaignInfo.h"
#include "Src/SaveManager/SaveManager.h"
#include "Src/SaveManager/SlotFiles.h"
#include "Src/Session/SessionFixture.h"
#include "Src/Session/WorldBytes.h"
#include "Support/ChildProcess.h"

using namespace Gnar;
using SessionTest::CSessionTest;
using SessionTest::CTestHost;

namespace
{
using SaveTest::ReadBytes;
using SaveTest::WriteBytes;

// A child's save stops dead at this step of the slot's replacement (counted from 0).
int s_iKillAtStep = -1;

void KillAtStep(const char*)
{
    // The old value is compared and then lowered, so a start of 2 kills at the third call. From -1
    // it only moves further away from 0, and nothing is killed. SIGKILL cannot be caught, so no
    // destructor or cleanup gets to tidy the folder.
    if (s_iKillAtStep-- == 0)
        std::raise(SIGKILL);
}

// Takes from this process the rights that let root write into a folder whatever its mode.
bool DropFolderRights()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    // Version 3 of the capability interface passes 64 bits as two 32-bit halves, so the kernel
    // expects an array of two. The three rights cleared below have numbers under 32 and lie in the
    // first half.
    __user_cap_data_struct data[2] = {};
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    for (const int right : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
        data[0].effective &= ~(1u << right);
    // Changes the calling process for the rest of its life, so this is called only in a child. The
    // test process keeps the rights it needs to clean up.
    return ::syscall(SYS_capset, &header, data) == 0;
}

// Holds two worlds: the fixture's own, which is played and saved, and m_pRestored on a second
// host, which is loaded into. Load() calls the start link, the start initialises the restored
// world, that world's host asks for the save, and LoadSession() fills it. The links record what
// passed, so tests can see how far a load got.
class SaveGameTest : public CSessionTest
{
public:
    SaveGameTest()
    {
        std::filesystem::create_directories(m_saveFolder);
        m_kCampaign.m_iCreationTime = 3;
        m_saves.SetSaveFolder(m_saveFolder.string());
        m_saves.SetUserIdSource([] { return int64_t(1001); });
        m_kNames = CSaveManager::BuildSlotNames(m_saveFolder.string(), m_kCampaign);
        CSaveManager::SGameLinks& links = m_saves.GetGameLinks();
        // The links read the member pointers when they are called, not now. A test can therefore
        // take away the campaign or swap the saved world without setting the links again.
        links.m_fnCurrentCampaign = [this] { return m_pCampaign; };
        links.m_fnSession = [this] { return m_pSavedWorld; };
        links.m_fnSaveScripts = [this](std::string& bytes)
        {
            bytes = m_sScripts;
            return true;
        };
        links.m_fnLoadScripts = [this](const std::string& bytes)
        {
            m_sLoadedScripts = bytes;
            return true;
        };
        links.m_fnStartGame = [this](const SaveHeader&, const CDataSheet_Scenario& scenario)
        {
            EXPECT_EQ(&scenario, Scenario());
            ++m_iStarts;
            m_restoredHost.m_bLoadingSave = m_saves.IsLoading();
            // Must be set before Init() below, which is what makes the host read the save. The
            // outcome is kept in m_bWorldRead because this callback returns nothing.
            m_restoredHost.m_fnReadSave = [this](CActorSession& world)
            { m_bWorldRead = m_saves.LoadSession(world); };
            m_pRestored->Init(Scenario(), 0, true);
            // Reports a start even if the world was refused during Init(). Load() can thus return
            // true with nothing read, and tests have to look at m_bWorldRead as well.
            return true;
        };
        m_restoredHost.m_pSheets = &m_manager;
        m_pRestored = std::make_unique<CActorSession>(m_restoredHost);
        // As the scenario start gives it.
        m_saves.GetHeader().m_uScenarioKey = Common::Crc32String(kScenario, 0xFFFFFFFFu);
    }

    // The sample world with walking units, stepped steps times.
    void Walk(int steps)
    {
        for (int i = 0; i < steps; ++i)
            World().Step(50.0f);
    }
    void MakeWorld()
    {
        InitWorld();
        // The units alternate between the dungeons: 1, 2, 1, 2 on cells 0 to 3. A failed ASSERT
        // here leaves only this helper, and the calling test goes on.
        for (int i = 0; i < 4; ++i)
            ASSERT_NE(World().SpawnCharacter(static_cast<int8_t>(1 + i % 2), i, "Imp.character",
                                             static_cast<int8_t>(1 + i % 2), 0, 0),
                      nullptr);
        Walk(8);
    }
    // The order world, script, header is shared with PutSlot() and CurrentSlot(), and tests index
    // it as 0, 1 and 2. It reads the final names only, whatever unfinished files lie beside them.
    std::vector<std::string> SlotBytes() const
    {
        return {ReadBytes(m_kNames.m_sWorld), ReadBytes(m_kNames.m_sScript), ReadBytes(m_kNames.m_sHeader)};
    }
    // Regular files of the Save folder whose names end in ".new", and the slot's record.
    int TemporaryFiles() const
    {
        int count = 0;
        // Directories are left out on purpose: the failed-save test blocks the temporary names
        // with directories and still expects a count of 0.
        for (const auto& entry : std::filesystem::directory_iterator(m_saveFolder))
            if (entry.is_regular_file() &&
                (entry.path().extension() == ".new" || entry.path() == m_kNames.m_sRecord))
                ++count;
        return count;
    }
    // Puts the slot's three files back as they were, and nothing else in the Save folder.
    void PutSlot(const std::vector<std::string>& slot)
    {
        // Removing the whole folder also clears any ".new" files and the record of an interrupted
        // save, which would otherwise change what the next check finds.
        std::filesystem::remove_all(m_saveFolder);
        std::filesystem::create_directories(m_saveFolder);
        WriteBytes(m_kNames.m_sWorld, slot[0]);
        WriteBytes(m_kNames.m_sScript, slot[1]);
        WriteBytes(m_kNames.m_sHeader, slot[2]);
    }
    // The bytes of the slot where a check finds them; empty when the check refuses the slot.
    std::vector<std::string> CurrentSlot() const
    {
        CSaveManager::SlotNames names;
        // After an interrupted save the valid game may still lie under other names than the final
        // ones, so the check supplies the names to read. This differs from SlotBytes() until the
        // slot has been recovered.
        if (!m_saves.Check(&m_kCampaign, &names))
            return {};
        return {ReadBytes(names.m_sWorld), ReadBytes(names.m_sScript), ReadBytes(names.m_sHeader)};
    }
    // Loads the slot into the restored world; true when the world was read.
    bool LoadSlot()
    {
        // The restored world is emptied and the flag reset first, so a refused load cannot pass on
        // what an earlier one left behind.
        m_pRestored->Clear();
        m_bWorldRead = false;
        return m_saves.Load() && m_bWorldRead;
    }

    // Beside the data folder of the fixture's work folder (which is removed with it).
    const std::filesystem::path m_saveFolder =
        std::filesystem::path(m_folder.DataPath("")).parent_path().parent_path() / "Save";
    CCampaignInfo m_kCampaign;
    const CCampaignInfo* m_pCampaign = &m_kCampaign;
    CSaveManager m_saves;
    CSaveManager::SlotNames m_kNames;
    CActorSession* m_pSavedWorld = m_pSession.get();
    // The length is given because the text holds a zero byte: 6 + 1 + 5 + 1 is 13. Without it the
    // string would end after "script", and the test would not show that script state is carried as
    // raw bytes.
    std::string m_sScripts = std::string("script\0state\xFF", 13);
    std::string m_sLoadedScripts;
    int m_iStarts = 0;
    bool m_bWorldRead = false;
    CTestHost m_restoredHost{5};
    // Declared after its host, so it is destroyed before it.
    std::unique_ptr<CActorSession> m_pRestored;
};

TEST_F(SaveGameTest, ASavedGameLoadsIntoAWorldThatStepsOnAlike)
{
    MakeWorld();
    ASSERT_TRUE(m_saves.Save());
    const std::vector<std::string> expectedLines = {"Begining save process", "Session saved", "LUA saved",
                                                    "Header saved", "Save process completed"};
    std::vector<std::string> lines;
    // Keeps only the expected phrases, in the order they were logged. The comparison then fails on
    // a missing, repeated or misplaced one, while other log lines do not matter.
    for (const std::string& line : m_log.Lines())
        for (const std::string& expected : expectedLines)
            if (line.find(expected) != std::string::npos)
                lines.push_back(expected);
    EXPECT_EQ(lines, expectedLines);
    const std::vector<std::string> slot = SlotBytes();
    EXPECT_EQ(slot[1], m_sScripts);
    ASSERT_EQ(slot[2].size(), SaveHeader::kSize);
    EXPECT_EQ(TemporaryFiles(), 0);
    SaveHeader header;
    ASSERT_TRUE(CSaveManager::ReadHeader(m_kNames.m_sHeader, header));
    EXPECT_EQ(header.m_iUserId, 1001);
    EXPECT_EQ(header.m_iCampaignId, 3);
    EXPECT_EQ(header.m_uLocalDungeon, 1);
    EXPECT_TRUE(m_saves.CheckCurrentSlot());

    ASSERT_TRUE(m_saves.Load());
    EXPECT_EQ(m_iStarts, 1);
    EXPECT_TRUE(m_bWorldRead);
    EXPECT_FALSE(m_saves.IsLoading()) << "the world has been read";
    EXPECT_TRUE(m_saves.IsLoaded());
    EXPECT_EQ(m_sLoadedScripts, m_sScripts);
    EXPECT_EQ(SlotBytes(), slot) << "a load never writes";
    ASSERT_EQ(m_pRestored->GetCharacters().Count(), World().GetCharacters().Count());
    for (int k = 0; k < 10; ++k)
    {
        // Both sums start empty at each step, so the first step where the worlds part is the one
        // reported.
        m_host.m_sums.Clear();
        m_restoredHost.m_sums.Clear();
        World().Step(50.0f);
        m_pRestored->Step(50.0f);
        ASSERT_EQ(m_restoredHost.m_sums, m_host.m_sums) << "step " << k;
    }
}

TEST_F(SaveGameTest, AGameSavedAtStep300GoesOnAfterTheLoadWithTheSameSumsForThe300StepsAfter)
{
    InitWorld();
    m_host.m_random.Seed(20240611); // as the scenario start seeds it
    const auto order = [](CActorSession& world, int step)
    {
        // The same orders for both games: a unit of either dungeon now and then, whose place
        // the shared generator draws.
        if (step % 60 != 0)
            return;
        // Units come at steps 0, 60, 120 and so on, taking turns between dungeons 2 and 1 after
        // the first: step 60 gives dungeon 2 and cell 1. That is five before the save and five
        // after it in each world. The place depends on the generator, so a generator not restored
        // would show up in the sums.
        ASSERT_NE(world.SpawnCharacter(static_cast<int8_t>(1 + step / 60 % 2), step / 60, "Imp.character",
                                       static_cast<int8_t>(1 + step / 60 % 2), 0, 0),
                  nullptr);
    };
    for (int step = 0; step < 300; ++step)
    {
        order(World(), step);
        World().Step(50.0f);
    }
    ASSERT_TRUE(m_saves.Save());
    // A fresh process seeds its generator from the clock and draws from it before the load.
    m_restoredHost.m_random.Seed(777);
    m_restoredHost.m_random.Rand32();
    ASSERT_TRUE(m_saves.Load());
    ASSERT_TRUE(m_bWorldRead);
    // The load has to replace the seed 777 and the draw already made from it, or later orders
    // would differ between the worlds.
    EXPECT_EQ(m_restoredHost.m_random.GetSeed(), 20240611u);
    ASSERT_EQ(m_pRestored->GetCharacters().Count(), World().GetCharacters().Count());
    int withUnits = 0;
    for (int step = 300; step < 600; ++step)
    {
        order(World(), step);
        // Both worlds get the order before either is stepped, so they enter the step in the same
        // state.
        order(*m_pRestored, step);
        m_host.m_sums.Clear();
        m_restoredHost.m_sums.Clear();
        World().Step(50.0f);
        m_pRestored->Step(50.0f);
        ASSERT_EQ(m_restoredHost.m_sums, m_host.m_sums) << "step " << step;
        // Counts the steps with a non-zero position sum. If the sums were empty, the comparison
        // above would hold without proving anything.
        withUnits += m_host.m_sums.m_aiValues[NetSyncCrcs::SYNC_CHARACTER_POSITION] != 0;
    }
    EXPECT_EQ(withUnits, 300) << "the sums carry the units' places";
    EXPECT_EQ(m_pRestored->GetCharacters().Count(), World().GetCharacters().Count());
    // Equal indices show that both games drew equally often from their generators, even where a
    // draw left no trace in the sums.
    EXPECT_EQ(m_restoredHost.m_random.GetIndex(), m_host.m_random.GetIndex());
}

TEST_F(SaveGameTest, AFailedSaveLeavesTheOldSlotByteForByte)
{
    MakeWorld();
    ASSERT_TRUE(m_saves.Save());
    const std::vector<std::string> old = SlotBytes();
    Walk(5); // a save that went through would now write other bytes
    // The sheet, the host and the world are declared in this order so that each outlives what is
    // built on it.
    CDataSheet_Scenario longName;
    longName.SetName(std::string(48, 's').c_str());
    CTestHost longHost;
    longHost.m_pSheets = &m_manager;
    CActorSession longWorld(longHost);
    longWorld.Init(&longName, 0, false);

    // Each case sets one obstacle and names the line it must produce. A directory standing at a
    // ".new" name keeps a file from being opened there, which makes the world, script and header
    // fail one at a time.
    const struct
    {
        const char* what;
        std::function<void(SaveGameTest&)> arrange;
        const char* line;
    } cases[] = {
        {"no current campaign", [](SaveGameTest& t) { t.m_pCampaign = nullptr; },
         "A Current campaign should be defined"},
        {"an unwritable Save folder",
         [](SaveGameTest& t)
         {
             // A plain file used as the folder cannot hold anything. It stays for the later cases,
             // but its name does not end in ".new", so TemporaryFiles() passes over it.
             WriteBytes((t.m_saveFolder / "file").string(), "not a folder");
             t.m_saves.SetSaveFolder((t.m_saveFolder / "file").string());
         },
         "could not be written"},
        {"the world file",
         [](SaveGameTest& t) { std::filesystem::create_directory(t.m_kNames.m_sWorld + ".new"); },
         "could not be written"},
        {"the script file",
         [](SaveGameTest& t) { std::filesystem::create_directory(t.m_kNames.m_sScript + ".new"); },
         "could not be written"},
        {"the header file",
         [](SaveGameTest& t) { std::filesystem::create_directory(t.m_kNames.m_sHeader + ".new"); },
         "could not be written"},
        {"a 48-character scenario name", [&longWorld](SaveGameTest& t) { t.m_pSavedWorld = &longWorld; },
         "Save refused: the scenario name"},
    };
    for (const auto& c : cases)
    {
        m_log.Clear();
        m_asserts.Clear();
        c.arrange(*this);
        EXPECT_FALSE(m_saves.Save()) << c.what;
        EXPECT_TRUE(m_log.Contains(c.line) || m_asserts.Contains(c.line)) << c.what;
        EXPECT_FALSE(m_log.Contains("Save process completed")) << c.what;
        EXPECT_EQ(SlotBytes(), old) << c.what;
        EXPECT_EQ(TemporaryFiles(), 0) << c.what;
        // Takes the blocking directory away again, and does nothing for names that do not exist.
        // Together with the three lines after the loop this undoes any case, so the next one
        // starts with a single obstacle.
        for (const std::string& name : {m_kNames.m_sWorld, m_kNames.m_sScript, m_kNames.m_sHeader})
            std::filesystem::remove(name + ".new");
        m_pCampaign = &m_kCampaign;
        m_pSavedWorld = m_pSession.get();
        m_saves.SetSaveFolder(m_saveFolder.string());
    }
    EXPECT_TRUE(m_saves.Save()) << "once nothing is in the way the save goes through";
    // The new bytes differ from the old, so the equal slots in the loop really meant that nothing
    // was written.
    EXPECT_NE(SlotBytes()[0], old[0]);
}

TEST_F(SaveGameTest, LoadRefusesAChangedSlotAtOnceAndNeverWrites)
{
    MakeWorld();
    ASSERT_TRUE(m_saves.Save());
    std::string world = ReadBytes(m_kNames.m_sWorld);
    // One byte up by one with nothing to balance it changes the byte sum kept in the header, so
    // the load stops at the check and the start link is not called.
    world[world.size() / 2] = static_cast<char>(world[world.size() / 2] + 1);
    WriteBytes(m_kNames.m_sWorld, world);
    const std::vector<std::string> changed = SlotBytes();
    EXPECT_FALSE(m_saves.Load());
    EXPECT_TRUE(m_log.Contains("Check: CRC not ok"));
    EXPECT_EQ(m_iStarts, 0);
    EXPECT_FALSE(m_saves.IsLoading());
    EXPECT_EQ(SlotBytes(), changed);

    std::remove(m_kNames.m_sScript.c_str());
    EXPECT_FALSE(m_saves.Load()) << "a missing file";
    m_pCampaign = nullptr;
    EXPECT_FALSE(m_saves.Load());
    EXPECT_TRUE(m_asserts.Contains("A Current campaign should be defined"));
    EXPECT_EQ(m_iStarts, 0);
}

TEST_F(SaveGameTest, ABodyDamagedUnderAnIntactSumLeavesNothingReadAndTheSlotAsItWas)
{
    MakeWorld();
    ASSERT_TRUE(m_saves.Save());
    // The room prefab count's top byte up by 0x80 and a later byte down by 0x80: the same sum.
    std::string world = ReadBytes(m_kNames.m_sWorld);
    // The count is a little-endian number at offset 4 + 4 + 240 = 248, so its top byte is at 251.
    // Raising that byte by 0x80 sets the sign bit and makes the count negative.
    const size_t count = 4 + 4 + 240 + 3;
    size_t other = count + 1;
    // Looks for a later byte of at least 0x80, which can give up 0x80 without wrapping: 0x90
    // becomes 0x10, for example. The two changes then cancel in the sum.
    while (other < world.size() && static_cast<unsigned char>(world[other]) < 0x80)
        ++other;
    ASSERT_LT(other, world.size());
    world[count] = static_cast<char>(static_cast<unsigned char>(world[count]) + 0x80);
    world[other] = static_cast<char>(static_cast<unsigned char>(world[other]) - 0x80);
    WriteBytes(m_kNames.m_sWorld, world);
    const std::vector<std::string> slot = SlotBytes();
    ASSERT_TRUE(m_saves.CheckCurrentSlot());

    // True although the world is refused: the check passed and the game was started, and only the
    // reading of the body failed. The refusal shows in m_bWorldRead and the log.
    ASSERT_TRUE(m_saves.Load());
    EXPECT_FALSE(m_bWorldRead);
    EXPECT_TRUE(m_log.Contains("a negative element count"));
    EXPECT_TRUE(m_log.Contains("SaveGame: the game world of the slot was refused"));
    EXPECT_FALSE(m_saves.IsLoading());
    // A refusal in the middle of reading must leave an empty world, not one that is half filled.
    EXPECT_EQ(m_pRestored->GetDungeons().Count(), 0);
    EXPECT_EQ(m_pRestored->GetCharacters().Count(), 0);
    EXPECT_EQ(SlotBytes(), slot);
}

TEST_F(SaveGameTest, ChangesThatKeepTheSumNeverCrashALoadAndNeverTouchTheSlot)
{
    MakeWorld();
    ASSERT_TRUE(m_saves.Save());
    const std::vector<std::string> saved = SlotBytes();
    uint32_t seed = 12345; // a fixed sequence: the same changes on every run
    auto next = [&seed](uint32_t range)
    {
        // The low bits of such a generator repeat after short periods, so the lowest eight are
        // dropped before the range is applied.
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % range;
    };
    int refused = 0;
    for (int round = 0; round < 24; ++round)
    {
        // Even rounds change the world file under an intact sum (one byte up by one, another
        // down by one); odd rounds change one byte of the header.
        std::vector<std::string> slot = saved;
        std::string& file = slot[round % 2 == 0 ? 0 : 2];
        size_t first = next(static_cast<uint32_t>(file.size()));
        // A byte of 0xFF would wrap to 0 and lower the sum by 255 instead of raising it by one.
        // The search steps on to another byte and wraps round at the end of the file.
        while (static_cast<unsigned char>(file[first]) == 0xFF)
            first = (first + 1) % file.size();
        file[first] = static_cast<char>(file[first] + 1);
        if (round % 2 == 0)
        {
            size_t second = next(static_cast<uint32_t>(file.size()));
            // Skips the byte just raised, since lowering it would undo the change, and zero bytes,
            // which would wrap to 255 and break the sum.
            while (second == first || file[second] == 0)
                second = (second + 1) % file.size();
            file[second] = static_cast<char>(file[second] - 1);
        }
        WriteBytes(m_kNames.m_sWorld, slot[0]);
        WriteBytes(m_kNames.m_sScript, slot[1]);
        WriteBytes(m_kNames.m_sHeader, slot[2]);
        m_pRestored->Clear();
        m_bWorldRead = false;
        // Either outcome is allowed, as some changes still give a readable world. When a load is
        // refused, at the check or in the body, no characters may be left behind.
        if (!m_saves.Load() || !m_bWorldRead)
        {
            ++refused;
            EXPECT_EQ(m_pRestored->GetCharacters().Count(), 0) << "round " << round;
        }
        EXPECT_FALSE(m_saves.IsLoading()) << "round " << round;
        EXPECT_EQ(SlotBytes(), slot) << "round " << round;
    }
    EXPECT_GT(refused, 0);
}

TEST_F(SaveGameTest, ASaveKilledAtAnyStepLeavesTheOldGameOrTheNewOneAndTheNextStartMovesItIn)
{
    MakeWorld();
    ASSERT_TRUE(m_saves.Save());
    const std::vector<std::string> oldSlot = SlotBytes();
    Walk(5);
    m_sScripts = "the new script state";
    // The new game's slot, as a save that goes through writes it.
    const std::filesystem::path aside = m_saveFolder.parent_path() / "Aside";
    std::filesystem::create_directories(aside);
    // Saving the same world to another folder gives the exact bytes a completed save must produce,
    // without touching the slot under test.
    m_saves.SetSaveFolder(aside.string());
    ASSERT_TRUE(m_saves.Save());
    const CSaveManager::SlotNames asideNames = CSaveManager::BuildSlotNames(aside.string(), m_kCampaign);
    const std::vector<std::string> newSlot = {ReadBytes(asideNames.m_sWorld), ReadBytes(asideNames.m_sScript),
                                              ReadBytes(asideNames.m_sHeader)};
    m_saves.SetSaveFolder(m_saveFolder.string());
    ASSERT_NE(newSlot, oldSlot);

    int killed = 0;
    int killedOld = 0;
    std::vector<std::string> loadedSlot;
    // The bound of 100 only guards against a loop without end. The loop is left at the first step
    // number the save does not reach.
    for (int step = 0; step < 100; ++step)
    {
        PutSlot(oldSlot);
        // The counter and the hook are set in the child, so the parent's own saves and recoveries
        // are not interrupted. The child can also die without ending the test.
        const int status = TestSupport::RunInChild(
            [&]
            {
                s_iKillAtStep = step;
                Common::SetFileSetStepHook(&KillAtStep);
                return m_saves.Save() ? 0 : 1;
            });
        ASSERT_NE(status, -1);
        if (WIFEXITED(status))
        {
            // Past the last step: the save went through.
            EXPECT_EQ(WEXITSTATUS(status), 0);
            EXPECT_EQ(SlotBytes(), newSlot);
            EXPECT_EQ(TemporaryFiles(), 0);
            break;
        }
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "step " << step;
        ++killed;
        // What the next start finds, before it clears anything.
        const std::vector<std::string> current = CurrentSlot();
        // The three files are compared as one set, so a mix of an old world and a new header would
        // fail as well.
        ASSERT_TRUE(current == oldSlot || current == newSlot) << "killed at step " << step;
        killedOld += current == oldSlot;
        // Taken before RecoverSlots(), which clears these files. A kill after the record is
        // removed leaves nothing over, and then no recovery line may be logged.
        const bool leftOver = TemporaryFiles() > 0;
        m_log.Clear();
        m_saves.RecoverSlots();
        EXPECT_EQ(SlotBytes(), current) << "killed at step " << step;
        EXPECT_EQ(TemporaryFiles(), 0) << "killed at step " << step;
        EXPECT_EQ(m_log.Contains(current == oldSlot ? "its unfinished files are removed"
                                                    : "its new files are moved in"),
                  leftOver)
            << "killed at step " << step;
        // The slot is byte for byte one of two slots; each is loaded once.
        if (current == loadedSlot)
            continue;
        ASSERT_TRUE(LoadSlot()) << "killed at step " << step;
        EXPECT_EQ(SessionTest::SavedWorldBytes(*m_pRestored), current[0]) << "killed at step " << step;
        EXPECT_EQ(m_sLoadedScripts, current[1]) << "killed at step " << step;
        loadedSlot = current;
    }
    // Each file written and flushed, the folder flushed, the record written, flushed and put in
    // place, the folder flushed, three renames, the folder flushed, the record removed and the
    // folder flushed.
    EXPECT_EQ(killed, 17);
    // Steps 0 to 8 keep the old game: six for writing and flushing three files, one for the
    // folder, two for writing and flushing the record. From step 9, the record put in place, the
    // new game counts, which makes the other 8 of the 17.
    EXPECT_EQ(killedOld, 9) << "until the record stands the old game is the slot";
}

TEST_F(SaveGameTest, AFullDiskOrAReadOnlyFolderFailsTheSaveAndLeavesTheOldSlotByteForByte)
{
    MakeWorld();
    ASSERT_TRUE(m_saves.Save());
    const std::vector<std::string> old = SlotBytes();
    Walk(5);
    const rlim_t world = old[0].size();
    // The limits stop the writing at different points: before the first byte, after one, halfway,
    // and one byte short of the old world's size.
    for (const rlim_t limit : {rlim_t(0), rlim_t(1), world / 2, world - 1})
    {
        const int status = TestSupport::RunInChild(
            [this, limit]
            {
                // Passing the file size limit sends SIGXFSZ, which ends the process by default.
                // With the signal ignored the write fails with an error instead, which is how a
                // full disk looks to the save.
                std::signal(SIGXFSZ, SIG_IGN);
                const rlimit size{limit, limit};
                if (::setrlimit(RLIMIT_FSIZE, &size) != 0)
                    return 2;
                return m_saves.Save() ? 0 : 1;
            });
        ASSERT_TRUE(WIFEXITED(status)) << "a limit of " << limit << " bytes";
        // The exit codes keep the causes apart: 0 is a save that went through, 1 a failed save, 2
        // a limit that could not be set. Expecting exactly 1 stops a failed setup from passing as
        // a failed save.
        EXPECT_EQ(WEXITSTATUS(status), 1) << "a limit of " << limit << " bytes";
        EXPECT_EQ(SlotBytes(), old) << "a limit of " << limit << " bytes";
        EXPECT_EQ(TemporaryFiles(), 0) << "a limit of " << limit << " bytes";
    }

    ASSERT_EQ(::chmod(m_saveFolder.c_str(), 0555), 0);
    const int status = TestSupport::RunInChild(
        [this]
        {
            // Root can write into a folder of mode 0555, so without this the save would succeed
            // when the tests run as root.
            if (!DropFolderRights())
                return 2;
            return m_saves.Save() ? 0 : 1;
        });
    // The mode is put back before any check on the child's result, because a failed ASSERT leaves
    // the test and the folder would stay read-only for the clean-up.
    ASSERT_EQ(::chmod(m_saveFolder.c_str(), 0755), 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << "a read-only Save folder";
    EXPECT_EQ(SlotBytes(), old);
    EXPECT_EQ(TemporaryFiles(), 0);
    EXPECT_TRUE(m_saves.CheckCurrentSlot());
    EXPECT_TRUE(m_saves.Save()) << "with room and rights the save goes through";
    EXPECT_NE(SlotBytes()[0], old[0]);
}

TEST_F(SaveGameTest, EachHeaderByteChangedIsRefusedWithItsReasonOrLoadsTheSameGame)
{
    MakeWorld();
    ASSERT_TRUE(m_saves.Save());
    const std::vector<std::string> slot = SlotBytes();
    ASSERT_EQ(slot[2].size(), SaveHeader::kSize);
    // Bytes 0-3 the scenario key, 4 the local dungeon, 5-8 the byte sum, 9-16 the user id,
    // 17-24 the campaign id, 25-28 the version.
    const auto reason = [](size_t byte)
    {
        if (byte < 4)
            return "Check: the scenario key";
        if (byte == 4)
            return "Check: the local dungeon";
        if (byte < 9)
            return "Check: CRC not ok";
        return "Check: Save File does not fit with current campaign/user";
    };
    int loaded = 0;
    for (size_t byte = 0; byte < SaveHeader::kSize; ++byte)
    {
        // The three flips change the lowest bit, the next one and the top bit of each of the 29
        // bytes, one at a time, starting from the intact slot.
        for (const uint8_t flip : {0x01, 0x02, 0x80})
        {
            std::vector<std::string> changed = slot;
            changed[2][byte] = static_cast<char>(changed[2][byte] ^ flip);
            PutSlot(changed);
            m_log.Clear();
            // Taken anew each time because the one accepted change raises the counter, so a fixed
            // 0 would be wrong for the bytes after it.
            const int starts = m_iStarts;
            const uint8_t value = static_cast<uint8_t>(changed[2][byte]);
            if (byte == 4 && value >= 1 && value <= 4)
            {
                // The world holds its own local dungeon: the header's is not used.
                ASSERT_TRUE(LoadSlot()) << "local dungeon " << int(value);
                EXPECT_EQ(SessionTest::SavedWorldBytes(*m_pRestored), slot[0]);
                ++loaded;
                continue;
            }
            EXPECT_FALSE(LoadSlot()) << "byte " << byte << " flipped by " << int(flip);
            EXPECT_TRUE(m_log.Contains(reason(byte))) << "byte " << byte << " flipped by " << int(flip);
            EXPECT_EQ(m_iStarts, starts) << "byte " << byte;
            EXPECT_FALSE(m_saves.IsLoading());
            EXPECT_EQ(SlotBytes(), changed) << "byte " << byte;
        }
    }
    // The saved dungeon is 1: flipped by 0x01 it is 0, by 0x02 it is 3, by 0x80 it is 129. Only 3
    // lies within 1 to 4.
    EXPECT_EQ(loaded, 1) << "dungeon 1 flipped to 3";
}

TEST_F(SaveGameTest, ASlotOfAnotherScenarioKeyOrWithoutItsScenarioIsNeverStarted)
{
    MakeWorld();
    // Save() writes whatever key the header holds, so the slot is complete and its sum is right.
    // The refusal comes from looking the key up.
    m_saves.GetHeader().m_uScenarioKey = Common::Crc32String("Nowhere.scenario", 0xFFFFFFFFu);
    ASSERT_TRUE(m_saves.Save());
    EXPECT_FALSE(m_saves.CheckCurrentSlot());
    EXPECT_TRUE(m_log.Contains("names no scenario of the game"));
    EXPECT_FALSE(LoadSlot());
    EXPECT_EQ(m_iStarts, 0);

    // A scenario that is gone between the check and the start is never handed on as null.
    m_saves.GetHeader().m_uScenarioKey = Common::Crc32String(kScenario, 0xFFFFFFFFu);
    ASSERT_TRUE(m_saves.Save());
    // The counting lookup is installed after the save, so the first call counted is the load's
    // check and the second its start. Finding the scenario once is not enough; the start must test
    // its own result.
    int lookups = 0;
    m_saves.GetGameLinks().m_fnFindScenario = [&](uint32_t) -> const CDataSheet_Scenario*
    { return ++lookups == 1 ? Scenario() : nullptr; };
    m_log.Clear();
    EXPECT_FALSE(LoadSlot());
    EXPECT_TRUE(m_log.Contains("SaveGame: the scenario of the slot is not in the game"));
    EXPECT_EQ(m_iStarts, 0);
    EXPECT_FALSE(m_saves.IsLoading());
}

TEST_F(SaveGameTest, ReadingTheWorldWithoutALoadAsserts)
{
    InitWorld();
    CTestHost host;
    CActorSession world(host);
    // LoadSession() is meant to run only inside Load(), which chooses the slot. Called on its own
    // it reports failure.
    EXPECT_FALSE(m_saves.LoadSession(world));
    EXPECT_TRUE(m_asserts.Contains("Game should be loading"));
}
} // namespace

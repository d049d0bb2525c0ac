// Saving a running game into its campaign's slot and loading it back: the three files and the
// log of a save, a loaded world that steps on like the saved one, failed saves that leave the
// old slot byte for byte, and loads that refuse a slot without ever writing to it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Database/Sheets/DataSheet_Scenario.h"
#include "Src/Game/CampaignInfo.h"
#include "Src/SaveManager/SaveManager.h"
#include "Src/Session/SessionFixture.h"

using namespace Gnar;
using SessionTest::CSessionTest;
using SessionTest::CTestHost;

namespace
{
std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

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
        links.m_fnStartGame = [this](const SaveHeader&)
        {
            ++m_iStarts;
            m_restoredHost.m_bLoadingSave = m_saves.IsLoading();
            m_restoredHost.m_fnReadSave = [this](CActorSession& world)
            { m_bWorldRead = m_saves.LoadSession(world); };
            m_pRestored->Init(Scenario(), 0, true);
            return true;
        };
        m_restoredHost.m_pSheets = &m_manager;
        m_pRestored = std::make_unique<CActorSession>(m_restoredHost);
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
        for (int i = 0; i < 4; ++i)
            ASSERT_NE(World().SpawnCharacter(static_cast<int8_t>(1 + i % 2), i, "Imp.character", 0, 0, 0),
                      nullptr);
        Walk(8);
    }
    std::vector<std::string> SlotBytes() const
    {
        return {ReadBytes(m_kNames.m_sWorld), ReadBytes(m_kNames.m_sScript), ReadBytes(m_kNames.m_sHeader)};
    }
    // Regular files of the Save folder whose names end in ".new".
    int TemporaryFiles() const
    {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(m_saveFolder))
            if (entry.is_regular_file() && entry.path().extension() == ".new")
                ++count;
        return count;
    }

    // Beside the data folder of the fixture's work folder (which is removed with it).
    const std::filesystem::path m_saveFolder =
        std::filesystem::path(m_folder.DataPath("")).parent_path().parent_path() / "Save";
    CCampaignInfo m_kCampaign;
    const CCampaignInfo* m_pCampaign = &m_kCampaign;
    CSaveManager m_saves;
    CSaveManager::SlotNames m_kNames;
    CActorSession* m_pSavedWorld = m_pSession.get();
    std::string m_sScripts = std::string("script\0state\xFF", 13);
    std::string m_sLoadedScripts;
    int m_iStarts = 0;
    bool m_bWorldRead = false;
    CTestHost m_restoredHost{5};
    std::unique_ptr<CActorSession> m_pRestored;
};

TEST_F(SaveGameTest, ASavedGameLoadsIntoAWorldThatStepsOnAlike)
{
    MakeWorld();
    ASSERT_TRUE(m_saves.Save());
    const std::vector<std::string> expectedLines = {"Begining save process", "Session saved", "LUA saved",
                                                    "Header saved", "Save process completed"};
    std::vector<std::string> lines;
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
    m_host.m_random.Seed(31);
    m_restoredHost.m_random.Seed(31);
    for (int k = 0; k < 10; ++k)
    {
        m_host.m_sums.Clear();
        m_restoredHost.m_sums.Clear();
        World().Step(50.0f);
        m_pRestored->Step(50.0f);
        ASSERT_EQ(m_restoredHost.m_sums, m_host.m_sums) << "step " << k;
    }
}

TEST_F(SaveGameTest, AFailedSaveLeavesTheOldSlotByteForByte)
{
    MakeWorld();
    ASSERT_TRUE(m_saves.Save());
    const std::vector<std::string> old = SlotBytes();
    Walk(5); // a save that went through would now write other bytes
    CDataSheet_Scenario longName;
    longName.SetName(std::string(48, 's').c_str());
    CTestHost longHost;
    longHost.m_pSheets = &m_manager;
    CActorSession longWorld(longHost);
    longWorld.Init(&longName, 0, false);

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
        for (const std::string& name : {m_kNames.m_sWorld, m_kNames.m_sScript, m_kNames.m_sHeader})
            std::filesystem::remove(name + ".new");
        m_pCampaign = &m_kCampaign;
        m_pSavedWorld = m_pSession.get();
        m_saves.SetSaveFolder(m_saveFolder.string());
    }
    EXPECT_TRUE(m_saves.Save()) << "once nothing is in the way the save goes through";
    EXPECT_NE(SlotBytes()[0], old[0]);
}

TEST_F(SaveGameTest, LoadRefusesAChangedSlotAtOnceAndNeverWrites)
{
    MakeWorld();
    ASSERT_TRUE(m_saves.Save());
    std::string world = ReadBytes(m_kNames.m_sWorld);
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
    const size_t count = 4 + 4 + 208 + 3;
    size_t other = count + 1;
    while (other < world.size() && static_cast<unsigned char>(world[other]) < 0x80)
        ++other;
    ASSERT_LT(other, world.size());
    world[count] = static_cast<char>(static_cast<unsigned char>(world[count]) + 0x80);
    world[other] = static_cast<char>(static_cast<unsigned char>(world[other]) - 0x80);
    WriteBytes(m_kNames.m_sWorld, world);
    const std::vector<std::string> slot = SlotBytes();
    ASSERT_TRUE(m_saves.CheckCurrentSlot());

    ASSERT_TRUE(m_saves.Load());
    EXPECT_FALSE(m_bWorldRead);
    EXPECT_TRUE(m_log.Contains("a negative element count"));
    EXPECT_TRUE(m_log.Contains("SaveGame: the game world of the slot was refused"));
    EXPECT_FALSE(m_saves.IsLoading());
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
        while (static_cast<unsigned char>(file[first]) == 0xFF)
            first = (first + 1) % file.size();
        file[first] = static_cast<char>(file[first] + 1);
        if (round % 2 == 0)
        {
            size_t second = next(static_cast<uint32_t>(file.size()));
            while (second == first || file[second] == 0)
                second = (second + 1) % file.size();
            file[second] = static_cast<char>(file[second] - 1);
        }
        WriteBytes(m_kNames.m_sWorld, slot[0]);
        WriteBytes(m_kNames.m_sScript, slot[1]);
        WriteBytes(m_kNames.m_sHeader, slot[2]);
        m_pRestored->Clear();
        m_bWorldRead = false;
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

TEST_F(SaveGameTest, ReadingTheWorldWithoutALoadAsserts)
{
    InitWorld();
    CTestHost host;
    CActorSession world(host);
    EXPECT_FALSE(m_saves.LoadSession(world));
    EXPECT_TRUE(m_asserts.Contains("Game should be loading"));
}
} // namespace

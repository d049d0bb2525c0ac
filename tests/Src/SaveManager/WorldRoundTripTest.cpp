// A saved game comes back whole in another program: the round-trip program plays and saves, a
// second run of it (a fresh process) loads and saves at once, and both step on with the sums of
// a run that never saved; their worlds' and script states' saves agree byte for byte. A new game
// actor that reads the save through the program's load saves the same bytes at once, steps on
// with the same sums and resumes the waiting dialog's coroutine at the same step.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Src/Game/CampaignInfo.h"
#include "Src/SaveManager/SaveManager.h"
#include "Src/SaveManager/SlotFiles.h"
#include "Support/TempFolder.h"

namespace
{
using SaveTest::ReadBytes;

const std::string kProgram = std::string(VORLUND_BINARY_DIR) + "/tests/world_round_trip";

// The program's exit status in its mode, run headless with its user folder in the folder.
int RunProgram(const char* mode, const std::filesystem::path& folder)
{
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0)
    {
        ::setenv("XDG_DATA_HOME", folder.c_str(), 1);
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        ::unsetenv("DISPLAY");
        // A shard of a whole run would hand the program its share of none of its own cases.
        for (const char* shard : {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_SHARD_STATUS_FILE"})
            ::unsetenv(shard);
        ::execl(kProgram.c_str(), kProgram.c_str(), mode, folder.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

Gnar::CSaveManager::SlotNames RoundTripSlot(const std::filesystem::path& folder, int64_t slot)
{
    Gnar::CCampaignInfo campaign;
    campaign.m_iCreationTime = slot;
    return Gnar::CSaveManager::BuildSlotNames((folder / "Save").string(), campaign);
}

TEST(WorldRoundTripTest, ASavedWorldComesBackWholeInAFreshProcess)
{
    const TestSupport::CTempFolder folder("WorldRoundTrip");
    ASSERT_EQ(RunProgram("first", folder.Path()), 0);
    ASSERT_EQ(RunProgram("second", folder.Path()), 0);
    ASSERT_EQ(RunProgram("unsaved", folder.Path()), 0);
    ASSERT_EQ(RunProgram("actor", folder.Path()), 0);

    // The loaded game saved at once: the world and the script state byte for byte.
    const auto first = RoundTripSlot(folder.Path(), 1);
    const auto again = RoundTripSlot(folder.Path(), 2);
    const std::string world = ReadBytes(first.m_sWorld);
    ASSERT_FALSE(world.empty());
    EXPECT_EQ(ReadBytes(again.m_sWorld), world);
    const std::string scripts = ReadBytes(first.m_sScript);
    ASSERT_FALSE(scripts.empty());
    EXPECT_EQ(ReadBytes(again.m_sScript), scripts);
    // So does the game a new game actor read through the program's load.
    const auto byActor = RoundTripSlot(folder.Path(), 5);
    EXPECT_EQ(ReadBytes(byActor.m_sWorld), world);
    EXPECT_EQ(ReadBytes(byActor.m_sScript), scripts);

    // The nine sums of every step after the save: the saving run's, the loading run's and a run
    // that never saved.
    const std::string sums = ReadBytes((folder.Path() / "first.sums").string());
    EXPECT_EQ(sums.size(), 60u * 9u * 4u);
    EXPECT_EQ(ReadBytes((folder.Path() / "second.sums").string()), sums);
    EXPECT_EQ(ReadBytes((folder.Path() / "unsaved.sums").string()), sums);
    EXPECT_EQ(ReadBytes((folder.Path() / "actor.sums").string()), sums);
    EXPECT_EQ(ReadBytes((folder.Path() / "unsaved.step").string()),
              ReadBytes((folder.Path() / "first.step").string()));

    // The greeting's dialog, waiting at the save, ends at the same step in every run and on both
    // peers of the saving run and of the run that never saved.
    const std::string ended = ReadBytes((folder.Path() / "first.welcome").string());
    const size_t split = ended.find('\n');
    ASSERT_NE(split, std::string::npos);
    const std::string hostEnded = ended.substr(0, split);
    EXPECT_GT(std::stoul(hostEnded), 0u) << "steps after the save";
    EXPECT_EQ(ended, hostEnded + "\n" + hostEnded + "\n") << "both peers";
    EXPECT_EQ(ReadBytes((folder.Path() / "unsaved.welcome").string()), ended);
    EXPECT_EQ(ReadBytes((folder.Path() / "second.welcome").string()), hostEnded + "\n");
    EXPECT_EQ(ReadBytes((folder.Path() / "actor.welcome").string()), hostEnded + "\n")
        << "the coroutine the game actor read resumes at the unsaved peer's step";

    // Both final games agree byte for byte.
    const std::string last = ReadBytes(RoundTripSlot(folder.Path(), 3).m_sWorld);
    ASSERT_FALSE(last.empty());
    EXPECT_NE(last, world) << "the game went on after the first save";
    EXPECT_EQ(ReadBytes(RoundTripSlot(folder.Path(), 4).m_sWorld), last);
    const std::string lastScripts = ReadBytes(RoundTripSlot(folder.Path(), 3).m_sScript);
    ASSERT_FALSE(lastScripts.empty());
    EXPECT_NE(lastScripts, scripts) << "the scripts went on after the first save";
    EXPECT_EQ(ReadBytes(RoundTripSlot(folder.Path(), 4).m_sScript), lastScripts);
}
} // namespace

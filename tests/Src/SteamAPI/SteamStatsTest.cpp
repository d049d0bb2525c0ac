// Statistics and achievements: the event rules, the distinct counts kept in the profile, stores
// that are skipped, and the receipt and store results of the online service.
#include <gtest/gtest.h>

#include <fstream>

#include "Common/Assert.h"
#include "Platform/Online/OnlineSettings.h"
#include "Src/Game/Profile.h"
#include "Src/SteamAPI/SteamAPI.h"
#include "Src/SteamAPI/SteamStats.h"
#include "Support/AssertCapture.h"
#include "Support/LogCapture.h"
#include "Support/TempFolder.h"

using namespace Gnar;

namespace
{
class SteamStatsTest : public ::testing::Test
{
protected:
    // Callbacks are run once before a test begins, so the answer to the start-up request is no
    // longer waiting and cannot overwrite values or be counted as a pending store later.
    void SetUp() override
    {
        Platform::OnlineSettings settings;
        settings.userId = 9;
        ASSERT_TRUE(m_steam.Startup(settings, m_user.Path().string()));
        m_steam.RunCallbacks(); // the request of the start-up
        m_pStats = m_steam.GetStats();
        ASSERT_NE(m_pStats, nullptr);
        m_pStats->SetProfile(&m_profile);
    }

    // Asks the online service rather than m_pStats, so it shows what was really passed on to the
    // service.
    bool Achieved(int index)
    {
        bool achieved = false;
        m_steam.GetClient().GetUserStats().GetAchievement(CSteamStats::GetAchievementApiName(index),
                                                          achieved);
        return achieved;
    }
    // Counts all waiting callbacks, not just those of stores, so it gives the number of stores
    // only when RunCallbacks has emptied the queue beforehand. The const_cast lets this const
    // helper call GetClient.
    size_t PendingStores() const
    {
        return const_cast<CSteamAPI&>(m_steam).GetClient().GetCallbacks().GetPendingCount();
    }

    TestSupport::CTempFolder m_user;
    CSteamAPI m_steam;
    CProfile m_profile{nullptr};
    CSteamStats* m_pStats = nullptr;
    // Captures from the construction of the fixture, so it also holds lines from the start-up;
    // tests call Clear before the step whose messages they look for.
    Common::CLogCapture m_log;
};

TEST_F(SteamStatsTest, TheTablesHoldTheServiceNames)
{
    EXPECT_STREQ(CSteamStats::GetStatApiName(CSteamStats::Stat_RuneUnlocked), "NB_RUNE_UNLOCKED");
    EXPECT_STREQ(CSteamStats::GetStatApiName(CSteamStats::Stat_SkirmishNoDie), "NB_SKIRMISH_NO_DIE");
    EXPECT_EQ(CSteamStats::GetStatApiName(17), nullptr);
    EXPECT_STREQ(CSteamStats::GetAchievementApiName(0), "DUNGEON_LEVEL_10");
    EXPECT_STREQ(CSteamStats::GetAchievementApiName(27), "CMP_FINISH_CHAPTER_4_BERTRAM");
    EXPECT_STREQ(CSteamStats::GetAchievementApiName(47), "MUL_KILL_AVATAR_SINGLE");
    EXPECT_STREQ(CSteamStats::GetAchievementApiName(49), "MUL_WIN_NO_DIE_1");
    // Index 49 is the last achievement, and one past it gives null rather than reading beyond the
    // table.
    EXPECT_EQ(CSteamStats::GetAchievementApiName(50), nullptr);
}

TEST_F(SteamStatsTest, TheFifthAvatarKillSetsItsAchievementOnce)
{
    // The achievement is set when the total is exactly 5. After it has been cleared, the sixth
    // kill makes the total 6 and leaves it cleared, though the statistic keeps counting.
    for (int kill = 1; kill <= 6; ++kill)
    {
        m_pStats->OnGameEvent(1, KillAvatar, 0, 0);
        EXPECT_EQ(Achieved(47), kill == 5) << kill;
        if (kill == 5) // taken away again: a later kill must not set it anew
            m_steam.GetClient().GetUserStats().ClearAchievement("MUL_KILL_AVATAR_SINGLE");
    }
    EXPECT_EQ(m_pStats->GetStatValue(CSteamStats::Stat_AvatarKilled), 6);
}

TEST_F(SteamStatsTest, AvatarKillAmountsMustReachFiveExactly)
{
    m_pStats->OnGameEvent(5, KillAvatar, 0, 0);
    EXPECT_TRUE(Achieved(47));
    // A second object on the same client has its own kill count, starting at 0. Its totals go 3, 6
    // and step over 5, so the achievement is not set, whereas the single event of 5 above lands on
    // it.
    CSteamStats other(m_steam.GetClient());
    m_steam.GetClient().GetUserStats().ClearAchievement("MUL_KILL_AVATAR_SINGLE");
    other.OnGameEvent(3, KillAvatar, 0, 0);
    other.OnGameEvent(3, KillAvatar, 0, 0);
    EXPECT_FALSE(Achieved(47));
    EXPECT_EQ(other.GetAvatarsKilled(), 6);
}

TEST_F(SteamStatsTest, EventsAddOrCountDistinctKeys)
{
    // Hero kills add their amounts, 4 + 2 = 6. For runes the third argument is a key and a
    // repeated key does not count: 77, 77, 78 gives 1, 1, 2. Crafting counts keys in the same way.
    m_pStats->OnGameEvent(4, KillHero, 0, 0);
    m_pStats->OnGameEvent(2, KillHero, 0, 0);
    EXPECT_EQ(m_pStats->GetStatValue(CSteamStats::Stat_HeroKilled), 6);
    m_pStats->OnGameEvent(1, UnlockRune, 77, 0);
    EXPECT_EQ(m_pStats->GetStatValue(CSteamStats::Stat_RuneUnlocked), 1);
    m_pStats->OnGameEvent(1, UnlockRune, 77, 0);
    EXPECT_EQ(m_pStats->GetStatValue(CSteamStats::Stat_RuneUnlocked), 1);
    m_pStats->OnGameEvent(1, UnlockRune, 78, 0);
    EXPECT_EQ(m_pStats->GetStatValue(CSteamStats::Stat_RuneUnlocked), 2);
    m_pStats->OnGameEvent(1, CraftEverything, 5, 0);
    EXPECT_EQ(m_pStats->GetStatValue(CSteamStats::Stat_ItemCrafted), 1);

    // Achievements of events; the torture room frees no unit for it; level 9 only.
    m_pStats->OnGameEvent(1, FreeTortureCharacter, 0, 0);
    EXPECT_FALSE(Achieved(10));
    m_pStats->OnGameEvent(1, FreeDiveCharacter, 0, 0);
    EXPECT_TRUE(Achieved(10));
    // The fourth argument carries the level here: 8 leaves achievement 0 unset and 9 sets it.
    m_pStats->OnGameEvent(1, LevelUpReputation, 0, 8);
    EXPECT_FALSE(Achieved(0));
    m_pStats->OnGameEvent(1, LevelUpReputation, 0, 9);
    EXPECT_TRUE(Achieved(0));

    // Every change is stored at once in the user folder.
    m_steam.RunCallbacks();
    int32_t stored = 0;
    // A separate object loads the file from disk, so the check does not read the values that
    // m_steam still holds in memory.
    Platform::CUserStats reread;
    reread.SetPath(m_user / "Stats.txt");
    ASSERT_TRUE(reread.Load());
    ASSERT_TRUE(reread.GetStat("NB_HERO_KILLED", stored));
    EXPECT_EQ(stored, 6);
}

TEST_F(SteamStatsTest, AnAchievementAlreadyAchievedStoresNothing)
{
    m_pStats->SetAchievement(3, true);
    // Empties the queue of the first store, so that a count of 0 after the second call shows that
    // setting an achievement again queues nothing.
    m_steam.RunCallbacks();
    EXPECT_EQ(PendingStores(), 0u);
    m_pStats->SetAchievement(3, true);
    EXPECT_EQ(PendingStores(), 0u);
    m_pStats->SetAchievement(4, false); // set, but not stored
    EXPECT_TRUE(Achieved(4));
    EXPECT_EQ(PendingStores(), 0u);
}

TEST_F(SteamStatsTest, AStoreThatFailsValidationReReadsTheServiceValues)
{
    // Puts 11 in the service while the game's own copy is set to 40, so that the two differ and it
    // can be seen which one wins.
    m_steam.GetClient().GetUserStats().SetStat("NB_SITE_RAID", 11);
    m_pStats->SetStatValue(CSteamStats::Stat_SiteRaid, 40);
    m_log.Clear();
    Platform::UserStatsStored_t other;
    // A result that carries another application id is ignored: the value stays 40 although the
    // result code is the one that would cause a re-read.
    other.m_nGameID = CSteamStats::kApplicationId + 1;
    other.m_eResult = Platform::kResultInvalidParam;
    m_pStats->OnUserStatsStored(other); // another game's
    EXPECT_EQ(m_pStats->GetStatValue(CSteamStats::Stat_SiteRaid), 40);

    Platform::UserStatsStored_t stored;
    stored.m_nGameID = CSteamStats::kApplicationId;
    stored.m_eResult = Platform::kResultInvalidParam;
    // The handler is called directly, since the test supplies the result itself. An invalid
    // parameter means the service rejected values, so the game's 40 gives way to the service's 11.
    m_pStats->OnUserStatsStored(stored);
    EXPECT_TRUE(m_log.Contains("StoreStats - some failed to validate"));
    EXPECT_EQ(m_pStats->GetStatValue(CSteamStats::Stat_SiteRaid), 11);

    Common::CAssertCapture asserts;
    // Any failure but the invalid parameter takes a different path: this one raises an assertion,
    // while a failed receipt below is just logged.
    stored.m_eResult = Platform::kResultFail;
    m_pStats->OnUserStatsStored(stored);
    EXPECT_TRUE(asserts.Contains("StoreStats - failed"));

    Platform::UserStatsReceived_t received;
    received.m_nGameID = CSteamStats::kApplicationId;
    received.m_eResult = Platform::kResultFail;
    m_pStats->OnUserStatsReceived(received);
    EXPECT_TRUE(m_log.Contains("RequestStats - failed"));
}

TEST_F(SteamStatsTest, ADamagedStatisticsFileGivesZeros)
{
    m_pStats->OnGameEvent(3, CastLightning, 0, 0);
    m_steam.RunCallbacks();
    // The temporary stream replaces the whole file and closes it at the end of the statement, so
    // the damaged text is on disk before the request reads it.
    std::ofstream(m_user / "Stats.txt") << "stat NB_LIGHTNING_CAST not-a-number\n";
    m_log.Clear();
    // The request is answered in the next RunCallbacks. The receipt still counts as a success, and
    // the unreadable value becomes 0 instead of leaving the earlier 3 in place.
    m_pStats->RequestStats();
    m_steam.RunCallbacks();
    EXPECT_TRUE(m_log.Contains("Received stats and achievements from Steam"));
    EXPECT_TRUE(m_log.Contains("is damaged"));
    EXPECT_EQ(m_pStats->GetStatValue(CSteamStats::Stat_LightningCast), 0);
}
} // namespace

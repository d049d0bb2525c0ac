// The online service's files in the user folder: cloud files, statistics, the user id.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "Platform/Online/OnlineClient.h"
#include "Platform/Online/OnlineSettings.h"
#include "Platform/Online/RemoteStorage.h"
#include "Platform/Online/UserStats.h"
#include "Support/TempFolder.h"

namespace
{
// A name is refused when it holds a slash or a backslash, is one or two dots, or is empty.
// GetFileSize answers 0 for such a name, the same 0 that a missing file gets.
TEST(RemoteStorageTest, OnlyPlainNamesAreFiles)
{
    TestSupport::CTempFolder folder;
    Platform::CRemoteStorage storage;
    // The test does not make the Cloud folder itself, so it has to exist by the time the first
    // good write succeeds.
    storage.SetFolder(folder / "Cloud");
    for (const char* bad : {"../escape", "a/b", "a\\b", "..", ".", ""})
    {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(storage.FileWrite(bad, "x", 1));
        EXPECT_EQ(storage.GetFileSize(bad), 0);
    }
    // Seen from Cloud, "../escape" would land here, beside the Cloud folder.
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "escape"));
    ASSERT_TRUE(storage.FileWrite("Profile.gnr", "abc", 3));
    EXPECT_EQ(storage.GetFileSize("Profile.gnr"), 3);
    // The zeroed buffer ends the two bytes read below, so the string built from it stops after
    // "ab".
    char read[8] = {};
    EXPECT_EQ(storage.FileRead("Profile.gnr", read, 2), 2);
    EXPECT_EQ(std::string(read), "ab");
    EXPECT_EQ(storage.GetFileSize("Missing"), 0);
}

TEST(UserStatsTest, ValuesSurviveAStoreAndDamagedFilesAreRefused)
{
    TestSupport::CTempFolder folder;
    const std::string path = folder / "Stats.txt";
    {
        Platform::CUserStats stats;
        stats.SetPath(path);
        // There is no file yet, and Load still succeeds: a first run simply starts without values.
        ASSERT_TRUE(stats.Load());
        EXPECT_TRUE(stats.SetStat("Kills", -12));
        EXPECT_TRUE(stats.SetAchievement("FirstRoom"));
        // The file separates its fields with spaces, so a name with a space in it could not be
        // read back.
        EXPECT_FALSE(stats.SetStat("two words", 1));
        ASSERT_TRUE(stats.Store());
    }
    EXPECT_EQ(TestSupport::ReadFile(path), "stat Kills -12\nachievement FirstRoom\n");
    // A new object on the same path shows that the values come from the file and not from memory.
    Platform::CUserStats stats;
    stats.SetPath(path);
    ASSERT_TRUE(stats.Load());
    int32_t kills = 0;
    bool achieved = false;
    EXPECT_TRUE(stats.GetStat("Kills", kills));
    EXPECT_EQ(kills, -12);
    EXPECT_TRUE(stats.GetAchievement("FirstRoom", achieved));
    EXPECT_TRUE(achieved);

    std::map<std::string, int32_t> values;
    std::map<std::string, bool> achievements;
    // In order: no value, a value above the int32_t maximum of 2147483647, a field too many, an
    // unknown keyword, a letter after the digits, and an achievement without a name.
    for (const char* damaged : {"stat Kills\n", "stat Kills 99999999999\n", "stat Kills 1 2\n",
                                "points Kills 1\n", "stat Kills 1x\n", "achievement\n"})
    {
        SCOPED_TRACE(damaged);
        EXPECT_FALSE(Platform::CUserStats::Parse(damaged, values, achievements));
    }
    TestSupport::WriteFile(path, "stat Kills nope\n");
    // A failed Load must leave the values of the last good one in place, so Kills is still -12
    // afterwards.
    EXPECT_FALSE(stats.Load());
    EXPECT_TRUE(stats.GetStat("Kills", kills));
    EXPECT_EQ(kills, -12);
}

// The first call makes an id other than 0 and keeps it in the file, and the second call reads the
// same id back. Content that is not an id is replaced by a new one.
TEST(OnlineClientTest, TheUserIdIsMadeOnceAndKept)
{
    TestSupport::CTempFolder folder;
    const std::string path = folder / "OnlineUser.id";
    const uint64_t first = Platform::COnlineClient::LoadOrMakeUserId(path);
    EXPECT_NE(first, 0u);
    EXPECT_EQ(Platform::COnlineClient::LoadOrMakeUserId(path), first);
    TestSupport::WriteFile(path, "garbage");
    const uint64_t second = Platform::COnlineClient::LoadOrMakeUserId(path);
    EXPECT_NE(second, 0u);
    // The new id has to be written back as decimal digits and a newline, or the next call would
    // make yet another.
    EXPECT_EQ(TestSupport::ReadFile(path), std::to_string(second) + "\n");
}

TEST(OnlineSettingsTest, LocalesGiveLanguageNames)
{
    // The region decides where one language code has two names, as with pt and zh. An encoding
    // suffix does not matter, and a locale that is not known falls back to english.
    const std::pair<const char*, const char*> cases[] = {
        {"fr_FR.UTF-8", "french"}, {"pt_BR.UTF-8", "brazilian"},
        {"pt_PT", "portuguese"},   {"ko_KR", "koreana"},
        {"zh_TW", "tchinese"},     {"zh_CN", "schinese"},
        {"C.UTF-8", "english"},    {"xx", "english"},
    };
    for (const auto& [locale, language] : cases)
        EXPECT_EQ(Platform::OnlineSettings::LanguageFromLocale(locale), language) << locale;
}

// Parse takes addresses that are not loopback too, so code that wants loopback peers only must
// also ask IsLoopback.
TEST(OnlineSettingsTest, OnlyLoopbackPeersAreTaken)
{
    Platform::LobbyAddress address;
    EXPECT_TRUE(Platform::LobbyAddress::Parse("127.0.0.1:27000", address));
    EXPECT_TRUE(address.IsLoopback());
    EXPECT_EQ(address.ToString(), "127.0.0.1:27000");
    EXPECT_TRUE(Platform::LobbyAddress::Parse("10.0.0.1:27000", address));
    EXPECT_FALSE(address.IsLoopback());
    // In order: no port, an empty port, port 0, a port above 65535, a host name instead of a
    // dotted address, and no host.
    for (const char* bad : {"127.0.0.1", "127.0.0.1:", "127.0.0.1:0", "127.0.0.1:70000", "host:80", ":80"})
        EXPECT_FALSE(Platform::LobbyAddress::Parse(bad, address)) << bad;
}
} // namespace

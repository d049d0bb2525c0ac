// The online glue: checksums, language codes, the cloud profile and its checksum file, and the
// lobby chat handler.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Common/Assert.h"
#include "Src/Actors/Gui/ActorGui.h"
#include "Src/Actors/Gui/ChatBox.h"
#include "Src/SteamAPI/SteamAPI.h"
#include "Support/AssertCapture.h"
#include "Support/LogCapture.h"
#include "Support/TempFolder.h"

namespace
{
using Gnar::CSteamAPI;

// Bytes are summed as signed values: 0x80 is -128 and 0x01 is 1, giving -127, where an unsigned
// sum would give 129. In the second case -1 - 1 + 127 = 125. No bytes sum to 0, and the null
// pointer is accepted with size 0.
TEST(SteamChecksumTest, BytesAreSigned)
{
    const uint8_t bytes[] = {0x80, 0x01};
    EXPECT_EQ(Gnar::ComputeProfileChecksum(bytes, 2), -127);
    const uint8_t more[] = {0xFF, 0xFF, 0x7F};
    EXPECT_EQ(Gnar::ComputeProfileChecksum(more, 3), 125);
    EXPECT_EQ(Gnar::ComputeProfileChecksum(nullptr, 0), 0);
}

TEST(SteamLanguageTest, LanguageNamesMapToCodes)
{
    // Several names may share a code, as both kinds of Chinese do with "zh". Names that are not
    // known, such as "klingon", and the empty name fall back to "en", as does the null pointer
    // checked after the loop.
    const std::pair<const char*, const char*> cases[] = {
        {"koreana", "ko"},  {"brazilian", "pt"}, {"portuguese", "pt"}, {"english", "en"}, {"schinese", "zh"},
        {"tchinese", "zh"}, {"turkish", "tr"},   {"klingon", "en"},    {"French", "en"},  {"", "en"},
    };
    for (const auto& [language, code] : cases)
        EXPECT_STREQ(CSteamAPI::LanguageCodeOf(language), code) << language;
    EXPECT_STREQ(CSteamAPI::LanguageCodeOf(nullptr), "en");
}

class CChatRecorder : public Gnar::CChatBox
{
public:
    // The text is copied into a string, so the record does not depend on how long the caller's
    // buffer lives.
    void AddChatMessage(uint64_t sender, const char* text) override { lines.emplace_back(sender, text); }
    std::vector<std::pair<uint64_t, std::string>> lines;
};

// A started glue in a temporary user folder.
class SteamAPITest : public ::testing::Test
{
protected:
    // A failing ASSERT in here returns from Start alone; the test that called it still goes on.
    // The GUI actor is attached without a chat box, which a test sets itself when it needs one.
    void Start(bool accountCloud = true, bool appCloud = true, const char* language = "koreana")
    {
        Platform::OnlineSettings settings;
        settings.userId = 76561198000000001ull;
        settings.language = language;
        settings.accountCloud = accountCloud;
        settings.appCloud = appCloud;
        ASSERT_TRUE(m_api.Startup(settings, m_folder.Path().string()));
        m_api.SetGuiActor(&m_gui);
    }
    // The path on disk of a cloud file, so that tests can inspect or replace what m_api stores
    // without going through it.
    std::string CloudFile(const char* name) const { return m_folder / (std::string("Cloud/") + name); }

    TestSupport::CTempFolder m_folder;
    // Declared before m_api, which is given a pointer to it, so that the actor is destroyed after
    // the glue.
    Gnar::CActorGui m_gui;
    CSteamAPI m_api;
};

TEST_F(SteamAPITest, AFailingStartUpIsReported)
{
    // The capture has to exist before Startup, or the error line would be missed.
    Common::CLogCapture log;
    Platform::OnlineSettings settings;
    settings.fail = true;
    EXPECT_FALSE(m_api.Startup(settings, m_folder.Path().string()));
    EXPECT_TRUE(log.Contains("Steam Initialization error"));
    EXPECT_FALSE(m_api.IsStarted());
}

TEST_F(SteamAPITest, TheLanguageComesFromTheService)
{
    Start(true, true, "brazilian");
    EXPECT_STREQ(m_api.GetLanguageCode(), "pt");
    EXPECT_NE(m_api.GetStats(), nullptr);
    m_api.Shutdown();
    // Shutdown takes the statistics away, so a pointer from GetStats must not be kept across it.
    EXPECT_EQ(m_api.GetStats(), nullptr);
}

TEST_F(SteamAPITest, AWrittenProfileIsTrustedWithItsChecksum)
{
    Start();
    const std::vector<uint8_t> profile = {0x80, 0x01, 0x10};
    ASSERT_TRUE(m_api.WriteCloudProfile(profile.data(), 3));
    // The sum is -128 + 1 + 16 = -111, which is 0xFFFFFF91 as a 32-bit word, stored with the low
    // byte first: 91 FF FF FF.
    EXPECT_EQ(TestSupport::ReadFile(CloudFile("Profile.gnr.crc")), std::string("\x91\xFF\xFF\xFF", 4));
    Common::CLogCapture log;
    EXPECT_EQ(m_api.GetCloudProfileSize(), 3);
    EXPECT_TRUE(log.Contains("CRC: -111, file size: 3"));
    std::vector<uint8_t> read(8, 0);
    // The buffer of 8 is larger than the file; the result is the number of bytes in the profile,
    // not the room offered.
    EXPECT_EQ(m_api.ReadCloudProfile(read.data(), 8), 3);
    EXPECT_EQ(read[0], 0x80);
}

struct ChecksumFileCase
{
    const char* name;
    std::string checksumFile;
    bool writeChecksum;
    // Whether the "CRC file not valid" assertion is expected. It is raised for a checksum file of
    // the wrong length; a wrong value or a missing file makes the profile count as absent without
    // it.
    bool invalidMessage;
};

TEST_F(SteamAPITest, AnUntrustedProfileCountsAsAbsent)
{
    Start();
    // The lengths are passed explicitly because the contents hold zero bytes, at which a plain
    // string literal would be cut: the first case would become an empty file.
    const ChecksumFileCase cases[] = {
        {"wrong 4-byte checksum", std::string("\x00\x00\x00\x00", 4), true, false},
        {"3-byte checksum file", std::string("\x91\xFF\xFF", 3), true, true},
        {"5-byte checksum file", std::string("\x91\xFF\xFF\xFF\x00", 5), true, true},
        {"no checksum file", "", false, false},
    };
    for (const ChecksumFileCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestSupport::WriteFile(CloudFile("Profile.gnr"), std::string("\x80\x01\x10", 3));
        // The cases share one folder, so the checksum file of the turn before must go, or the last
        // case would still find one. Removing a file that does not exist is no error.
        std::filesystem::remove(CloudFile("Profile.gnr.crc"));
        if (c.writeChecksum)
            TestSupport::WriteFile(CloudFile("Profile.gnr.crc"), c.checksumFile);
        Common::CAssertCapture asserts;
        EXPECT_EQ(m_api.GetCloudProfileSize(), 0);
        EXPECT_EQ(asserts.Contains("CRC file not valid"), c.invalidMessage);
    }
}

TEST_F(SteamAPITest, CloudOffForTheAccountOrTheGame)
{
    // The game's switch is off in both turns. With the account off as well, the message names the
    // account, so that check comes first; with the account on, it names the App.
    for (const bool account : {false, true})
    {
        SCOPED_TRACE(account);
        CSteamAPI api;
        Platform::OnlineSettings settings;
        settings.userId = 5;
        settings.accountCloud = account;
        settings.appCloud = false;
        ASSERT_TRUE(api.Startup(settings, m_folder.Path().string()));
        const char* expected =
            account ? "Steam Cloud not enabled for App" : "Steam Cloud not enabled for Account";
        Common::CAssertCapture asserts;
        const uint8_t byte = 1;
        EXPECT_FALSE(api.WriteCloudProfile(&byte, 1));
        EXPECT_EQ(api.GetCloudProfileSize(), 0);
        uint8_t read = 0;
        EXPECT_EQ(api.ReadCloudProfile(&read, 1), 0);
        // One assertion from each of the three calls: write, size and read.
        EXPECT_EQ(asserts.Count(), 3u);
        EXPECT_TRUE(asserts.Contains(expected));
        EXPECT_FALSE(std::filesystem::exists(CloudFile("Profile.gnr")));
    }
}

TEST_F(SteamAPITest, ChatLinesOfTheCurrentLobbyReachTheChatBox)
{
    Start();
    Platform::CMatchmaking& lobbies = m_api.GetClient().GetMatchmaking();
    uint64_t created = 0;
    // The id is filled in when callbacks run, not by CreateLobby, so created is still 0 until
    // RunCallbacks below.
    m_api.GetClient().GetCallbacks().Register(
        513, [&](const Platform::OnlineCallback& c)
        { created = std::get<Platform::LobbyCreated_t>(c).m_ulSteamIDLobby; });
    lobbies.CreateLobby(4);
    m_api.RunCallbacks();
    ASSERT_NE(created, 0u);

    CChatRecorder chat;
    // No chat box: ignored.
    m_api.m_uCurrentLobby = created;
    ASSERT_TRUE(lobbies.SendLobbyChatMsg(created, "hello", 5));
    m_api.RunCallbacks();
    // Another lobby: ignored.
    m_gui.SetChatBox(&chat);
    // Callbacks are run after each message and before the current lobby or chat box changes again,
    // so every line meets the settings it is meant to test. An id one higher than the real one
    // stands for some other lobby.
    m_api.m_uCurrentLobby = created + 1;
    ASSERT_TRUE(lobbies.SendLobbyChatMsg(created, "other", 5));
    m_api.RunCallbacks();
    EXPECT_TRUE(chat.lines.empty());
    m_api.m_uCurrentLobby = created;
    ASSERT_TRUE(lobbies.SendLobbyChatMsg(created, "mine", 4));
    m_api.RunCallbacks();
    ASSERT_EQ(chat.lines.size(), 1u);
    EXPECT_EQ(chat.lines[0].first, 76561198000000001ull);
    EXPECT_EQ(chat.lines[0].second, "mine");
    // The recorder is local while m_gui lives as long as the fixture, so the pointer is taken back
    // before the recorder goes.
    m_gui.SetChatBox(nullptr);
}

TEST(SteamFormatTest, FormatBufferStopsAt128)
{
    // Larger than 128 and filled with 'x', so a write past the limit would show at index 128. The
    // 300 characters are cut to 127, with the terminator at index 127.
    char text[200];
    std::memset(text, 'x', sizeof(text));
    Gnar::FormatBuffer128(text, "%llu", 18446744073709551615ull);
    EXPECT_STREQ(text, "18446744073709551615");
    Gnar::FormatBuffer128(text, "%s", std::string(300, 'a').c_str());
    EXPECT_EQ(std::strlen(text), 127u);
    EXPECT_EQ(text[128], 'x');
}
} // namespace

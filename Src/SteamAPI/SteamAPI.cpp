// The online glue: start-up, the cloud profile, the language code and the lobby chat.
#include "Src/SteamAPI/SteamAPI.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Common/Assert.h"
#include "Common/Logger.h"
#include "Common/Utils/ByteOrder.h"
#include "Src/Actors/Gui/ActorGui.h"
#include "Src/Actors/Gui/ChatBox.h"
#include "Src/Config/Config.h"
#include "Src/Game/Game.h"
#include "Src/SteamAPI/SteamStats.h"
#include "Src/SteamAPI/ZorNetLobbyLink.h"

namespace Gnar
{
namespace
{
// Connects the game to the online service through one client object. Startup brings the client up,
// then attaches the lobby chat handler and the statistics object to it; Shutdown detaches both,
// and the destructor closes the client after that. The cloud profile is kept as two files, the
// data and a four-byte checksum, and its size is reported only when the two agree. Chat callbacks
// become chat box lines, and the client's game language becomes a two-letter code.
struct LanguageRow
{
    const char* language;
    const char* code;
};

// Several names may share one code: both Portuguese entries give "pt" and both Chinese ones give
// "zh", so a code cannot be turned back into a name.
constexpr LanguageRow kLanguages[] = {
    {"brazilian", "pt"},  {"bulgarian", "bg"}, {"czech", "cs"},   {"danish", "da"},    {"dutch", "nl"},
    {"english", "en"},    {"finnish", "fi"},   {"french", "fr"},  {"german", "de"},    {"hungarian", "hu"},
    {"italian", "it"},    {"japanese", "ja"},  {"koreana", "ko"}, {"norwegian", "no"}, {"polish", "pl"},
    {"portuguese", "pt"}, {"romanian", "ro"},  {"russian", "ru"}, {"schinese", "zh"},  {"spanish", "es"},
    {"swedish", "sv"},    {"tchinese", "zh"},  {"thai", "th"},    {"turkish", "tr"},
};

constexpr int32_t kChecksumFileSize = 4;
constexpr uint8_t kChatEntryMessage = 1;

// Gives "Profile.gnr.crc", the name under which both the size check and the write look for the
// checksum.
std::string ChecksumFileName()
{
    char name[128] = {};
    FormatBuffer128(name, "%s.crc", CSteamAPI::kProfileName);
    return name;
}
} // namespace

// Bytes of 0x80 and above count as negative: 0x01 followed by 0xFF gives 1 - 1 = 0. The sum is
// kept unsigned so that it wraps instead of overflowing. Null data or a size of zero or less gives
// 0. Changing the signedness would make profiles already stored fail their check.
int32_t ComputeProfileChecksum(const void* data, int32_t size)
{
    const auto* bytes = static_cast<const int8_t*>(data);
    uint32_t sum = 0;
    for (int32_t i = 0; bytes && i < size; ++i)
        sum += static_cast<uint32_t>(static_cast<int32_t>(bytes[i]));
    return static_cast<int32_t>(sum);
}

// The size 128 is fixed here, so a smaller destination would be overrun. Longer text is cut to 127
// characters and a terminator, while the result is still the full length: 200 for a text of 200
// characters.
int FormatBuffer128(char* destination, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const int written = std::vsnprintf(destination, 128, format, arguments);
    va_end(arguments);
    return written;
}

CSteamAPI& CSteamAPI::GetInstance()
{
    static CSteamAPI instance;
    return instance;
}

CSteamAPI::CSteamAPI() = default;

CSteamAPI::~CSteamAPI()
{
    // The statistics object unregisters its handlers from the client's queue, so it has to go
    // before the client shuts down.
    Shutdown();
    m_kClient.Shutdown();
}

bool CSteamAPI::Startup()
{
    return Startup(Platform::OnlineSettings::FromEnvironment(), CConfig::GetInstance().m_szUserFolder);
}

bool CSteamAPI::Startup(const Platform::OnlineSettings& settings, const std::string& userFolder)
{
    std::unique_ptr<CZorNetLobbyLink> link;
    // A client that is already running gets no new link, and neither does a start that is set to
    // fail.
    if (!m_kClient.IsStarted() && !settings.fail)
    {
        link = std::make_unique<CZorNetLobbyLink>();
        if (!link->Open(settings.lobbyPort))
        {
            LogMessage(LOG_POS, "Lobby link cannot open port %u: no lobbies",
                       static_cast<unsigned>(settings.lobbyPort));
            // Without a port the start goes on with a null link, so cloud storage and statistics
            // do not depend on lobbies.
            link.reset();
        }
    }
    if (!m_kClient.Init(settings, userFolder, std::move(link)))
    {
        LogMessage(LOG_POS, "Steam Initialization error");
        return false;
    }
    m_uCurrentLobby = 0;
    Platform::CCallbackQueue& callbacks = m_kClient.GetCallbacks();
    // A repeated start drops the earlier handler first; otherwise each chat line would be handled
    // twice.
    if (m_iChatCallback != 0)
        callbacks.Unregister(m_iChatCallback);
    m_iChatCallback =
        callbacks.Register(Platform::LobbyChatMsg_t::k_iCallback, [this](const Platform::OnlineCallback& c)
                           { OnLobbyChatMsg(std::get<Platform::LobbyChatMsg_t>(c)); });
    // Comes after Init because the constructor registers callbacks on the client and requests the
    // statistics at once.
    m_pStats = std::make_unique<CSteamStats>(m_kClient);
    return true;
}

void CSteamAPI::Shutdown()
{
    if (m_iChatCallback != 0)
        m_kClient.GetCallbacks().Unregister(m_iChatCallback);
    m_iChatCallback = 0;
    m_pStats.reset();
}

void CSteamAPI::RunCallbacks()
{
    if (m_kClient.IsStarted())
        m_kClient.RunCallbacks();
}

bool CSteamAPI::CloudEnabled()
{
    const Platform::CRemoteStorage& storage = m_kClient.GetRemoteStorage();
    if (!storage.IsCloudEnabledForAccount())
    {
        Common::ShowAssert("Steam Cloud not enabled for Account");
        return false;
    }
    if (!storage.IsCloudEnabledForApp())
    {
        Common::ShowAssert("Steam Cloud not enabled for App");
        return false;
    }
    return true;
}

// Reads the whole profile to verify it and returns its size only when the stored checksum matches;
// every other outcome is 0. ReadCloudProfile does not repeat this check, so callers should ask for
// the size first.
int32_t CSteamAPI::GetCloudProfileSize()
{
    if (!m_kClient.IsStarted() || !CloudEnabled())
        return 0;
    const Platform::CRemoteStorage& storage = m_kClient.GetRemoteStorage();
    const int32_t size = storage.GetFileSize(kProfileName);
    if (size <= 0)
        return 0;
    const std::string checksumName = ChecksumFileName();
    const int32_t checksumSize = storage.GetFileSize(checksumName.c_str());
    // A checksum size of 0 is passed over quietly; only a file of some other wrong length asserts.
    if (checksumSize != 0 && checksumSize != kChecksumFileSize)
        Common::ShowAssert("CRC file not valid");
    if (checksumSize != kChecksumFileSize)
        return 0;
    uint8_t stored[kChecksumFileSize] = {};
    // Both reads are remembered because the buffers start zeroed: two failed reads would leave a
    // sum of 0 equal to an expected 0 and look like a match.
    const bool checksumRead =
        storage.FileRead(checksumName.c_str(), stored, kChecksumFileSize) == kChecksumFileSize;
    const int32_t expected = static_cast<int32_t>(Common::LoadLittle<uint32_t>(stored));
    std::vector<uint8_t> profile(static_cast<size_t>(size), 0);
    const bool profileRead = storage.FileRead(kProfileName, profile.data(), size) == size;
    const int32_t checksum = ComputeProfileChecksum(profile.data(), size);
    LogMessage(LOG_POS, "CRC: %d, file size: %d", checksum, size);
    return checksumRead && profileRead && checksum == expected ? size : 0;
}

int32_t CSteamAPI::ReadCloudProfile(void* buffer, int32_t size)
{
    if (!m_kClient.IsStarted() || !CloudEnabled())
        return 0;
    return m_kClient.GetRemoteStorage().FileRead(kProfileName, buffer, size);
}

bool CSteamAPI::WriteCloudProfile(const void* data, int32_t size)
{
    if (!m_kClient.IsStarted() || !CloudEnabled())
        return false;
    const uint32_t checksum = static_cast<uint32_t>(ComputeProfileChecksum(data, size));
    uint8_t bytes[kChecksumFileSize];
    // The byte order is fixed as little-endian, matching LoadLittle in the size check: a sum of -2
    // is stored as FE FF FF FF.
    Common::StoreLittle<uint32_t>(bytes, checksum);
    if (size < 0 || (size > 0 && !data))
        return false;
    // The checksum file and the profile are staged together: a failed write keeps both old
    // files, so the pair never disagrees.
    return m_kClient.GetRemoteStorage().FileWriteGroup(
        {{ChecksumFileName(), std::string(reinterpret_cast<const char*>(bytes), kChecksumFileSize)},
         {kProfileName, std::string(static_cast<const char*>(data), static_cast<size_t>(size))}});
}

const char* CSteamAPI::LanguageCodeOf(const char* language)
{
    // The match is exact and case-sensitive; null or an unlisted name falls through to English.
    for (const LanguageRow& row : kLanguages)
        if (language && std::strcmp(row.language, language) == 0)
            return row.code;
    return "en";
}

const char* CSteamAPI::GetLanguageCode() const
{
    return LanguageCodeOf(m_kClient.GetCurrentGameLanguage().c_str());
}

CActorGui* CSteamAPI::GuiActor() const
{
    return m_pGuiActor ? m_pGuiActor : CGame::GetInstance().GetGuiActor();
}

void CSteamAPI::OnLobbyChatMsg(const Platform::LobbyChatMsg_t& message)
{
    // The test for 0 matters when the player is in no lobby: a message carrying lobby 0 would
    // otherwise equal the current one.
    if (message.m_ulSteamIDLobby != m_uCurrentLobby || m_uCurrentLobby == 0)
        return;
    CActorGui* gui = GuiActor();
    CChatBox* chatBox = gui ? gui->GetChatBox() : nullptr;
    if (!chatBox)
        return;
    uint64_t sender = 0;
    uint8_t entryType = 0;
    // Clearing the buffer and passing one byte less than its size keeps the text terminated. The
    // entry type starts at 0, so nothing is shown unless the call reports a chat message.
    std::memset(m_szChatText, 0, sizeof(m_szChatText));
    m_kClient.GetMatchmaking().GetLobbyChatEntry(message.m_ulSteamIDLobby,
                                                 static_cast<int>(message.m_iChatID), &sender, m_szChatText,
                                                 kChatTextSize - 1, &entryType);
    if (entryType == kChatEntryMessage)
        chatBox->AddChatMessage(sender, m_szChatText);
}
} // namespace Gnar

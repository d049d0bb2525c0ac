// The online service: start-up, the local player, and the callback pump.
#include "Platform/Online/OnlineClient.h"

#include <charconv>
#include <fstream>
#include <random>

#include "Common/Clock.h"
#include "Common/System/FileSystem/FileReplace.h"

namespace Platform
{
namespace
{
// The account bits of an individual user's id; the low 32 bits tell users apart.
constexpr uint64_t kIndividualAccount = 0x0110000100000000ull;
constexpr size_t kUserIdFileMax = 32;
} // namespace

// m_kCallbacks is declared before m_kMatchmaking, so the queue exists before the lobbies take a
// reference to it and is destroyed after them.
COnlineClient::COnlineClient() : m_kMatchmaking(m_kCallbacks) {}

COnlineClient::~COnlineClient()
{
    Shutdown();
}

uint64_t COnlineClient::LoadOrMakeUserId(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    char text[kUserIdFileMax] = {};
    file.read(text, sizeof(text));
    const size_t length = static_cast<size_t>(file.gcount());
    uint64_t id = 0;
    size_t end = length;
    while (end > 0 && (text[end - 1] == '\n' || text[end - 1] == '\r'))
        --end;
    const auto result = std::from_chars(text, text + end, id);
    // A file that fills all 32 bytes is refused, since it may have been cut short; a 64-bit id has
    // at most 20 digits. "123x" fails because the parse stops before end, and 0 fails because Init
    // reads it as no id given.
    if (length < sizeof(text) && end > 0 && result.ec == std::errc() && result.ptr == text + end && id != 0)
        return id;
    std::random_device device;
    // The forced low bit keeps the part that tells users apart from being 0.
    id = kIndividualAccount | (static_cast<uint64_t>(device()) & 0xFFFFFFFFull) | 1u;
    Common::WriteFileReplacing(path, std::to_string(id) + "\n");
    return id;
}

bool COnlineClient::Init(const OnlineSettings& settings, const std::string& userFolder,
                         std::unique_ptr<ILobbyLink> link)
{
    if (settings.fail)
        return false;
    if (m_bStarted)
        return true;
    m_settings = settings;
    m_uUserId = settings.userId != 0 ? settings.userId : LoadOrMakeUserId(userFolder + "/" + kUserIdFile);
    m_kStorage.SetFolder(userFolder + "/" + kCloudFolder);
    m_kStorage.SetEnabled(settings.accountCloud, settings.appCloud);
    m_kStats.SetPath(userFolder + "/" + kStatsFile);
    m_kStats.Load();
    m_pLink = std::move(link);
    // The lambda looks at m_fnClock on each call, so a clock set after Init still takes effect.
    if (m_pLink)
        m_kMatchmaking.Start(m_pLink.get(), m_uUserId, settings.peers,
                             [this] { return m_fnClock ? m_fnClock() : Common::GetTimeMs(); });
    m_bStarted = true;
    return true;
}

void COnlineClient::Shutdown()
{
    if (!m_bStarted)
        return;
    // Matchmaking holds a bare pointer to the link, so it has to stop before the link is
    // destroyed.
    m_kMatchmaking.Stop();
    m_pLink.reset();
    m_bStarted = false;
}

bool COnlineClient::RequestCurrentStats(uint64_t gameId)
{
    if (!m_bStarted)
        return false;
    // A good file replaces the values in memory, so changes not stored before this call are lost.
    if (!m_kStats.Load())
        m_kStats.Reset();
    UserStatsReceived_t received;
    received.m_nGameID = gameId;
    received.m_eResult = kResultOK;
    received.m_steamIDUser = m_uUserId;
    m_kCallbacks.Post(received);
    return true;
}

bool COnlineClient::StoreStats(uint64_t gameId)
{
    if (!m_bStarted)
        return false;
    UserStatsStored_t stored;
    stored.m_nGameID = gameId;
    // A failed write shows only in the callback's result; the method still returns true.
    stored.m_eResult = m_kStats.Store() ? kResultOK : kResultFail;
    m_kCallbacks.Post(stored);
    return true;
}

void COnlineClient::RunCallbacks()
{
    // Pumping first lets callbacks queued by datagrams handled now go out in this same call.
    m_kMatchmaking.Pump();
    m_kCallbacks.Run();
}
} // namespace Platform

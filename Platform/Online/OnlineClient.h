// COnlineClient: the online service the game starts at start-up: the local player (persona name,
// a 64-bit user id made once and kept in the user folder, game language), cloud files and
// statistics in the user folder, lobbies on the local network, and the callbacks they produce,
// handed out by RunCallbacks on the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Platform/Online/CallbackQueue.h"
#include "Platform/Online/Matchmaking.h"
#include "Platform/Online/OnlineSettings.h"
#include "Platform/Online/RemoteStorage.h"
#include "Platform/Online/UserStats.h"

namespace Platform
{
class COnlineClient
{
public:
    static constexpr const char* kUserIdFile = "OnlineUser.id";
    static constexpr const char* kCloudFolder = "Cloud";
    static constexpr const char* kStatsFile = "Stats.txt";

    COnlineClient();
    ~COnlineClient();
    COnlineClient(const COnlineClient&) = delete;
    COnlineClient& operator=(const COnlineClient&) = delete;

    // Starts with the settings in the user folder, lobbies over the link (may be null: no
    // lobbies); false when the settings ask to fail. A started client starts again at once.
    bool Init(const OnlineSettings& settings, const std::string& userFolder,
              std::unique_ptr<ILobbyLink> link);
    void Shutdown();
    bool IsStarted() const { return m_bStarted; }

    const std::string& GetPersonaName() const { return m_settings.personaName; }
    uint64_t GetUserId() const { return m_uUserId; }
    const std::string& GetCurrentGameLanguage() const { return m_settings.language; }

    CRemoteStorage& GetRemoteStorage() { return m_kStorage; }
    CUserStats& GetUserStats() { return m_kStats; }
    CMatchmaking& GetMatchmaking() { return m_kMatchmaking; }
    CCallbackQueue& GetCallbacks() { return m_kCallbacks; }

    // Reads the statistics of the user folder again and queues callback 1101 for the game id
    // (a damaged file gives zeros and a log line); false when not started.
    bool RequestCurrentStats(uint64_t gameId);
    // Writes the statistics to the user folder and queues callback 1102 with its result;
    // false when not started.
    bool StoreStats(uint64_t gameId);

    // Pumps the lobbies, then hands out every queued callback.
    void RunCallbacks();
    // The lobby clock (milliseconds); the program's clock unless a test sets one.
    void SetClock(std::function<uint64_t()> clock) { m_fnClock = std::move(clock); }

    // The user id kept in the file, made and written when the file is missing or damaged.
    static uint64_t LoadOrMakeUserId(const std::string& path);

private:
    OnlineSettings m_settings;
    uint64_t m_uUserId = 0;
    bool m_bStarted = false;
    CRemoteStorage m_kStorage;
    CUserStats m_kStats;
    CCallbackQueue m_kCallbacks;
    CMatchmaking m_kMatchmaking;
    std::unique_ptr<ILobbyLink> m_pLink;
    std::function<uint64_t()> m_fnClock;
};
} // namespace Platform

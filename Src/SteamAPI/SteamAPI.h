// CSteamAPI: the game's one wrapper over the online service: start-up and shut-down, the
// callbacks of the main thread, the current lobby and its chat, the player profile in cloud
// storage with its checksum file, and the game's two-letter language code.
#pragma once

#include <cstdint>
#include <memory>

#include "Platform/Online/OnlineCallbacks.h"
#include "Platform/Online/OnlineClient.h"

namespace Gnar
{
class CActorGui;
class CSteamStats;

class CSteamAPI
{
public:
    static constexpr const char* kProfileName = "Profile.gnr";
    static constexpr size_t kChatTextSize = 512;

    static CSteamAPI& GetInstance();

    CSteamAPI();
    ~CSteamAPI();
    CSteamAPI(const CSteamAPI&) = delete;
    CSteamAPI& operator=(const CSteamAPI&) = delete;

    // Starts the online service with the settings of the environment in the user folder;
    // false (after "Steam Initialization error") when it cannot start.
    bool Startup();
    // The same with given settings and folder (tests).
    bool Startup(const Platform::OnlineSettings& settings, const std::string& userFolder);
    void Shutdown();
    // Pumps the lobbies and hands out the callbacks.
    void RunCallbacks();

    int32_t GetCloudProfileSize();
    int32_t ReadCloudProfile(void* buffer, int32_t size);
    bool WriteCloudProfile(const void* data, int32_t size);
    // "pt", "ko", ... of the service's game language; "en" when it is not in the table.
    const char* GetLanguageCode() const;
    static const char* LanguageCodeOf(const char* language);

    // The lobby chat handler: a chat line of the current lobby goes to the GUI's chat box.
    void OnLobbyChatMsg(const Platform::LobbyChatMsg_t& message);
    // The GUI actor whose chat box takes chat lines (the application's unless a test sets one).
    void SetGuiActor(CActorGui* actor) { m_pGuiActor = actor; }

    Platform::COnlineClient& GetClient() { return m_kClient; }
    bool IsStarted() const { return m_kClient.IsStarted(); }
    CSteamStats* GetStats() const { return m_pStats.get(); }

    // The lobby the player is in; 0 for none.
    uint64_t m_uCurrentLobby = 0;
    char m_szChatText[kChatTextSize] = {};

private:
    bool CloudEnabled();
    CActorGui* GuiActor() const;

    Platform::COnlineClient m_kClient;
    std::unique_ptr<CSteamStats> m_pStats;
    int m_iChatCallback = 0;
    CActorGui* m_pGuiActor = nullptr;
};

// The sum of the bytes, each a signed 8-bit value, in 32 bits.
int32_t ComputeProfileChecksum(const void* data, int32_t size);
// Prints into a destination of 128 characters.
int FormatBuffer128(char* destination, const char* format, ...) __attribute__((format(printf, 2, 3)));
} // namespace Gnar

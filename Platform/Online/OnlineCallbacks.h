// The callback records of the online service, by number, as the game registers for them. They
// are queued by the service and handed out on the main thread by RunCallbacks.
#pragma once

#include <cstdint>
#include <variant>

namespace Platform
{
// Lobby enter responses.
enum : uint32_t
{
    kEnterSuccess = 1,
    kEnterDoesntExist = 2,
    kEnterFull = 4,
    kEnterError = 5,
};

// Lobby member changes.
enum : uint32_t
{
    kMemberEntered = 0x0001,
    kMemberLeft = 0x0002,
};

// 333: the player was asked to join a lobby.
struct GameLobbyJoinRequested_t
{
    static constexpr int k_iCallback = 333;
    uint64_t m_steamIDLobby = 0;
    uint64_t m_steamIDFriend = 0;
};

// 504: a lobby was entered (or the attempt failed).
struct LobbyEnter_t
{
    static constexpr int k_iCallback = 504;
    uint64_t m_ulSteamIDLobby = 0;
    uint32_t m_rgfChatPermissions = 0;
    bool m_bLocked = false;
    uint32_t m_EChatRoomEnterResponse = 0;
};

// 505: lobby data changed.
struct LobbyDataUpdate_t
{
    static constexpr int k_iCallback = 505;
    uint64_t m_ulSteamIDLobby = 0;
    uint64_t m_ulSteamIDMember = 0;
    uint8_t m_bSuccess = 0;
};

// 506: a member entered or left.
struct LobbyChatUpdate_t
{
    static constexpr int k_iCallback = 506;
    uint64_t m_ulSteamIDLobby = 0;
    uint64_t m_ulSteamIDUserChanged = 0;
    uint64_t m_ulSteamIDMakingChange = 0;
    uint32_t m_rgfChatMemberStateChange = 0;
};

// 507: a chat entry arrived.
struct LobbyChatMsg_t
{
    static constexpr int k_iCallback = 507;
    uint64_t m_ulSteamIDLobby = 0;
    uint64_t m_ulSteamIDUser = 0;
    uint8_t m_eChatEntryType = 0;
    uint32_t m_iChatID = 0;
};

// 510: the lobby list asked for is complete.
struct LobbyMatchList_t
{
    static constexpr int k_iCallback = 510;
    uint32_t m_nLobbiesMatching = 0;
};

// 513: a lobby was created (result 1) or not.
struct LobbyCreated_t
{
    static constexpr int k_iCallback = 513;
    uint32_t m_eResult = 0;
    uint64_t m_ulSteamIDLobby = 0;
};

// Results of the statistics calls.
enum : uint32_t
{
    kResultOK = 1,
    kResultFail = 2,
    kResultInvalidParam = 8,
};

// 1101: the statistics asked for were read (result 1) or not.
struct UserStatsReceived_t
{
    static constexpr int k_iCallback = 1101;
    uint64_t m_nGameID = 0;
    uint32_t m_eResult = 0;
    uint64_t m_steamIDUser = 0;
};

// 1102: a store of the statistics ended.
struct UserStatsStored_t
{
    static constexpr int k_iCallback = 1102;
    uint64_t m_nGameID = 0;
    uint32_t m_eResult = 0;
};

// 1103: an achievement was stored.
struct UserAchievementStored_t
{
    static constexpr int k_iCallback = 1103;
    uint64_t m_nGameID = 0;
    char m_rgchAchievementName[128] = {};
};

using OnlineCallback = std::variant<GameLobbyJoinRequested_t, LobbyEnter_t, LobbyDataUpdate_t,
                                    LobbyChatUpdate_t, LobbyChatMsg_t, LobbyMatchList_t, LobbyCreated_t,
                                    UserStatsReceived_t, UserStatsStored_t, UserAchievementStored_t>;

// The number of the record a callback holds.
int CallbackNumber(const OnlineCallback& callback);
} // namespace Platform

// OnlineSettings: what the online service takes from the environment:
//   VORLUND_ONLINE_NAME      the persona name (else $USER, else "Player")
//   VORLUND_ONLINE_USER_ID   a 64-bit user id in place of the one kept in the user folder
//   VORLUND_ONLINE_LANGUAGE  the game language name (else from the locale, else "english")
//   VORLUND_ONLINE_CLOUD     0 turns cloud storage off for the account
//   VORLUND_ONLINE_APP_CLOUD 0 turns cloud storage off for the game
//   VORLUND_ONLINE_FAIL      1 makes the start-up fail, as when no client runs
//   VORLUND_ONLINE_PORT      the UDP port of the lobby link on 127.0.0.1 (else any)
//   VORLUND_ONLINE_PEERS     "127.0.0.1:port,..." the peers asked for lobbies
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Online/LobbyLink.h"

namespace Platform
{
struct OnlineSettings
{
    std::string personaName = "Player";
    uint64_t userId = 0;
    std::string language = "english";
    bool accountCloud = true;
    bool appCloud = true;
    bool fail = false;
    uint16_t lobbyPort = 0;
    std::vector<LobbyAddress> peers;

    static OnlineSettings FromEnvironment();
    // The game language name of a locale such as "fr_FR.UTF-8"; "english" when unknown.
    static std::string LanguageFromLocale(const char* locale);
};
} // namespace Platform

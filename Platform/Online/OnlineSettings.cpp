// The online settings from the environment.
#include "Platform/Online/OnlineSettings.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "Common/Logger.h"

namespace Platform
{
namespace
{
// Builds the online settings from environment variables, starting from the struct's defaults and
// replacing only what a variable gives. Every read goes through one helper that treats an empty
// variable as unset, so both fall back the same way. The language comes from its own variable or
// else from the locale, matched against a table in order. Numbers that cannot be parsed end as 0,
// which stands for "not given", and peers outside loopback are logged and left out.
struct LocaleLanguage
{
    const char* prefix;
    const char* language;
};

// Longer prefixes first, so "pt_BR" wins over "pt".
constexpr LocaleLanguage kLocales[] = {
    {"pt_BR", "brazilian"}, {"zh_TW", "tchinese"}, {"zh_HK", "tchinese"}, {"zh", "schinese"},
    {"bg", "bulgarian"},    {"cs", "czech"},       {"da", "danish"},      {"nl", "dutch"},
    {"en", "english"},      {"fi", "finnish"},     {"fr", "french"},      {"de", "german"},
    {"hu", "hungarian"},    {"it", "italian"},     {"ja", "japanese"},    {"ko", "koreana"},
    {"nb", "norwegian"},    {"no", "norwegian"},   {"pl", "polish"},      {"pt", "portuguese"},
    {"ro", "romanian"},     {"ru", "russian"},     {"es", "spanish"},     {"sv", "swedish"},
    {"th", "thai"},         {"tr", "turkish"},
};

const char* Variable(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

// Only the exact text "0" turns a switch off; unset, "false" or "00" leave it on.
bool IsOff(const char* name)
{
    const char* value = Variable(name);
    return value && std::strcmp(value, "0") == 0;
}
} // namespace

std::string OnlineSettings::LanguageFromLocale(const char* locale)
{
    if (!locale)
        return "english";
    // Only the start is compared and the first match wins: "pt_BR.UTF-8" gives "brazilian", while
    // "pt_PT" passes that entry and stops at "pt". "C" matches nothing.
    for (const LocaleLanguage& entry : kLocales)
        if (std::strncmp(locale, entry.prefix, std::strlen(entry.prefix)) == 0)
            return entry.language;
    return "english";
}

OnlineSettings OnlineSettings::FromEnvironment()
{
    OnlineSettings settings;
    if (const char* name = Variable("VORLUND_ONLINE_NAME"))
        settings.personaName = name;
    else if (const char* user = Variable("USER"))
        settings.personaName = user;
    // Text without leading digits, or a number beyond 64 bits, leaves userId at 0, and the client
    // then uses the id kept in its file.
    if (const char* id = Variable("VORLUND_ONLINE_USER_ID"))
        std::from_chars(id, id + std::strlen(id), settings.userId);
    if (const char* language = Variable("VORLUND_ONLINE_LANGUAGE"))
        settings.language = language;
    else
    {
        // The usual POSIX order: LC_ALL overrides LC_MESSAGES, which overrides LANG. With none
        // set, locale stays null and the language is English.
        const char* locale = Variable("LC_ALL");
        locale = locale ? locale : Variable("LC_MESSAGES");
        locale = locale ? locale : Variable("LANG");
        settings.language = LanguageFromLocale(locale);
    }
    settings.accountCloud = !IsOff("VORLUND_ONLINE_CLOUD");
    settings.appCloud = !IsOff("VORLUND_ONLINE_APP_CLOUD");
    const char* fail = Variable("VORLUND_ONLINE_FAIL");
    settings.fail = fail && std::strcmp(fail, "1") == 0;
    if (const char* port = Variable("VORLUND_ONLINE_PORT"))
    {
        unsigned value = 0;
        std::from_chars(port, port + std::strlen(port), value);
        // Checked before the cast, which would otherwise wrap: 70000 would become port 4464
        // instead of 0.
        settings.lobbyPort = value <= 65535 ? static_cast<uint16_t>(value) : 0;
    }
    if (const char* peers = Variable("VORLUND_ONLINE_PEERS"))
    {
        std::stringstream list(peers);
        std::string word;
        while (std::getline(list, word, ','))
        {
            LobbyAddress address;
            if (LobbyAddress::Parse(word, address) && address.IsLoopback())
                settings.peers.push_back(address);
            else
                LogMessage(LOG_POS, "Online peer \"%s\" ignored: only 127.0.0.0/8 addresses are used",
                           word.c_str());
        }
    }
    return settings;
}
} // namespace Platform

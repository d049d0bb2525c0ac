// Statistics and achievements in the user folder.
#include "Platform/Online/UserStats.h"

#include <charconv>
#include <cstring>
#include <fstream>
#include <sstream>

#include "Common/Logger.h"
#include "Common/System/FileSystem/FileReplace.h"

namespace Platform
{
// Keeps named numbers and achievements in memory and moves them to and from a line-based text
// file. Setters change only the maps; nothing reaches the disk until Store. Names may hold no
// spaces or control characters, because the file separates its words by white space and a stored
// name must read back as one word. Load parses into temporary maps and takes them over only when
// the entire text is valid.
bool CUserStats::IsName(const char* name)
{
    if (!name || !*name || std::strlen(name) > kMaxNameLength)
        return false;
    for (const char* c = name; *c; ++c)
        if (*c <= ' ' || *c == 0x7F)
            return false;
    return true;
}

bool CUserStats::Parse(const std::string& text, std::map<std::string, int32_t>& stats,
                       std::map<std::string, bool>& achievements)
{
    if (text.size() > kMaxFileSize)
        return false;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
    {
        if (line.empty())
            continue;
        std::istringstream words(line);
        std::string kind;
        std::string name;
        std::string value;
        std::string rest;
        words >> kind >> name >> value >> rest;
        // A fourth word makes the line damaged, and so does a missing name.
        if (!rest.empty() || !IsName(name.c_str()))
            return false;
        // An achievement line with a value falls through to the number check, which refuses it
        // because its kind is not "stat".
        if (kind == "achievement" && value.empty())
        {
            achievements[name] = true;
            continue;
        }
        int32_t number = 0;
        const auto result = std::from_chars(value.data(), value.data() + value.size(), number);
        // The number must use up the whole word and fit int32_t: "12x" and "2147483648" are both
        // refused.
        if (kind != "stat" || value.empty() || result.ec != std::errc() ||
            result.ptr != value.data() + value.size())
            return false;
        // When a name appears twice, the last line wins.
        stats[name] = number;
    }
    return true;
}

bool CUserStats::Load()
{
    std::ifstream file(m_path, std::ios::binary);
    if (!file)
        return true;
    std::string text;
    // One byte over the limit is asked for, so a file that is too large yields 65537 bytes and
    // Parse refuses it instead of accepting a cut-off text.
    text.resize(kMaxFileSize + 1);
    file.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(file.gcount()));
    std::map<std::string, int32_t> stats;
    std::map<std::string, bool> achievements;
    if (!Parse(text, stats, achievements))
    {
        LogMessage(LOG_POS, "Statistics file %s is damaged and was not read", m_path.c_str());
        return false;
    }
    m_stats = std::move(stats);
    m_achievements = std::move(achievements);
    return true;
}

bool CUserStats::Store() const
{
    std::string text;
    for (const auto& [name, value] : m_stats)
        text += "stat " + name + " " + std::to_string(value) + "\n";
    for (const auto& [name, achieved] : m_achievements)
        if (achieved)
            text += "achievement " + name + "\n";
    return !m_path.empty() && Common::WriteFileReplacing(m_path, text);
}

bool CUserStats::GetStat(const char* name, int32_t& value) const
{
    // The name is checked first because a lookup with a null pointer would build a std::string
    // from it. An unknown name returns false and leaves value alone.
    const auto found = IsName(name) ? m_stats.find(name) : m_stats.end();
    if (found == m_stats.end())
        return false;
    value = found->second;
    return true;
}

bool CUserStats::SetStat(const char* name, int32_t value)
{
    if (!IsName(name))
        return false;
    m_stats[name] = value;
    return true;
}

bool CUserStats::GetAchievement(const char* name, bool& achieved) const
{
    if (!IsName(name))
        return false;
    const auto found = m_achievements.find(name);
    // Unlike GetStat, an unknown but valid name succeeds and reads as not achieved.
    achieved = found != m_achievements.end() && found->second;
    return true;
}

bool CUserStats::SetAchievement(const char* name)
{
    if (!IsName(name))
        return false;
    m_achievements[name] = true;
    return true;
}

bool CUserStats::ClearAchievement(const char* name)
{
    if (!IsName(name))
        return false;
    m_achievements.erase(name);
    return true;
}
} // namespace Platform

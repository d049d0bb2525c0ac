// CUserStats: the player's statistics (int32 by name) and achievements (set or not), kept in the
// file "Stats.txt" of the user folder: one line "stat <name> <value>" or "achievement <name>" each.
// A damaged file is refused whole with a log line; the next store rewrites it.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace Platform
{
class CUserStats
{
public:
    static constexpr size_t kMaxFileSize = 64 * 1024;
    static constexpr size_t kMaxNameLength = 127;

    void SetPath(std::string path) { m_path = std::move(path); }
    // Reads the file; false (and nothing changed) when it is damaged. A missing file is empty.
    bool Load();
    // Forgets every value (all zeros, nothing achieved).
    void Reset()
    {
        m_stats.clear();
        m_achievements.clear();
    }
    // Writes every value through a temporary file; false when that fails.
    bool Store() const;

    bool GetStat(const char* name, int32_t& value) const;
    bool SetStat(const char* name, int32_t value);
    bool GetAchievement(const char* name, bool& achieved) const;
    bool SetAchievement(const char* name);
    bool ClearAchievement(const char* name);

    // Parses the text of a stats file; false for a damaged one.
    static bool Parse(const std::string& text, std::map<std::string, int32_t>& stats,
                      std::map<std::string, bool>& achievements);

private:
    static bool IsName(const char* name);

    std::string m_path;
    std::map<std::string, int32_t> m_stats;
    std::map<std::string, bool> m_achievements;
};
} // namespace Platform

// CSteamStats: the player's 17 statistics and the 50 achievements, over the statistics and
// achievements of the online service. Game code reports events with OnGameEvent; every change
// is stored at once. Only the local player's events reach it.
#pragma once

#include <cstdint>

#include "Platform/Online/OnlineCallbacks.h"
#include "Src/Actors/Dungeon/DungeonAchievements.h"

namespace Platform
{
class COnlineClient;
}

namespace Gnar
{
class CProfile;

// One statistic: only 32-bit integers (type 0) are handled.
struct SteamStat
{
    int32_t m_iId;
    int32_t m_iType;
    const char* m_pszApiName;
    int32_t m_iValue;
    float m_fValue;
    float m_fNumerator;
    float m_fDenominator;
};

class CSteamStats
{
public:
    // Entries of the statistics table.
    enum EStat
    {
        Stat_RuneUnlocked,
        Stat_MiniBossKilled,
        Stat_ItemCrafted,
        Stat_TechPointsEarnedRoom,
        Stat_GroundTrapTriggered,
        Stat_WallTrapTriggered,
        Stat_DoorWayTrapTriggered,
        Stat_SiteRaid,
        Stat_HeroKilled,
        Stat_HeroRansom,
        Stat_FiendSummoned,
        Stat_SoullessSummoned,
        Stat_HeroDrunk,
        Stat_UnitBlown,
        Stat_LightningCast,
        Stat_AvatarKilled,
        Stat_SkirmishNoDie,
        StatCount
    };
    static constexpr int kAchievementCount = 50;
    static constexpr int kAchievementDungeonLevel10 = 0;
    static constexpr int kAchievementEarnFreeUnit = 10;
    static constexpr int kAchievementKillAvatarSingle = 47;
    static constexpr int kAvatarKillsForAchievement = 5;
    // The game's application id on the online service (a setting of the build).
    static const uint64_t kApplicationId;

    // Registers the three callbacks and asks for the current statistics.
    explicit CSteamStats(Platform::COnlineClient& client);
    ~CSteamStats();
    CSteamStats(const CSteamStats&) = delete;
    CSteamStats& operator=(const CSteamStats&) = delete;

    void RequestStats();
    // Pushes every integer statistic and stores them; nothing while the service is not running.
    void StoreStats();
    // Sets an achievement unless the service already has it; stores when asked.
    void SetAchievement(int index, bool store);
    void OnGameEvent(int32_t amount, EAchType kind, int32_t key, int32_t value);

    void OnUserStatsReceived(const Platform::UserStatsReceived_t& received);
    void OnUserStatsStored(const Platform::UserStatsStored_t& stored);

    int32_t GetStatValue(int stat) const;
    // Writes one entry directly (the caller stores).
    void SetStatValue(int stat, int32_t value);
    static const char* GetStatApiName(int stat);
    static const char* GetAchievementApiName(int index);
    int32_t GetAvatarsKilled() const { return m_iAvatarsKilled; }

    // The profile whose distinct values count the distinct statistics: the game actor's unless
    // one is given (tests).
    void SetProfile(CProfile* profile) { m_pProfile = profile; }

private:
    bool HasService() const;
    void ReadStatsFromService();
    void AddToStat(int stat, int32_t amount);
    CProfile* Profile() const;

    Platform::COnlineClient& m_kClient;
    int m_aiCallbacks[3] = {};
    SteamStat* m_pStats;
    int32_t m_iAvatarsKilled = 0;
    CProfile* m_pProfile = nullptr;
};
} // namespace Gnar

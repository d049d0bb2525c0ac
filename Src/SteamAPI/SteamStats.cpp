// Statistics and achievements: the tables, the event rules, and the receipt and store
// callbacks of the online service.
#include "Src/SteamAPI/SteamStats.h"

#include <cstring>

#include "Common/Assert.h"
#include "Common/Logger.h"
#include "Platform/Online/OnlineClient.h"
#include "Src/Actors/Game/ActorGame.h"
#include "Src/Game/Game.h"
#include "Src/Game/Profile.h"

#ifndef VORLUND_APPLICATION_ID
// Keeps a local table of statistics in step with the online service and unlocks achievements from
// game events. An event either adds to a table entry, replaces it with a count from the profile,
// or sets an achievement directly; the table is then pushed to the service under the entries' API
// names. Replies come back through callbacks registered in the constructor, and a successful
// receipt or a rejected store reloads the table from the service. The table and the avatar kill
// counter are the state that the methods share.
#define VORLUND_APPLICATION_ID 0
#endif

namespace Gnar
{
// Requests and stores carry this id, and the two result handlers ignore replies that name another
// one.
const uint64_t CSteamStats::kApplicationId = VORLUND_APPLICATION_ID;

namespace
{
constexpr int32_t kStatTypeInt = 0;

// Rows must stay in the order of EStat, because the enumerator is the index: Stat_SiteRaid is 7
// and finds the row with id 9. The service is addressed by the API name, not by the id.
const SteamStat kStatTemplate[CSteamStats::StatCount] = {
    {2, kStatTypeInt, "NB_RUNE_UNLOCKED", 0, 0.0f, 0.0f, 0.0f},
    {3, kStatTypeInt, "NB_MINIBOSS_KILLED", 0, 0.0f, 0.0f, 0.0f},
    {4, kStatTypeInt, "NB_ITEM_CRAFTED", 0, 0.0f, 0.0f, 0.0f},
    {5, kStatTypeInt, "NB_TP_EARN_ROOM", 0, 0.0f, 0.0f, 0.0f},
    {6, kStatTypeInt, "NB_GR_TRAP_TRIG", 0, 0.0f, 0.0f, 0.0f},
    {7, kStatTypeInt, "NB_WA_TRAP_TRIG", 0, 0.0f, 0.0f, 0.0f},
    {8, kStatTypeInt, "NB_DW_TRAP_TRIG", 0, 0.0f, 0.0f, 0.0f},
    {9, kStatTypeInt, "NB_SITE_RAID", 0, 0.0f, 0.0f, 0.0f},
    {10, kStatTypeInt, "NB_HERO_KILLED", 0, 0.0f, 0.0f, 0.0f},
    {11, kStatTypeInt, "NB_HERO_RANSOM", 0, 0.0f, 0.0f, 0.0f},
    {12, kStatTypeInt, "NB_FIEND_SUM", 0, 0.0f, 0.0f, 0.0f},
    {13, kStatTypeInt, "NB_SOULLESS_SUM", 0, 0.0f, 0.0f, 0.0f},
    {14, kStatTypeInt, "NB_HERO_DRUNK", 0, 0.0f, 0.0f, 0.0f},
    {15, kStatTypeInt, "NB_UNIT_BLOW", 0, 0.0f, 0.0f, 0.0f},
    {16, kStatTypeInt, "NB_LIGHTNING_CAST", 0, 0.0f, 0.0f, 0.0f},
    {17, kStatTypeInt, "NB_AVATAR_KILLED", 0, 0.0f, 0.0f, 0.0f},
    {18, kStatTypeInt, "NB_SKIRMISH_NO_DIE", 0, 0.0f, 0.0f, 0.0f},
};

// The position is the achievement's index, and the constants of the class rely on it: 0 is
// DUNGEON_LEVEL_10, 10 is EARN_FREE_UNIT and 47 is MUL_KILL_AVATAR_SINGLE. Inserting a name in the
// middle would shift them.
const char* const kAchievementNames[CSteamStats::kAchievementCount] = {
    "DUNGEON_LEVEL_10",
    "UNLOCK_RUNES_1",
    "UNLOCK_RUNES_2",
    "KILL_MINIBOSS",
    "CRAFT_ALL",
    "UPGRADE_SQUAD_FULL",
    "EARN_TECH_ROOM",
    "TRIGGER_GR_TRAP",
    "TRIGGER_WA_TRAP",
    "TRIGGER_DW_TRAP",
    "EARN_FREE_UNIT",
    "RAID_SITES_SINGLE",
    "RAID_SITES_1",
    "RAID_SITES_2",
    "RAID_SITES_3",
    "KILL_HEROES_1",
    "KILL_HEROES_2",
    "KILL_HEROES_3",
    "RANSOM_HEROES",
    "SUMMON_FIENDS",
    "SUMMON_SOULLESS",
    "DRUNK_HEROES",
    "BLOW_UNITS",
    "CAST_LIGHTNING",
    "CMP_FINISH_CHAPTER_1",
    "CMP_FINISH_CHAPTER_2",
    "CMP_FINISH_CHAPTER_3",
    "CMP_FINISH_CHAPTER_4_BERTRAM",
    "CMP_FINISH_CHAPTER_4_SELWYN",
    "CMP_SIDE_CHAPTER_1",
    "CMP_SIDE_CHAPTER_2",
    "CMP_SIDE_CHAPTER_3",
    "CMP_SIDE_CHAPTER_4",
    "CMP_FINISH_COOP",
    "CMP_MISSION_COOP",
    "CMP_COOP_4",
    "CMP_MISSION_NO_DIE",
    "CMP_CAMPAIGN_NO_DIE",
    "MUL_WIN_1",
    "MUL_WIN_WAGON",
    "MUL_WIN_CTF",
    "MUL_WIN_KOTH",
    "MUL_WIN_SURVIVAL",
    "MUL_AVATAR_10",
    "MUL_KILL_AVATAR_1",
    "MUL_KILL_AVATAR_2",
    "MUL_KILL_AVATAR_3",
    "MUL_KILL_AVATAR_SINGLE",
    "MUL_WIN_NO_DIE",
    "MUL_WIN_NO_DIE_1",
};

// The statistic an event of kind adds its amount to (-1 for none).
int AddedStatOf(EAchType kind)
{
    // KillAvatar is left out because OnGameEvent handles it separately, with a second counter
    // beside the statistic.
    switch (kind)
    {
    case RaidSucces:
        return CSteamStats::Stat_SiteRaid;
    case KillHero:
        return CSteamStats::Stat_HeroKilled;
    case CastLightning:
        return CSteamStats::Stat_LightningCast;
    case TpEarnedRoom:
        return CSteamStats::Stat_TechPointsEarnedRoom;
    case PrisonerSold:
        return CSteamStats::Stat_HeroRansom;
    case DrunkHero:
        return CSteamStats::Stat_HeroDrunk;
    case CastSacrifice:
        return CSteamStats::Stat_UnitBlown;
    default:
        return -1;
    }
}

// The statistic that counts the distinct keys of kind (-1 for none).
int DistinctStatOf(EAchType kind)
{
    // No kind may appear both here and in AddedStatOf: OnGameEvent asks that one first and would
    // never reach this table.
    switch (kind)
    {
    case UnlockRune:
        return CSteamStats::Stat_RuneUnlocked;
    case KillMiniBoss:
        return CSteamStats::Stat_MiniBossKilled;
    case TriggerGrTrap:
        return CSteamStats::Stat_GroundTrapTriggered;
    case TriggerWaTrap:
        return CSteamStats::Stat_WallTrapTriggered;
    case TriggerDWTrap:
        return CSteamStats::Stat_DoorWayTrapTriggered;
    case CraftFiendUnit:
        return CSteamStats::Stat_FiendSummoned;
    case CraftSoullessUnit:
        return CSteamStats::Stat_SoullessSummoned;
    case WinSkirmishNoDie:
        return CSteamStats::Stat_SkirmishNoDie;
    case CraftEverything:
        return CSteamStats::Stat_ItemCrafted;
    default:
        return -1;
    }
}

// Guards the table accessors, so the -1 that stands for no statistic is turned away like an index
// past the end.
bool IsStat(int stat)
{
    return stat >= 0 && stat < CSteamStats::StatCount;
}

} // namespace

CSteamStats::CSteamStats(Platform::COnlineClient& client)
    : m_kClient(client), m_pStats(new SteamStat[StatCount])
{
    // The object works on its own copy; the template stays constant and keeps serving the API
    // names.
    std::memcpy(m_pStats, kStatTemplate, sizeof(kStatTemplate));
    Platform::CCallbackQueue& callbacks = m_kClient.GetCallbacks();
    m_aiCallbacks[0] = callbacks.Register(Platform::UserStatsReceived_t::k_iCallback,
                                          [this](const Platform::OnlineCallback& c) {
                                              OnUserStatsReceived(std::get<Platform::UserStatsReceived_t>(c));
                                          });
    m_aiCallbacks[1] =
        callbacks.Register(Platform::UserStatsStored_t::k_iCallback, [this](const Platform::OnlineCallback& c)
                           { OnUserStatsStored(std::get<Platform::UserStatsStored_t>(c)); });
    // A stored achievement needs no reaction, so this handler is empty.
    m_aiCallbacks[2] = callbacks.Register(Platform::UserAchievementStored_t::k_iCallback,
                                          [](const Platform::OnlineCallback&) {});
    // Requested only after the handlers are registered, so that the reply finds them.
    RequestStats();
}

CSteamStats::~CSteamStats()
{
    // The receipt and store handlers capture this object, so none may stay in the queue after it
    // is gone. A handle the queue no longer knows is skipped.
    for (int& handle : m_aiCallbacks)
    {
        if (handle != 0 && m_kClient.GetCallbacks().IsRegistered(handle))
            m_kClient.GetCallbacks().Unregister(handle);
        handle = 0;
    }
    delete[] m_pStats;
}

bool CSteamStats::HasService() const
{
    return m_kClient.IsStarted();
}

const char* CSteamStats::GetStatApiName(int stat)
{
    return IsStat(stat) ? kStatTemplate[stat].m_pszApiName : nullptr;
}

const char* CSteamStats::GetAchievementApiName(int index)
{
    return index >= 0 && index < kAchievementCount ? kAchievementNames[index] : nullptr;
}

int32_t CSteamStats::GetStatValue(int stat) const
{
    return IsStat(stat) ? m_pStats[stat].m_iValue : 0;
}

void CSteamStats::SetStatValue(int stat, int32_t value)
{
    if (IsStat(stat))
        m_pStats[stat].m_iValue = value;
}

// Adds in unsigned arithmetic, because signed overflow is undefined: 2147483647 plus 1 wraps to
// -2147483648. An index outside the table changes nothing.
void CSteamStats::AddToStat(int stat, int32_t amount)
{
    if (IsStat(stat))
        m_pStats[stat].m_iValue = static_cast<int32_t>(static_cast<uint32_t>(m_pStats[stat].m_iValue) +
                                                       static_cast<uint32_t>(amount));
}

// A profile given through SetProfile wins over the game actor's. The result is null when neither
// exists, and callers have to expect that.
CProfile* CSteamStats::Profile() const
{
    if (m_pProfile)
        return m_pProfile;
    const CActorGame* actor = CGame::GetInstance().GetGameActor();
    return actor ? actor->GetProfile() : nullptr;
}

void CSteamStats::RequestStats()
{
    LogMessage(LOG_POS, "Requesting Steam stats");
    if (HasService())
        m_kClient.RequestCurrentStats(kApplicationId);
}

// Pushes the whole table, not just the entry that changed, and then asks the service to keep it.
void CSteamStats::StoreStats()
{
    if (!HasService())
        return;
    Platform::CUserStats& stats = m_kClient.GetUserStats();
    for (int i = 0; i < StatCount; ++i)
    {
        if (m_pStats[i].m_iType != kStatTypeInt)
        {
            Common::ShowAssert("Stat Type not handled yet");
            continue;
        }
        stats.SetStat(m_pStats[i].m_pszApiName, m_pStats[i].m_iValue);
    }
    m_kClient.StoreStats(kApplicationId);
}

// Does nothing for an index outside the name table or while the service is down. An achievement
// already held returns early, so it causes no store even when store is true.
void CSteamStats::SetAchievement(int index, bool store)
{
    const char* name = GetAchievementApiName(index);
    if (!HasService() || !name)
        return;
    bool achieved = false;
    Platform::CUserStats& stats = m_kClient.GetUserStats();
    // When the service cannot tell the state, the achievement is set anyway.
    if (stats.GetAchievement(name, achieved) && achieved)
        return;
    stats.SetAchievement(name);
    if (store)
        StoreStats();
}

// Tries the kinds in a fixed order, and the first branch that fits ends the call. Amount feeds the
// added statistics and the avatar kills, key feeds the distinct ones, and value is read only for
// LevelUpReputation. A kind that no branch knows changes and stores nothing.
void CSteamStats::OnGameEvent(int32_t amount, EAchType kind, int32_t key, int32_t value)
{
    if (kind == FreeCultCharacter || kind == FreeDiveCharacter)
    {
        SetAchievement(kAchievementEarnFreeUnit, true);
        return;
    }
    if (kind == LevelUpReputation)
    {
        // Only a value of exactly 9 unlocks DUNGEON_LEVEL_10; other values leave without a store.
        if (value == 9)
            SetAchievement(kAchievementDungeonLevel10, true);
        return;
    }
    if (const int stat = AddedStatOf(kind); stat >= 0)
    {
        AddToStat(stat, amount);
        StoreStats();
        return;
    }
    if (kind == KillAvatar)
    {
        AddToStat(Stat_AvatarKilled, amount);
        // This counter starts at 0 with each object and is not sent to the service, unlike the
        // statistic above, which continues from the value loaded.
        m_iAvatarsKilled += amount;
        if (m_iAvatarsKilled == kAvatarKillsForAchievement)
            SetAchievement(kAchievementKillAvatarSingle, true);
        // Still needed after SetAchievement, which stores only when it newly sets the achievement;
        // the kill has to be saved on every event.
        StoreStats();
        return;
    }
    if (const int stat = DistinctStatOf(kind); stat >= 0)
    {
        // The profile's result replaces the statistic instead of being added, and amount plays no
        // part. Without a profile the old value stays and is stored again.
        if (CProfile* profile = Profile())
            SetStatValue(stat, profile->RecordDistinct(kind, key));
        StoreStats();
    }
}

// Overwrites every integer entry of the local table with the service's value.
void CSteamStats::ReadStatsFromService()
{
    const Platform::CUserStats& stats = m_kClient.GetUserStats();
    for (int i = 0; i < StatCount; ++i)
    {
        if (m_pStats[i].m_iType != kStatTypeInt)
        {
            Common::ShowAssert("Stat Type not handled yet");
            continue;
        }
        int32_t value = 0;
        // A statistic the service cannot supply becomes 0 rather than keeping its local value.
        m_pStats[i].m_iValue = stats.GetStat(m_pStats[i].m_pszApiName, value) ? value : 0;
    }
}

// Handles the reply to RequestStats. A failed result is logged and leaves the table as it was.
void CSteamStats::OnUserStatsReceived(const Platform::UserStatsReceived_t& received)
{
    if (received.m_nGameID != kApplicationId)
        return;
    if (received.m_eResult != Platform::kResultOK)
    {
        LogMessage(LOG_POS, "RequestStats - failed\n");
        return;
    }
    LogMessage(LOG_POS, "Received stats and achievements from Steam");
    ReadStatsFromService();
}

// Success needs no work, since the table already holds what was sent.
void CSteamStats::OnUserStatsStored(const Platform::UserStatsStored_t& stored)
{
    if (stored.m_nGameID != kApplicationId)
        return;
    if (stored.m_eResult == Platform::kResultOK)
        return;
    // The service refused some values, so the table is reloaded to agree with what the service
    // holds. Any other failure only asserts and logs, and the local values stay for the next
    // store.
    if (stored.m_eResult == Platform::kResultInvalidParam)
    {
        LogMessage(LOG_POS, "StoreStats - some failed to validate");
        ReadStatsFromService();
        return;
    }
    Common::ShowAssert("StoreStats - failed");
    LogMessage(LOG_POS, "StoreStats - failed");
}
} // namespace Gnar

// CDungeonAchievements: a player dungeon's in-game achievements, five rows of progress records
// (one row per achievement class, in the order of the clan's achievement list), and
// RecordGameEvent, the one hub every rule reports its game events to. A completed achievement
// grants tech points, so the rows are lockstep state; the statistics hear of the local player's
// events only.
#pragma once

#include <cstdint>

#include "Common/Utils/Array.h"

namespace ZorRenderer
{
class Serializer;
}

namespace Gnar
{
class CActorSession;
class CDataSheet_Achievement;

// The achievement classes: the rows of a dungeon's achievements (Undefined: an event no row counts).
enum EAchievementClass : int32_t
{
    AchievementUndefined = -1,
    AchievementCraft = 0,
    AchievementUnit = 1,
    AchievementRoom = 2,
    AchievementGeneric = 3,
    AchievementReputation = 4,
};

// The kinds of achievement events, shared with the scripts.
enum EAchType : int32_t
{
    CraftItem = 1,
    EquipArmor = 2,
    UseTrap = 3,
    CraftPotion = 4,
    EquipBanner = 5,
    CraftCharacter = 6,
    LevelUpCharacter = 7,
    LevelUpSquad = 8,
    FreeCultCharacter = 9,
    FreeTortureCharacter = 10,
    FreeDiveCharacter = 11,
    Dig = 12,
    BuildRoom = 13,
    UseCultTortDive = 14,
    RaidSucces = 15,
    UseMana = 16,
    UseMark = 17,
    GetMushroom = 18,
    GetMaterial = 19,
    GetMagicObject = 20,
    GetBloodContract = 21,
    GetJewels = 22,
    LevelUpReputation = 23,
    KillHero = 24,
    CastLightning = 25,
    TpEarnedRoom = 26,
    PrisonerSold = 27,
    DrunkHero = 28,
    KillAvatar = 29,
    CastSacrifice = 30,
    UnlockRune = 31,
    KillMiniBoss = 32,
    TriggerGrTrap = 33,
    TriggerWaTrap = 34,
    TriggerDWTrap = 35,
    CraftFiendUnit = 36,
    CraftSoullessUnit = 37,
    WinSkirmishNoDie = 38,
    CraftEverything = 39,
};

// The progress of one achievement of a row.
class CAchievementProgress
{
public:
    explicit CAchievementProgress(const CDataSheet_Achievement* achievement) : m_pAchievement(achievement) {}

    const CDataSheet_Achievement* m_pAchievement; // not owned
    int32_t m_iValue = 0;
    bool m_bDone = false;
    // The keys already counted (distinct achievements only).
    Common::TArray<uint32_t> m_aKeys;
};

class CDungeonAchievements
{
public:
    static constexpr int kClasses = 5;

    CDungeonAchievements() = default;
    ~CDungeonAchievements() { Clear(); }
    CDungeonAchievements(const CDungeonAchievements&) = delete;
    CDungeonAchievements& operator=(const CDungeonAchievements&) = delete;

    // The world and the owning dungeon (not saved by this piece's owner).
    void Setup(CActorSession* session, int8_t dungeonIndex);
    // Rebuilds the rows from the achievement list of the scenario's clan entry (entry 0 for a
    // clan outside the list); nothing without a scenario, clan or list.
    void Init(int32_t clan);
    // Appends a record to a row 0..4 (false outside).
    bool AddProgress(int32_t achievementClass, const CDataSheet_Achievement* achievement);
    // One event of a class: every open record of its type and filter counts the amount (a
    // distinct one once per key) and completes at its target.
    void OnEvent(int32_t achievementClass, int32_t eventType, int32_t amount, uint32_t key, int32_t filter);
    // Deletes every record.
    void Clear();
    // The dungeon index, the clan (written as given; a read rebuilds the rows from it), then
    // per class its completion count, its record count and its records. A record count unlike
    // the rebuilt row fails the read.
    void Serialize(ZorRenderer::Serializer s, int32_t clan);

    int8_t GetDungeonIndex() const { return m_iDungeonIndex; }
    // The records of a row; an empty list outside 0..4.
    const Common::TArray<CAchievementProgress*>& GetRow(int32_t achievementClass) const;
    // 0 minus the completions of a row.
    int32_t GetCompletions(int32_t achievementClass) const;

private:
    void Complete(int32_t achievementClass, CAchievementProgress& progress);

    int8_t m_iDungeonIndex = 0;
    Common::TArray<CAchievementProgress*> m_aRows[kClasses]; // owned
    int32_t m_aiCompletions[kClasses] = {};
    CActorSession* m_pSession = nullptr; // not owned
};

// Reports a game event (achievement class or -1, event type, dungeon, amount, key, filter):
// nothing while a save loads; the achievements of a player dungeon count it, and the
// statistics hear of the local player's events, without the class.
void RecordGameEvent(CActorSession& session, int32_t achievementClass, int32_t eventType, int8_t dungeon,
                     int32_t amount, uint32_t key, int32_t filter);
} // namespace Gnar

// CDungeonEconomy: the counters a player dungeon spends and fills: mana and its cap, reputation
// and the dungeon level it leads to, the stock by item type with the storehouse and treasure
// content, tech points, the worker, monster and trap allowances, the five squad slots and the
// card modifiers of the player's deck. Held by value by the player dungeon; every change runs
// inside the lockstep step, and each step its sync sum goes to "DungeonStats" and "Crc".
// The local player's interface hears of the changes through notices and event labels.
#pragma once

#include <cstdint>

namespace ZorRenderer
{
class Serializer;
}

namespace Gnar
{
class CActorSession;
class CDataSheet_Config;
class CDataSheet_Ingredients;
template <typename T> class TSheetRecords;
struct NetSyncCrcs;

// The kinds of goods a dungeon keeps (0 is not used).
enum EItemType : int32_t
{
    ItemMush = 1,
    ItemJewels = 2,
    ItemArtifact = 3,
    ItemContract = 4,
    ItemMaterial = 5,
    ItemHero = 6,
    ItemTrap = 7
};

// The reputation counters (0 is not used).
enum EReputationType : int32_t
{
    ReputationRich = 1,
    ReputationMagic = 2,
    ReputationEvil = 3
};

// The card modifiers the player's deck grants.
enum ECardModifiers : int32_t
{
    PrisonDrop = 0,
    MaxTraps = 1,
    MaxSquads = 2,
    FreeTP = 3,
    ExtraTechOn6 = 4,
    MinionSpawnNoCooldown = 5,
    RoomBuildLessMana = 6,
    TrapCostLess = 7,
    BreweryBonus = 8,
    MaxWorkers = 9,
    TrapMoreUses = 10,
    MoreCardDrops = 11,
    MoreFreeUnit = 12,
    SpellCostLess = 13,
    FasterTraining = 14,
    MoreMush = 15,
    XpBoostMinion = 16,
    XpBoostBlooded = 17,
    XpBoostUndead = 18,
    XpBoostDemon = 19,
    PrisonerTrainingBonus = 20,
    CheaperTechUnlock = 21,
    XpBoostHealer = 22,
    XpBoostTank = 23,
    ArmorReturn = 24,
    TrapReturn = 25,
    RangeBonus = 26,
    CQCBonus = 27,
    CardExtraTechOnDeck = 28,
    LightningLessCooldown = 29
};

class CDungeonEconomy
{
public:
    static constexpr int kItemTypes = 8;
    static constexpr int kReputations = 4;
    static constexpr int kSquadSlots = 5;
    static constexpr int kCardModifiers = 30;
    // The worker allowance a dungeon of clan TheUnlivings (1) starts with.
    static constexpr int32_t kUnlivingsWorkers = 2;
    static constexpr int32_t kStartTraps = 5;
    // The mana cap rises by this while an Arcanium room counts.
    static constexpr int32_t kArcaniumMana = 50;
    // Gold is kept in the Artifact entry (jewels and contracts count there).
    static constexpr int32_t kGoldItem = ItemArtifact;

    // The game world gives the configuration, the rooms and the presentation; without one
    // (a bare economy) the tables are empty and nothing is shown. The initial squad slots are
    // granted silently.
    explicit CDungeonEconomy(CActorSession* session = nullptr);
    // Sets the dungeon index; clan 1 starts with two workers; grants level 0; the mana cap
    // becomes the configuration's.
    void Init(int8_t dungeonIndex, int32_t clan);

    // Mana, clamped to 0..cap; a spend records UseMana with the requested amount.
    void AlterMana(int32_t amount);
    int32_t GetMana() const { return m_iMana; }
    int32_t GetMaxMana() const { return m_iMaxMana; }
    // The cap: maxMana, 50 more while an Arcanium room counts.
    int32_t GetManaCap() const;
    // maxMana never goes below 0; mana is left as it is.
    void ModMaxMana(int32_t delta);
    // The Arcanium rooms' count; returns the count before.
    int32_t AlterArcaniumCount(int32_t delta);
    int32_t GetArcaniumCount() const { return m_iArcaniumCount; }

    // The one way reputation changes: the Magic counter, then the level. Nothing for 0 or while
    // a cut-scene zone runs.
    void AlterReputation(int32_t amount);
    // Reputation by type 1..3 (others read 0).
    int32_t GetReputation(int32_t type) const;
    int32_t GetReputationSum() const;
    int32_t GetPeakReputation() const { return m_iPeakReputation; }
    int32_t GetDungeonLevel() const { return m_iDungeonLevel; }
    // The level reached by the reputation sum; it never goes down, and only the reached
    // entry's extra workers and traps are added.
    void UpdateDungeonLevel();
    // The level gauge: the peak against the next threshold.
    float GetLevelProgress() const;

    // One more squad slot: label, notice 33 for the local dungeon, then the scripts.
    void UnlockSquadSlot();
    // Stores a squad id in the preferred slot when free, else the first free one; counts it
    // whether stored or not; notice 19.
    void AssignSquadSlot(int32_t preferredSlot, int16_t squadId);
    // The slot 0..4 holding the id, or -1.
    int32_t FindSquadSlot(int16_t squadId) const;
    // A squad goes: every slot holding its id is freed and the count falls.
    void ReleaseSquadSlot(int16_t squadId);
    int16_t GetSquadId(int32_t slot) const;
    int32_t GetSquadSlots() const { return m_iSquadSlots; }
    int32_t GetSquadCount() const { return m_iSquads; }
    int32_t GetSquadUnlockIndex() const { return m_iSquadUnlockIndex; }

    // Tech points, never below 0; a gain counts, every sixth with ExtraTechOn6 gives one more.
    void AlterTechPoints(int32_t amount, bool showAlert);
    int32_t GetTechPoints() const { return m_iTechPoints; }
    int32_t GetTechPointGains() const { return m_iTechPointGains; }

    // Stores up to the capacity (lowering a counter above it); returns the change.
    int32_t StoreItem(int32_t amount, int32_t itemType, bool recordEvent);
    // Takes at most what is held; returns what was taken.
    int32_t TakeItem(int32_t itemType, int32_t amount);
    // The stock of an item type (Jewels and Contract read the Artifact entry); 0 outside 1..7.
    int32_t GetItem(int32_t type) const;
    int32_t GetMaterial() const { return GetItem(ItemMaterial); }
    int32_t GetGold() const { return GetItem(kGoldItem); }
    int32_t GetStoredGoods() const { return m_iStoredGoods; }
    int32_t GetStoredTreasure() const { return m_iStoredTreasure; }
    void AlterStorehouses(int32_t amount);
    void AlterTreasurePits(int32_t amount);
    int32_t GetStorehouses() const { return m_iStorehouses; }
    int32_t GetTreasurePits() const { return m_iTreasurePits; }

    // Ingredients of a recipe or package, in list order; Material of a trap recipe (kind 5) is
    // lowered by TrapCostLess percent.
    bool CanAfford(const TSheetRecords<CDataSheet_Ingredients>& ingredients, int32_t recipeKind) const;
    // Pays in list order; false at the first one short (those before stay paid).
    bool PayIngredients(const TSheetRecords<CDataSheet_Ingredients>& ingredients, int32_t recipeKind);
    // Stores back what paying took, without events, up to the capacity.
    void RestoreIngredients(const TSheetRecords<CDataSheet_Ingredients>& ingredients, int32_t recipeKind);

    // Derived limits.
    int32_t GetWorkerAllowance() const;
    int32_t GetTrapAllowance() const;
    int32_t GetMonsterAllowance() const;
    bool CanFormSquad() const { return m_iSquads < m_iSquadSlots; }
    // Storehouse capacity of Mush and of Material, each.
    int32_t GetStorehouseCapacity() const;
    int32_t GetTreasureCapacity() const;

    // Kept by the characters.
    int32_t GetBaseMaxWorkers() const { return m_iBaseMaxWorkers; }
    int32_t GetBaseMaxTraps() const { return m_iBaseMaxTraps; }
    int32_t GetWorkers() const { return m_iWorkers; }
    void AlterWorkers(int32_t amount) { m_iWorkers += amount; }
    int32_t GetMonsters() const { return m_iMonsters; }
    void AlterMonsters(int32_t amount) { m_iMonsters += amount; }
    int32_t GetReserved() const { return m_iReserved; }

    // The card modifiers (index 0..29; others read 0 and are never set).
    int32_t GetCardModifier(int32_t index) const;
    void SetCardModifier(int32_t index, int32_t value);

    int8_t GetDungeonIndex() const { return m_iDungeonIndex; }
    CActorSession* GetSession() const { return m_pSession; }
    void SetSession(CActorSession* session) { m_pSession = session; }

    // The fifteen counters of the step's sums, added with wrapping 32-bit arithmetic.
    int32_t GetSyncSum() const;
    // The sync sum to "DungeonStats" (and so to "Crc").
    void AddSyncValues(NetSyncCrcs& sums) const;
    // The nine rows of the saved piece; a read stores nothing unless every row was sound.
    void Serialize(ZorRenderer::Serializer s);

private:
    const CDataSheet_Config* Config() const;
    bool IsLocal() const;
    // Counts of 1..7 read Jewels and Contract as Artifact; -1 outside.
    static int32_t Slot(int32_t itemType);
    // The initial squad slots from the squad-unlock table (construction only).
    void UpdateSquadSlots();
    // The stock props of the storehouse and treasure rooms.
    void RefreshStockRooms(bool storehouses, bool treasure) const;
    void RecordEvent(int32_t achievementClass, int32_t type, int32_t amount, int32_t filter) const;
    // The ingredient's amount with the trap discount on Material.
    int32_t IngredientAmount(const CDataSheet_Ingredients& ingredient, int32_t recipeKind) const;

    // The fields in order.
    int8_t m_iDungeonIndex = 0;
    int32_t m_iMana = 0;
    int32_t m_iMaxMana = 0;
    int32_t m_iArcaniumCount = 0;
    int32_t m_aiReputation[kReputations] = {};
    int32_t m_iPeakReputation = 0;
    int32_t m_iDungeonLevel = -1;
    int32_t m_iSquadUnlockIndex = -1;
    int32_t m_iTechPoints = 0;
    int32_t m_iTechPointGains = 0;
    int32_t m_aiItems[kItemTypes] = {};
    int32_t m_iStorehouses = 0;
    int32_t m_iTreasurePits = 0;
    int32_t m_iStoredGoods = 0;
    int32_t m_iStoredTreasure = 0;
    int32_t m_iBaseMaxWorkers = 0;
    int32_t m_iWorkers = 0;
    int32_t m_iMonsters = 0;
    int32_t m_iBaseMaxTraps = kStartTraps;
    int32_t m_iReserved = 0;
    int16_t m_aiSquadIds[kSquadSlots] = {-1, -1, -1, -1, -1};
    int32_t m_iSquadSlots = 0;
    int32_t m_iSquads = 0;
    int32_t m_aiCardModifiers[kCardModifiers] = {};

    CActorSession* m_pSession = nullptr; // not owned, not saved
};
} // namespace Gnar

// CDungeonEconomy: the counters a player dungeon spends and fills: mana and its cap,
// reputation, the dungeon level, the stock by item type with the storehouse and treasure
// content, tech points, worker, monster and trap allowances, squad slots, the room price
// reduction and the package discount. Held by value by the player dungeon; every change runs
// inside the lockstep step, and each step its sync sum goes to "DungeonStats" and "Crc".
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

class CDungeonEconomy
{
public:
    static constexpr int kItemTypes = 8;
    static constexpr int kReputations = 4;
    static constexpr int kSquadSlots = 5;
    static constexpr int kCardModifiers = 30;
    // The worker allowance a dungeon of style 1 starts with.
    static constexpr int32_t kStyleOneWorkers = 2;
    // Gold is kept in the Artifact entry (jewels and contracts count there) and stored in the
    // treasure pits.
    static constexpr int32_t kGoldItem = ItemArtifact;

    CDungeonEconomy();

    // Set-up for a dungeon: its index, the style's start value and the starting mana cap of
    // the general configuration (none: 0).
    void Init(int8_t dungeon, int32_t style, const CDataSheet_Config* config);

    // The stock of an item type; 0 (and nothing changed) outside 1..7.
    int32_t GetItem(int32_t type) const;
    void AlterItem(int32_t type, int32_t amount);
    // Material paid for rooms: the counter and the storehouse content change together.
    int32_t GetMaterial() const { return GetItem(ItemMaterial); }
    void PayMaterial(int32_t amount);
    // Gold paid for packages and squads: the counter and the treasure content change together.
    int32_t GetGold() const { return GetItem(kGoldItem); }
    void AlterGold(int32_t amount);

    int32_t GetStoredGoods() const { return m_iStoredGoods; }
    int32_t GetStoredTreasure() const { return m_iStoredTreasure; }
    // Reputation by type 1..3 (0 reads 0).
    int32_t GetReputation(int32_t type) const;
    void SetReputation(int32_t type, int32_t value);
    int32_t GetPeakReputation() const { return m_iPeakReputation; }
    // The one way the running game changes reputation: Magic reputation by the amount, then
    // the dungeon level (nothing for 0; the caller skips it while a cut-scene zone runs).
    void AlterReputation(int32_t amount);
    int32_t GetDungeonLevel() const { return m_iDungeonLevel; }
    // The reputation sum raises the peak; the level becomes the first entry of the level table
    // whose threshold the sum does not pass, when that is above the current one (the level
    // never goes down), and that entry's extra workers and traps are added.
    void UpdateDungeonLevel();
    int32_t GetMana() const { return m_iMana; }
    int32_t GetMaxMana() const { return m_iMaxMana; }
    int32_t GetBaseMaxWorkers() const { return m_iBaseMaxWorkers; }
    // The dungeon's workers and monster population, kept by its characters.
    int32_t GetWorkers() const { return m_iWorkers; }
    void SetWorkers(int32_t workers) { m_iWorkers = workers; }
    int32_t GetMonsters() const { return m_iMonsters; }
    void SetMonsters(int32_t monsters) { m_iMonsters = monsters; }
    int32_t GetBaseMaxTraps() const { return m_iBaseMaxTraps; }
    int32_t GetSquadSlots() const { return m_iSquadSlots; }
    // The squads the dungeon has.
    int32_t GetSquadCount() const { return m_iSquads; }
    // One more squad slot; for the local dungeon notice 33, then "DeliverNoticeNewAvailableSquad"
    // with the dungeon index and the slot count.
    void UnlockSquadSlot(CActorSession& session);
    // The word that, when not 0, lowers the squad-unlock table index by one.
    int32_t GetReserved() const { return m_iReserved; }
    int32_t GetRoomPriceReduction() const { return m_iRoomPriceReduction; }
    void SetRoomPriceReduction(int32_t percent) { m_iRoomPriceReduction = percent; }
    int32_t GetPackageDiscount() const { return m_iPackageDiscount; }
    void SetPackageDiscount(int32_t discount) { m_iPackageDiscount = discount; }
    int8_t GetDungeonIndex() const { return m_iDungeonIndex; }

    // The fifteen counters of the step's sums, added with wrapping 32-bit arithmetic.
    int32_t GetSyncSum() const;
    // The sync sum to "DungeonStats" (and so to "Crc").
    void AddSyncValues(NetSyncCrcs& sums) const;
    // Every field in order.
    void Serialize(ZorRenderer::Serializer s);

private:
    // The fields in order.
    int8_t m_iDungeonIndex = -1;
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
    int32_t m_iBaseMaxTraps = 5;
    int32_t m_iReserved = 0;
    int16_t m_aiSquadIds[kSquadSlots] = {-1, -1, -1, -1, -1};
    int32_t m_iSquadSlots = 0;
    int32_t m_iSquads = 0;
    int32_t m_aiCardModifiers[kCardModifiers] = {};
    int32_t m_iRoomPriceReduction = 0;
    int32_t m_iPackageDiscount = 0;

    const CDataSheet_Config* m_pConfig = nullptr; // the level table; not saved
};
} // namespace Gnar

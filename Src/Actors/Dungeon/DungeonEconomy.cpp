// The dungeon economy: its set-up, mana, reputation and the dungeon level, squad slots, tech
// points, storing and taking goods, ingredients, its sync sum and its saved piece.
#include "Src/Actors/Dungeon/DungeonEconomy.h"

#include <algorithm>
#include <initializer_list>
#include <limits>
#include <string>

#include "Common/Logger.h"
#include "Common/Math/Scalar.h"
#include "Common/Serialization/Serializer.h"
#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Actors/Dungeon/DungeonAchievements.h"
#include "Src/Actors/Room/ActorRoom.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Database/SheetFields.h"
#include "Src/Database/Sheets/DataSheet_Config.h"
#include "Src/Database/Sheets/DataSheet_DungeonLevel.h"
#include "Src/Database/Sheets/DataSheet_Ingredients.h"
#include "Src/Database/Sheets/DataSheet_TreasureLevel.h"
#include "Src/Game/GameNotice.h"
#include "Src/Lua/LuaParams.h"
#include "Src/Net/NetSyncCrcs.h"

namespace Gnar
{
namespace
{
constexpr int kNoticeSquadAssigned = 19;
constexpr int kNoticeTechPoints = 31;
constexpr int kNoticeNewSquadSlot = 33;
// The recipe kind of traps, whose Material the TrapCostLess card lowers.
constexpr int32_t kTrapRecipe = 5;
// The buffer of the level label.
constexpr size_t kLevelLabelSize = 64;
// Every sixth gain gives one more point with the ExtraTechOn6 card.
constexpr int32_t kExtraTechEveryGains = 6;

// Wrapping 32-bit sum of the values.
int32_t WrappingSum(std::initializer_list<int32_t> values)
{
    // The sum runs in unsigned arithmetic because signed overflow is undefined in C++, while
    // unsigned addition wraps. The order of the values does not change the result.
    uint32_t sum = 0;
    for (int32_t value : values)
        sum += static_cast<uint32_t>(value);
    return static_cast<int32_t>(sum);
}

// Packs the two numbers a notice carries. The id is narrowed to 16 bits, so only values in
// -32768..32767 arrive unchanged.
NoticeParams Notice(int32_t value, int32_t id)
{
    NoticeParams params;
    params.m_iValue = value;
    params.m_iId = static_cast<int16_t>(id);
    return params;
}
} // namespace

// The field defaults are in place before the body runs, so the slot table is read with a stored
// treasure of 0 and an unlock index of -1. Without a session there is no table and the slot count
// stays 0.
CDungeonEconomy::CDungeonEconomy(CActorSession* session) : m_pSession(session)
{
    UpdateSquadSlots();
}

void CDungeonEconomy::Init(int8_t dungeonIndex, int32_t clan)
{
    // The index goes first, since the level grant below records an event under it and compares it
    // with the local dungeon.
    m_iDungeonIndex = dungeonIndex;
    // This assigns rather than adds, so it must come before UpdateDungeonLevel, which adds the
    // level's worker bonus on top. In the other order the bonus would be lost for clan 1.
    if (clan == 1)
        m_iBaseMaxWorkers = kUnlivingsWorkers;
    UpdateDungeonLevel();
    const CDataSheet_Config* config = Config();
    m_iMaxMana = config ? config->MaxMana : 0;
}

// Null without a session, and also when the session has no configuration, so each user of the
// tables checks the result first.
const CDataSheet_Config* CDungeonEconomy::Config() const
{
    return m_pSession ? m_pSession->GetConfig() : nullptr;
}

// True implies that the session is set. UpdateDungeonLevel and AlterTechPoints rely on this when
// they use the session with no check of their own.
bool CDungeonEconomy::IsLocal() const
{
    return m_pSession && m_iDungeonIndex == m_pSession->GetLocalDungeonIndex();
}

void CDungeonEconomy::RecordEvent(int32_t achievementClass, int32_t type, int32_t amount,
                                  int32_t filter) const
{
    if (m_pSession)
        RecordGameEvent(*m_pSession, achievementClass, type, m_iDungeonIndex, amount, 0, filter);
}

// Mana.

int32_t CDungeonEconomy::GetManaCap() const
{
    // The bonus depends on the count being above 0, not on its size: with maxMana 100, one
    // Arcanium room or three give 150.
    return Common::SaturateInt32(int64_t(m_iMaxMana) + (m_iArcaniumCount > 0 ? kArcaniumMana : 0));
}

void CDungeonEconomy::AlterMana(int32_t amount)
{
    // The sum is made in 64 bits and then clamped. The inner max keeps the upper bound from
    // falling under 0, because std::clamp needs its bounds in order. Mana left above a lowered cap
    // comes down here at the next call, even with an amount of 0.
    m_iMana = std::clamp(Common::SaturateInt32(int64_t(m_iMana) + amount), 0, std::max(GetManaCap(), 0));
    // A spend beyond the stock still counts in full: with 30 mana, -50 leaves 0 and records 50.
    // The negation is done in 64 bits because the lowest 32-bit value has no positive counterpart.
    if (amount < 0)
        RecordEvent(AchievementGeneric, EAchType::UseMana, Common::SaturateInt32(-int64_t(amount)), 0);
}

void CDungeonEconomy::ModMaxMana(int32_t delta)
{
    m_iMaxMana = std::max(Common::SaturateInt32(int64_t(m_iMaxMana) + delta), 0);
}

int32_t CDungeonEconomy::AlterArcaniumCount(int32_t delta)
{
    // The old count is returned so that a caller can tell whether this change crossed 0, the point
    // where the mana cap changes.
    const int32_t before = m_iArcaniumCount;
    m_iArcaniumCount = Common::SaturateInt32(int64_t(m_iArcaniumCount) + delta);
    return before;
}

// Reputation and the dungeon level.

int32_t CDungeonEconomy::GetReputation(int32_t type) const
{
    return type > 0 && type < kReputations ? m_aiReputation[type] : 0;
}

int32_t CDungeonEconomy::GetReputationSum() const
{
    return WrappingSum(
        {m_aiReputation[ReputationRich], m_aiReputation[ReputationMagic], m_aiReputation[ReputationEvil]});
}

void CDungeonEconomy::AlterReputation(int32_t amount)
{
    // The goods methods come through here too, so while a cut-scene zone runs, treasure still
    // moves but reputation stays as it was.
    if (amount == 0 || (m_pSession && m_pSession->GetActiveCutSceneZone()))
        return;
    m_aiReputation[ReputationMagic] =
        Common::SaturateInt32(int64_t(m_aiReputation[ReputationMagic]) + amount);
    UpdateDungeonLevel();
}

void CDungeonEconomy::UpdateDungeonLevel()
{
    // The peak is updated before the configuration check, so it is kept even when there are no
    // level tables.
    const int32_t sum = GetReputationSum();
    m_iPeakReputation = std::max(m_iPeakReputation, sum);
    const CDataSheet_Config* config = Config();
    if (!config)
        return;
    const auto& levels = config->DungeonLevels;
    int32_t found = -1;
    // Takes the first entry whose threshold is at least the sum. With thresholds 0, 100 and 300, a
    // sum of 100 finds entry 1, 101 finds entry 2, and 301 finds none. Null rows are passed over,
    // so the entry found can be dereferenced below.
    for (int32_t i = 0; i < levels.Count() && found < 0; ++i)
        if (const CDataSheet_DungeonLevel* level = levels.GetAt(i); level && level->Reputation >= sum)
            found = i;
    // Past the last threshold, and never downwards: nothing changes.
    if (found < 0 || found <= m_iDungeonLevel)
        return;
    const CDataSheet_DungeonLevel& reached = *levels.GetAt(found);
    // Only the reached entry's bonuses, also when levels are skipped.
    m_iBaseMaxWorkers += reached.MaxWorkersBonus;
    m_iBaseMaxTraps += reached.MaxTrapsBonus;
    RecordEvent(AchievementReputation, EAchType::LevelUpReputation, 1, found);
    // While a game is loading the level is still granted and recorded, but no label is shown.
    if (IsLocal() && !m_pSession->GetHost().IsGameLoading())
    {
        ISessionHost& host = m_pSession->GetHost();
        // Levels count from 0 in the table and from 1 in the label, so entry 2 is shown as 3.
        const std::string label =
            host.FormatText("message:ingameevent.description_7", found + 1, kLevelLabelSize);
        host.AddEventLabel(label.c_str(), kEventColour, 0, nullptr, false);
    }
    // Stored last: the event and the label above run while GetDungeonLevel still gives the old
    // level.
    m_iDungeonLevel = found;
}

float CDungeonEconomy::GetLevelProgress() const
{
    const CDataSheet_Config* config = Config();
    // The level is -1 until the first grant, and a loaded level may lie outside the table; both
    // read as an empty gauge.
    if (!config || m_iDungeonLevel < 0 || m_iDungeonLevel >= config->DungeonLevels.Count())
        return 0.0f;
    const auto& levels = config->DungeonLevels;
    const CDataSheet_DungeonLevel* level = levels.GetAt(m_iDungeonLevel);
    const CDataSheet_DungeonLevel* previous =
        m_iDungeonLevel > 0 ? levels.GetAt(m_iDungeonLevel - 1) : nullptr;
    // The threshold is the divisor below, so a first entry with threshold 0 must leave here.
    if (!level || level->Reputation == 0)
        return 0.0f;
    const int32_t base = previous ? previous->Reputation : 0;
    return static_cast<float>(m_iPeakReputation - base) / static_cast<float>(level->Reputation);
}

// Squad slots.

void CDungeonEconomy::UpdateSquadSlots()
{
    const CDataSheet_Config* config = Config();
    if (!config)
        return;
    const auto& table = config->TreasureLevels;
    int32_t found = -1;
    // Looks for the first entry whose Treasure is at least the stored treasure, the same search as
    // for the dungeon level.
    for (int32_t i = 0; i < table.Count() && found < 0; ++i)
        if (const CDataSheet_TreasureLevel* entry = table.GetAt(i);
            entry && entry->Treasure >= m_iStoredTreasure)
            found = i;
    if (found < 0)
        return;
    // Unlike the level bonuses, the slots of the entries passed over are added too. From index -1
    // to a found entry 2, the Squads of entries 0, 1 and 2 are summed. Starting after the stored
    // index keeps an entry from being granted twice.
    for (int32_t j = m_iSquadUnlockIndex + 1; j <= found; ++j)
        if (const CDataSheet_TreasureLevel* entry = table.GetAt(j))
            m_iSquadSlots += entry->Squads;
    m_iSquadUnlockIndex = found;
}

void CDungeonEconomy::UnlockSquadSlot()
{
    // The slot is granted before the session check, so a bare economy counts it too, and the
    // notice and the script get the new total.
    ++m_iSquadSlots;
    if (!m_pSession)
        return;
    ISessionHost& host = m_pSession->GetHost();
    if (IsLocal())
    {
        host.AddEventLabel("voiceactedmess:newsquad.description", kEventColour, 0, nullptr, true);
        host.DeliverNotice(kNoticeNewSquadSlot, Notice(m_iSquadSlots, m_iDungeonIndex));
    }
    // The script call is outside the local check: it runs for a dungeon of any player, with the
    // index telling which one.
    TLuaParams<int32_t, int32_t> params(m_iDungeonIndex, m_iSquadSlots);
    host.CallScript("DeliverNoticeNewAvailableSquad", &params);
}

void CDungeonEconomy::AssignSquadSlot(int32_t preferredSlot, int16_t squadId)
{
    // An id of -1 marks an empty slot, so searching for -1 gives the first free one. With slot 0
    // taken and slot 1 empty, a preferred slot of 0 ends in slot 1. A preferred slot out of range,
    // such as -1, simply asks for the first free one, and -1 comes back when all five are taken.
    int32_t slot = preferredSlot >= 0 && preferredSlot < kSquadSlots && m_aiSquadIds[preferredSlot] == -1
                       ? preferredSlot
                       : FindSquadSlot(-1);
    if (slot >= 0)
        m_aiSquadIds[slot] = squadId;
    if (m_pSession)
        m_pSession->GetHost().DeliverNotice(kNoticeSquadAssigned, Notice(m_iDungeonIndex, squadId));
    ++m_iSquads;
}

int32_t CDungeonEconomy::FindSquadSlot(int16_t squadId) const
{
    for (int32_t slot = 0; slot < kSquadSlots; ++slot)
        if (m_aiSquadIds[slot] == squadId)
            return slot;
    return -1;
}

void CDungeonEconomy::ReleaseSquadSlot(int16_t squadId)
{
    for (int16_t& id : m_aiSquadIds)
        if (id == squadId)
            id = -1;
    // The count falls even when no slot held the id, which matches AssignSquadSlot counting squads
    // it found no slot for. Call this once for each squad assigned, or CanFormSquad will work from
    // a wrong count.
    --m_iSquads;
}

int16_t CDungeonEconomy::GetSquadId(int32_t slot) const
{
    return slot >= 0 && slot < kSquadSlots ? m_aiSquadIds[slot] : int16_t(-1);
}

// Tech points.

void CDungeonEconomy::AlterTechPoints(int32_t amount, bool showAlert)
{
    m_iTechPoints = std::max(Common::SaturateInt32(int64_t(m_iTechPoints) + amount), 0);
    if (amount <= 0)
        return;
    // This counts calls with a positive amount, not points, and it runs with or without the card.
    // With the card, a sixth gain of 10 points gives 11.
    ++m_iTechPointGains;
    if (m_aiCardModifiers[ExtraTechOn6] > 0 && m_iTechPointGains % kExtraTechEveryGains == 0)
        m_iTechPoints = Common::SaturateInt32(int64_t(m_iTechPoints) + 1);
    if (!IsLocal())
        return;
    ISessionHost& host = m_pSession->GetHost();
    // Here the new total travels as the id and the value is 0.
    host.DeliverNotice(kNoticeTechPoints, Notice(0, m_iTechPoints));
    if (showAlert)
        host.AddEventLabel("message:gamealert.description_8", kEventColour, 0, nullptr, true);
}

// Goods.

int32_t CDungeonEconomy::Slot(int32_t itemType)
{
    if (itemType < ItemMush || itemType > ItemTrap)
        return -1;
    // Jewels and contracts share the Artifact entry, so storing them fills the treasure and raises
    // reputation just as artifacts do.
    return itemType == ItemJewels || itemType == ItemContract ? int32_t(ItemArtifact) : itemType;
}

int32_t CDungeonEconomy::GetItem(int32_t type) const
{
    const int32_t slot = Slot(type);
    return slot < 0 ? 0 : m_aiItems[slot];
}

int32_t CDungeonEconomy::GetStorehouseCapacity() const
{
    const CDataSheet_Config* config = Config();
    // Three quarters of the raw space: 2 storehouses with a space of 100 give 150. The
    // multiplication comes before the division so that no fraction is dropped early.
    return config ? Common::SaturateInt32(int64_t(m_iStorehouses) * config->StorehouseSpace * 3 / 4) : 0;
}

int32_t CDungeonEconomy::GetTreasureCapacity() const
{
    const CDataSheet_Config* config = Config();
    return config ? Common::SaturateInt32(int64_t(m_iTreasurePits) * config->TreasureSpace) : 0;
}

int32_t CDungeonEconomy::StoreItem(int32_t amount, int32_t itemType, bool recordEvent)
{
    const int32_t slot = Slot(itemType);
    if (slot < 0)
    {
        LogMessage(LOG_POS, "StoreItem: item type %d is not a kind of goods, nothing stored", itemType);
        return 0;
    }
    // Mush and Material are each held against the full storehouse capacity by their own counter,
    // while m_iStoredGoods is the total of both.
    const bool goods = slot == ItemMush || slot == ItemMaterial;
    const int32_t capacity = goods ? GetStorehouseCapacity() : GetTreasureCapacity();
    const int32_t current = goods ? m_aiItems[slot] : m_iStoredTreasure;
    // The amount becomes the room left, which is negative when the stock is already over the
    // capacity: with 120 held and room for 100, storing 10 turns into -20, and -20 is returned.
    if (int64_t(current) + amount > capacity)
        amount = Common::SaturateInt32(int64_t(capacity) - current);
    // No counter or total goes below 0.
    int32_t* total = goods ? &m_iStoredGoods : slot == ItemArtifact ? &m_iStoredTreasure : nullptr;
    // A negative amount is cut to what the entry holds and then to what its total holds, so both
    // change by the same number. With 20 in the entry and 15 in the total, -30 becomes -15. Hero
    // and Trap have no total.
    amount = std::max(amount, -m_aiItems[slot]);
    if (total)
        amount = std::max(amount, -*total);
    m_aiItems[slot] += amount;
    if (total)
        *total += amount;
    if (slot == ItemMush && recordEvent)
        RecordEvent(AchievementCraft, EAchType::GetMushroom, amount, 0);
    if (slot == ItemMaterial && recordEvent)
        RecordEvent(AchievementCraft, EAchType::GetMaterial, amount, 0);
    if (slot == ItemArtifact)
    {
        // Reputation follows the amount really stored, after the limits, so it falls when the
        // store call lowered the stock.
        AlterReputation(amount);
        if (recordEvent)
            RecordEvent(AchievementReputation, EAchType::GetMagicObject, amount, 0);
    }
    RefreshStockRooms(true, true);
    return amount;
}

int32_t CDungeonEconomy::TakeItem(int32_t itemType, int32_t amount)
{
    const int32_t slot = Slot(itemType);
    if (slot < 0)
    {
        LogMessage(LOG_POS, "TakeItem: item type %d is not a kind of goods, nothing taken", itemType);
        return 0;
    }
    // A negative take takes nothing.
    const int32_t taken = std::clamp(amount, 0, std::max(m_aiItems[slot], 0));
    m_aiItems[slot] -= taken;
    if (slot == ItemMush || slot == ItemMaterial)
        m_iStoredGoods = std::max(m_iStoredGoods - taken, 0);
    if (slot == ItemArtifact)
    {
        m_iStoredTreasure = std::max(m_iStoredTreasure - taken, 0);
        // Spending treasure lowers the reputation sum again, but the peak and the dungeon level
        // stay. A take of 0 changes nothing here.
        AlterReputation(-taken);
    }
    RefreshStockRooms(true, true);
    return taken;
}

void CDungeonEconomy::AlterStorehouses(int32_t amount)
{
    // Stock is not trimmed when the capacity shrinks; the next StoreItem of that kind brings it
    // down.
    m_iStorehouses = Common::SaturateInt32(int64_t(m_iStorehouses) + amount);
    RefreshStockRooms(true, false);
}

void CDungeonEconomy::AlterTreasurePits(int32_t amount)
{
    m_iTreasurePits = Common::SaturateInt32(int64_t(m_iTreasurePits) + amount);
    RefreshStockRooms(false, true);
}

void CDungeonEconomy::RefreshStockRooms(bool storehouses, bool treasure) const
{
    // Only the rooms' look is refreshed here, so callers change their counters first. Without a
    // session or a dungeon there is nothing to refresh.
    const CActorDungeon* dungeon = m_pSession ? m_pSession->GetDungeon(m_iDungeonIndex) : nullptr;
    if (!dungeon)
        return;
    Common::TArray<CActorRoom*> rooms;
    if (storehouses)
        dungeon->GetRoomsOfType(CActorRoom::kTypeStorehouse, rooms);
    if (treasure)
        dungeon->GetRoomsOfType(CActorRoom::kTypeTreasure, rooms);
    for (CActorRoom* room : rooms)
        room->UpdateStockProps();
}

// Ingredients.

int32_t CDungeonEconomy::IngredientAmount(const CDataSheet_Ingredients& ingredient, int32_t recipeKind) const
{
    int32_t amount = Common::SaturateInt32(static_cast<int64_t>(ingredient.Amount));
    // The discount is a percentage and the division drops the fraction: 25 percent off 10 Material
    // is 75 * 10 / 100, which gives 7. The 64-bit product keeps large amounts from overflowing.
    if (recipeKind == kTrapRecipe && ingredient.Item == ItemMaterial)
        amount = Common::SaturateInt32((100 - int64_t(m_aiCardModifiers[TrapCostLess])) * amount / 100);
    return amount;
}

bool CDungeonEconomy::CanAfford(const TSheetRecords<CDataSheet_Ingredients>& ingredients,
                                int32_t recipeKind) const
{
    for (int32_t i = 0; i < ingredients.Count(); ++i)
    {
        const CDataSheet_Ingredients* ingredient = ingredients.GetAt(i);
        // Checks without taking anything. Null rows are skipped, so an empty list is affordable.
        if (ingredient && GetItem(ingredient->Item) < IngredientAmount(*ingredient, recipeKind))
            return false;
    }
    return true;
}

bool CDungeonEconomy::PayIngredients(const TSheetRecords<CDataSheet_Ingredients>& ingredients,
                                     int32_t recipeKind)
{
    for (int32_t i = 0; i < ingredients.Count(); ++i)
    {
        const CDataSheet_Ingredients* ingredient = ingredients.GetAt(i);
        if (!ingredient)
            continue;
        const int32_t amount = IngredientAmount(*ingredient, recipeKind);
        // The stock is read anew for each row, so an earlier row of the same item counts: with 10
        // Mush and two rows of 6, the first is paid and the second returns false.
        if (GetItem(ingredient->Item) < amount)
            return false;
        TakeItem(ingredient->Item, amount);
    }
    return true;
}

void CDungeonEconomy::RestoreIngredients(const TSheetRecords<CDataSheet_Ingredients>& ingredients,
                                         int32_t recipeKind)
{
    for (int32_t i = 0; i < ingredients.Count(); ++i)
        if (const CDataSheet_Ingredients* ingredient = ingredients.GetAt(i))
            StoreItem(IngredientAmount(*ingredient, recipeKind), ingredient->Item, false);
}

// Limits and card modifiers.

int32_t CDungeonEconomy::GetWorkerAllowance() const
{
    // The card part is added at each read and never goes into the base, so a changed card takes
    // effect at once and level bonuses stay separate.
    return Common::SaturateInt32(int64_t(m_iBaseMaxWorkers) + m_aiCardModifiers[MaxWorkers]);
}

int32_t CDungeonEconomy::GetTrapAllowance() const
{
    return Common::SaturateInt32(int64_t(m_iBaseMaxTraps) + m_aiCardModifiers[MaxTraps]);
}

int32_t CDungeonEconomy::GetMonsterAllowance() const
{
    const CDataSheet_Config* config = Config();
    // Four monsters for each squad slot, used or not: a base of 10 with 3 slots gives 22.
    return Common::SaturateInt32(int64_t(config ? config->MonsterLimitBase : 0) + 4 * int64_t(m_iSquadSlots));
}

int32_t CDungeonEconomy::GetCardModifier(int32_t index) const
{
    return index >= 0 && index < kCardModifiers ? m_aiCardModifiers[index] : 0;
}

void CDungeonEconomy::SetCardModifier(int32_t index, int32_t value)
{
    if (index >= 0 && index < kCardModifiers)
        m_aiCardModifiers[index] = value;
}

// Sums and the saved piece.

int32_t CDungeonEconomy::GetSyncSum() const
{
    // Adding or removing a counter changes the sum, so players in one lockstep game must run the
    // same list. The mana cap, the reputation counters, the item entries, the monster count and
    // the card modifiers are not in it.
    return WrappingSum({m_iMana, m_iDungeonLevel, m_iSquadUnlockIndex, m_iTechPoints, m_iTechPointGains,
                        m_iStorehouses, m_iTreasurePits, m_iStoredGoods, m_iStoredTreasure, m_iBaseMaxWorkers,
                        m_iWorkers, m_iBaseMaxTraps, m_iReserved, m_iSquadSlots, m_iSquads});
}

void CDungeonEconomy::AddSyncValues(NetSyncCrcs& sums) const
{
    sums.Add(NetSyncCrcs::SYNC_DUNGEON_STATS, GetSyncSum());
}

void CDungeonEconomy::Serialize(ZorRenderer::Serializer s)
{
    // A read goes into a copy that replaces the economy only when every row was sound.
    CDungeonEconomy read(*this);
    // Reading and writing share the lines below, so their order is the saved layout; a field moved
    // or added changes it for both directions.
    CDungeonEconomy& e = s.IsReading() ? read : *this;
    s.SerializeByte(&e.m_iDungeonIndex);
    for (int32_t* field : {&e.m_iMana, &e.m_iMaxMana, &e.m_iArcaniumCount})
        s.SerializeInt(field);
    // Preset for writing; a read overwrites it with the saved count. A mismatch returns early and
    // the copy is dropped, leaving the economy as it was.
    uint32_t reputations = kReputations;
    s.SerializeUInt(&reputations);
    if (reputations != kReputations)
        return s.Fail("the economy's reputation count is not 4");
    for (int32_t& reputation : e.m_aiReputation)
        s.SerializeInt(&reputation);
    for (int32_t* field : {&e.m_iPeakReputation, &e.m_iDungeonLevel, &e.m_iSquadUnlockIndex, &e.m_iTechPoints,
                           &e.m_iTechPointGains})
        s.SerializeInt(field);
    int32_t items = kItemTypes;
    s.SerializeInt(&items);
    if (items != kItemTypes)
        return s.Fail("the economy's item count is not 8");
    // Entry 0 is unused and is not saved, although the count written above includes it. The
    // reputation array, by contrast, is saved with its entry 0.
    for (int32_t type = 1; type < kItemTypes; ++type)
        s.SerializeInt(&e.m_aiItems[type]);
    for (int32_t* field :
         {&e.m_iStorehouses, &e.m_iTreasurePits, &e.m_iStoredGoods, &e.m_iStoredTreasure,
          &e.m_iBaseMaxWorkers, &e.m_iWorkers, &e.m_iMonsters, &e.m_iBaseMaxTraps, &e.m_iReserved})
        s.SerializeInt(field);
    s.SerializeInt(&e.m_iSquadSlots);
    s.SerializeInt(&e.m_iSquads);
    for (int16_t& squad : e.m_aiSquadIds)
        s.SerializeShort(&squad);
    for (int32_t& modifier : e.m_aiCardModifiers)
        s.SerializeInt(&modifier);
    // The copy also carries the session pointer, taken from this object at the start, so the
    // assignment leaves it unchanged. The level and the allowances it raised are restored
    // together, so no bonus is granted again.
    if (s.IsReading() && !s.HasFailed())
        *this = read;
}
} // namespace Gnar

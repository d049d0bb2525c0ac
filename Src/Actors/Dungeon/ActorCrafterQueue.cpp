// The crafter's production queue: ordering and paying, the rooms taking orders, timers, done
// and cancelled orders with their refunds, events, statistics and notices.
#include <cstring>
#include <string>

#include "Common/Assert.h"
#include "Src/Actors/Dungeon/ActorCrafter.h"
#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Actors/Dungeon/Craft.h"
#include "Src/Actors/Dungeon/DungeonAchievements.h"
#include "Src/Actors/Dungeon/DungeonEconomy.h"
#include "Src/Actors/Room/ActorRoom.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Database/DataSheetManager.h"
#include "Src/Database/RecipeLookup.h"
#include "Src/Database/Sheets/DataSheet_Character.h"
#include "Src/Database/Sheets/DataSheet_Potion.h"
#include "Src/Database/Sheets/DataSheet_Room.h"
#include "Src/Database/Sheets/DataSheet_ScenarioCraft.h"
#include "Src/Database/Sheets/DataSheet_SquadPet.h"
#include "Src/Database/Sheets/DataSheet_Trap.h"
#include "Src/Game/GameNotice.h"
#include "Src/Request/Build/BuildOrderDungeon.h"
#include "Src/SteamAPI/SteamStats.h"

namespace Gnar
{
namespace
{
// One unit less in the dungeon's population of monsters.
void LowerMonsters(CDungeonEconomy* economy)
{
    // Callers pass Economy() straight in, so a null economy is accepted and nothing is counted.
    if (!economy)
        return;
    economy->AlterMonsters(-1);
    // The check runs after the change and only reports: the count is not raised back here.
    if (economy->GetMonsters() < 0)
        Common::ShowAssert("Negative population of Monsters!");
}

// AddCraft asks this before it announces a new order, so scenario crafts join the queue silently.
// The notices for timers and removal do not ask it.
bool SendsNotices(int32_t kind)
{
    return kind != RecipeType_ScenarioCraft;
}
} // namespace

// Builds the order, settles whether it may start in the given room, then checks and pays. A full
// queue, a kind that cannot be crafted, a missing recipe, an upgrade already queued or a failed
// payment returns false and leaves the queue as it was.
bool CActorCrafter::AddCraft(int32_t roomType, uint16_t roomId, int32_t kind, int32_t recipeId,
                             int32_t extraA, int32_t extraB, int32_t extraC)
{
    if (m_pSession)
        m_pSession->Trace("Crafter::AddCraft", static_cast<float>(extraA));
    if (m_aCrafts.Count() >= kMaxOrders)
        return false;
    // The order stays in a unique_ptr until it is queued, so each early return below frees it.
    auto order = std::make_unique<CCraft>();
    order->m_iRoomType = roomType;
    order->m_iKind = kind;
    order->m_iRecipeId = recipeId;
    order->m_iExtraA = extraA;
    order->m_iExtraB = extraB;
    order->m_iExtraC = extraC;
    // m_iNextCraftId holds the last id given out, not the next one: if it is 7, this order becomes
    // 8. It is stored before the checks, so a refused order uses up its id too.
    order->m_iId = static_cast<int16_t>(m_iNextCraftId + 1);
    m_iNextCraftId = order->m_iId;
    CDungeonEconomy* economy = Economy();
    // Only units count against the population. With an allowance of 10, a unit ordered at 9
    // monsters may take the room, while at 10 it has to wait.
    const bool full =
        kind == RecipeType_Character && economy && economy->GetMonsters() >= economy->GetMonsterAllowance();
    // Room 0 means that the order waits; GetNextCraft later gives it to a room that asks for work.
    order->m_uRoom = full ? 0 : roomId;
    // A room works on one order at a time. If room 5 already holds an order, a new one for room 5
    // waits with room 0.
    if (roomId > 0)
        for (const CCraft* queued : m_aCrafts)
            if (queued->m_uRoom == roomId)
                order->m_uRoom = 0;
    // Room builds skip this block: no ingredients are looked up, no icon is set and nothing is
    // paid here.
    if (kind != RecipeType_Room)
    {
        // A range test, so it relies on the enum keeping the craftable kinds between Character and
        // ScenarioCraft. A new kind placed in that range is let through here and in
        // RefundIngredients, which has the same test.
        const bool handled =
            kind >= RecipeType_Character && kind <= RecipeType_ScenarioCraft && kind != RecipeType_Card;
        if (!handled)
        {
            Common::ShowAssert("switch not in case AddCraft");
            return false;
        }
        const TSheetRecords<CDataSheet_Ingredients>* ingredients = Ingredients(kind, recipeId);
        if (!ingredients)
            return false;
        SetIcon(*order);
        // Checked before payment, so a refused duplicate costs nothing. The new order is not in
        // the queue yet and cannot match itself. Other kinds may be queued several times.
        if ((kind == RecipeType_Armor || kind == RecipeType_Weapon) &&
            IsCraftQueued(kind, recipeId, extraA, extraB, extraC))
            return false;
        // Payment is the last step that can refuse. Any new check belongs above it, or a player
        // could pay for an order that is never queued.
        if (!PayForRecipe(kind, *ingredients))
            return false;
    }
    // The array holds plain pointers. From here the queue owns the order, until RemoveCraft or
    // CancelCraft takes it back into a unique_ptr.
    m_aCrafts.Add(order.get());
    CCraft* added = order.release();
    if (SendsNotices(kind))
        Notify(NoticeCraftAdded, 0, added->m_iId);
    return true;
}

// Compares what was ordered, not the order's id or room, so it finds waiting orders as well as
// those being made. AddCraft uses it to refuse double upgrades and GetUpgradeMessage to report
// them.
bool CActorCrafter::IsCraftQueued(int32_t kind, int32_t recipeId, int32_t extraA, int32_t extraB,
                                  int32_t extraC) const
{
    for (const CCraft* order : m_aCrafts)
        if (order->m_iKind == kind && order->m_iRecipeId == recipeId && order->m_iExtraA == extraA &&
            order->m_iExtraB == extraB && order->m_iExtraC == extraC)
            return true;
    return false;
}

// Gives the room the oldest waiting order that suits its type and claims it in the same step, so a
// second room asking afterwards gets a different one. Null means there is no such room or no work
// for it.
CCraft* CActorCrafter::GetNextCraft(uint16_t roomId)
{
    const CActorDungeon* dungeon = m_pSession ? m_pSession->GetDungeon(m_iDungeonIndex) : nullptr;
    const CActorRoom* room = dungeon ? dungeon->GetRoom(roomId) : nullptr;
    if (!room)
        return nullptr;
    const CDungeonEconomy* economy = Economy();
    const bool full = economy && economy->GetMonsters() >= economy->GetMonsterAllowance();
    for (CCraft* order : m_aCrafts)
    {
        // Room builds are never handed out this way; they are followed by the request id in
        // m_iExtraA.
        if (order->m_iRoomType != room->GetRoomType() || order->m_uRoom != 0 ||
            order->m_iKind == RecipeType_Room)
            continue;
        // At the population limit units are passed over but do not block the line: with a unit
        // first and a trap second for the same room type, the trap is returned.
        if (order->m_iKind == RecipeType_Character && full)
            continue;
        // The room id written here is also the key by which RemoveCraft, ReleaseCraft and
        // SendCraftTimer find the order.
        order->m_uRoom = roomId;
        return order;
    }
    return nullptr;
}

// Ends an order that is done, so nothing is refunded. The key is the id of the room at work, or
// the request id for a room build.
void CActorCrafter::RemoveCraft(int32_t key)
{
    if (m_pSession)
        m_pSession->Trace("Crafter::RemoveCraft", static_cast<float>(key));
    const int32_t index = IndexOfKey(key);
    if (index < 0)
    {
        Common::ShowAssert("Should not be here index to remove not in vecCrafts.");
        return;
    }
    // Taken over before the array drops the pointer, because the order is still read below; it is
    // freed when the method returns.
    std::unique_ptr<CCraft> order(m_aCrafts[index]);
    m_aCrafts.RemoveAt(index);
    RecordDone(*order);
    if (IsLocal() && !IsLoadingSave())
    {
        CountDistinct(kKeyItems, order->m_iRecipeId, CSteamStats::Stat_ItemCrafted);
        m_pSession->GetHost().StoreStatistics();
    }
    Notify(NoticeCraftRemoved, 0, order->m_iId);
}

// Raises the game event that fits the order's kind. For a unit it also gives back the place in the
// population that SendCraftTimer took at the start, whoever owns the dungeon; the statistics
// further down are for the local player only.
void CActorCrafter::RecordDone(const CCraft& order) const
{
    if (!m_pSession)
        return;
    const uint32_t key = static_cast<uint32_t>(order.m_iRecipeId);
    switch (order.m_iKind)
    {
    case RecipeType_Room:
        return;
    case RecipeType_Character:
    {
        LowerMonsters(Economy());
        RecordGameEvent(*m_pSession, AchievementUnit, CraftCharacter, m_iDungeonIndex, 1, key, 0);
        const TSheetRecords<CDataSheet_Ingredients>* unused = nullptr;
        DataSheetManager* sheets = m_pSession->GetHost().GetSheets();
        const char* product = GetRecipeProduct<CDataSheet_RecipeCharacter>(order.m_iRecipeId, unused);
        const CDataSheet_Character* unit =
            product ? GetSheet<CDataSheet_Character>(sheets, product) : nullptr;
        if (!unit || !IsLocal() || IsLoadingSave() || unit->Faction < 1 || unit->Faction > 4)
            return;
        // Factions 1 and 2 count as fiends, 3 and 4 as soulless; the test above has already turned
        // away other values.
        const bool fiend = unit->Faction <= 2;
        CountDistinct(fiend ? kKeyFiends : kKeySoulless, sheets->SheetNameToId(product),
                      fiend ? CSteamStats::Stat_FiendSummoned : CSteamStats::Stat_SoullessSummoned);
        return;
    }
    case RecipeType_SquadPet:
        RecordGameEvent(*m_pSession, AchievementCraft, EquipBanner, m_iDungeonIndex, 1, key, 0);
        return;
    case RecipeType_Potion:
        RecordGameEvent(*m_pSession, AchievementCraft, CraftPotion, m_iDungeonIndex, 1, key, 0);
        return;
    // Kinds without a case of their own, such as traps, armour and weapons, are recorded as a
    // crafted item.
    default:
        RecordGameEvent(*m_pSession, AchievementCraft, CraftItem, m_iDungeonIndex, 1, key, 0);
        return;
    }
}

// Uses m_pSession untested, so callers must make sure that there is a session.
void CActorCrafter::CountDistinct(int32_t key, int32_t value, int stat) const
{
    m_pSession->GetHost().CountDistinctStatistic(key, value, stat);
}

// Looks the order up by its own id, since a waiting order has no room to serve as key. An order
// held by a room or a room build under way is left alone without a report.
void CActorCrafter::CancelCraft(int16_t orderId)
{
    if (m_pSession)
        m_pSession->Trace("Crafter::CancelCraft", orderId);
    int32_t index = -1;
    for (int32_t i = 0; i < m_aCrafts.Count() && index < 0; ++i)
    {
        const CCraft& order = *m_aCrafts[i];
        // SendCraftTimer sets m_iExtraB to 1 when a room build starts; for other kinds m_iExtraB
        // has no such meaning.
        const bool started = order.m_iKind == RecipeType_Room && order.m_iExtraB == 1;
        if (order.m_iId == orderId && order.m_uRoom == 0 && !started)
            index = i;
    }
    if (index < 0)
        return;
    std::unique_ptr<CCraft> order(m_aCrafts[index]);
    m_aCrafts.RemoveAt(index);
    // For a trap order m_iExtraC names the trap in the session, which must go together with its
    // order.
    if (order->m_iKind == RecipeType_Trap && m_pSession)
        m_pSession->DestroyTrap(order->m_iExtraC);
    if (order->m_iKind == RecipeType_Room)
    {
        CDungeonEconomy* economy = Economy();
        const CDataSheet_Room* room =
            static_cast<const CDataSheet_Room*>(GetRecipeSheetById(RecipeType_Room, order->m_iRecipeId));
        if (economy && room)
        {
            const int64_t less = economy->GetCardModifier(RoomBuildLessMana);
            // Gives back the price less the build modifier, without the fraction: a price of 33
            // with a modifier of 10 gives 90 * 33 / 100 = 29.7, stored as 29.
            economy->StoreItem(static_cast<int32_t>((100 - less) * room->Price / 100), ItemMaterial, false);
        }
        if (IBuildOrderDungeon* dungeon =
                m_pSession ? FindBuildOrderDungeon(m_pSession, m_iDungeonIndex) : nullptr)
            dungeon->RemoveRequest(order->m_iExtraA);
    }
    // Returns at once for room builds, whose material was given back above.
    RefundIngredients(*order);
    Notify(NoticeCraftRemoved, 0, order->m_iId);
}

// Sends an order back to waiting when its room lets go of it. It keeps its position in the queue,
// so GetNextCraft can hand it out again in its old turn.
void CActorCrafter::ReleaseCraft(int32_t key)
{
    CCraft* order = FindCraftByKey(key);
    if (!order)
        return;
    order->m_uRoom = 0;
    if (order->m_iKind == RecipeType_Character)
        LowerMonsters(Economy());
    Notify(NoticeCraftStopped, 0, order->m_iId);
}

// Announces that work on an order has started or stopped and keeps the population in step: a unit
// takes a place when its timer starts and gives it back when it stops.
void CActorCrafter::SendCraftTimer(int32_t key, int32_t value, bool started)
{
    if (m_pSession)
        m_pSession->Trace("Crafter::SendCraftTimer", started ? 1.0f : 0.0f);
    CCraft* order = FindCraftByKey(key);
    if (!order)
        return;
    if (order->m_iKind == RecipeType_Character)
    {
        if (started)
        {
            if (CDungeonEconomy* economy = Economy())
                economy->AlterMonsters(1);
        }
        else
            LowerMonsters(Economy());
    }
    // From now on CancelCraft refuses this room build.
    if (order->m_iKind == RecipeType_Room && started)
        order->m_iExtraB = 1;
    Notify(started ? NoticeCraftStarted : NoticeCraftStopped, value, order->m_iId);
}

CCraft* CActorCrafter::FindCraft(int16_t orderId) const
{
    for (CCraft* order : m_aCrafts)
        if (order->m_iId == orderId)
            return order;
    return nullptr;
}

CCraft* CActorCrafter::FindCraftByKey(int32_t key) const
{
    const int32_t index = IndexOfKey(key);
    return index < 0 ? nullptr : m_aCrafts[index];
}

// Matches the request id of room builds only, whereas IndexOfKey would also accept a room with the
// same number.
CCraft* CActorCrafter::FindRoomBuild(int32_t requestId) const
{
    for (CCraft* order : m_aCrafts)
        if (order->m_iKind == RecipeType_Room && order->m_iExtraA == requestId)
            return order;
    return nullptr;
}

// One key serves two meanings, the request id of a room build or the id of the room at work, and
// the first match in queue order wins. Callers must not pass 0, which would match an order that is
// still waiting.
int32_t CActorCrafter::IndexOfKey(int32_t key) const
{
    for (int32_t i = 0; i < m_aCrafts.Count(); ++i)
    {
        const CCraft& order = *m_aCrafts[i];
        if ((order.m_iKind == RecipeType_Room && order.m_iExtraA == key) || order.m_uRoom == key)
            return i;
    }
    return -1;
}

// Returns the ingredients of a cancelled order. Room builds have none; CancelCraft handles their
// material itself.
void CActorCrafter::RefundIngredients(const CCraft& order)
{
    if (order.m_iKind == RecipeType_Room)
        return;
    const bool handled = order.m_iKind >= RecipeType_Character && order.m_iKind <= RecipeType_ScenarioCraft &&
                         order.m_iKind != RecipeType_Card;
    if (!handled)
    {
        Common::ShowAssert("switch not in case refundingredients");
        return;
    }
    const TSheetRecords<CDataSheet_Ingredients>* ingredients = Ingredients(order.m_iKind, order.m_iRecipeId);
    if (CDungeonEconomy* economy = Economy(); economy && ingredients)
        economy->RestoreIngredients(*ingredients, order.m_iKind);
}

// Recipe sheets have a separate type for each kind, so the visitor picks the right one to reach
// its Ingredients. The result points into the sheet and is not the caller's to free.
const TSheetRecords<CDataSheet_Ingredients>* CActorCrafter::Ingredients(int32_t kind, int32_t recipeId) const
{
    const CDataSheet* recipe = GetRecipeSheetById(kind, recipeId);
    if (!recipe)
    {
        Common::ShowAssert("Recipe not found");
        return nullptr;
    }
    return VisitItemRecipe(kind, recipe, static_cast<const TSheetRecords<CDataSheet_Ingredients>*>(nullptr),
                           [](const auto& r) { return &r.Ingredients; });
}

std::string CActorCrafter::OrderIcon(int32_t kind, const CDataSheet* recipe)
{
    const CDataSheet* product =
        VisitItemRecipe(kind, recipe, static_cast<const CDataSheet*>(nullptr),
                        [](const auto& r) -> const CDataSheet* { return r.Product.GetBase(); });
    if (!product)
        return {};
    const std::string name = product->GetName();
    // The sixth character of the product's sheet name is taken as the level: a name such as Armor3
    // gives tech_armorlvl3. A shorter name gives no icon.
    if (kind == RecipeType_Armor)
        return name.size() > 5 ? std::string("tech_armorlvl") + name[5] : std::string();
    if (kind == RecipeType_Weapon)
    {
        if (name.size() <= 6)
            return {};
        // Level 2 has an icon name of its own form: Weapon2 gives tech_weaponlvl2, but Weapon3
        // gives tech_weplvl3.
        return std::string(name[6] == '2' ? "tech_weaponlvl" : "tech_weplvl") + name[6];
    }
    if (kind == RecipeType_ScenarioCraft)
        return {};
    // The requires test is settled at compile time for each recipe type, so a product sheet
    // without an Image gives an empty icon instead of failing to build.
    return VisitItemRecipe(kind, recipe, std::string(),
                           [](const auto& r) -> std::string
                           {
                               // Units, traps, squad pets and potions show their product's image.
                               if constexpr (requires { r.Product.Get()->Image; })
                               {
                                   // Product and image may each be null, and a std::string must
                                   // not be built from a null pointer.
                                   const char* image =
                                       r.Product.Get() ? r.Product.Get()->Image.Get() : nullptr;
                                   return image ? image : "";
                               }
                               return {};
                           });
}

// The icon follows from kind and recipe id alone, so RestoreAfterRead can work it out again after
// a load.
void CActorCrafter::SetIcon(CCraft& order) const
{
    order.SetIcon(OrderIcon(order.m_iKind, GetRecipeSheetById(order.m_iKind, order.m_iRecipeId)).c_str());
}

// Only the local player's crafter speaks to the host; for others the call does nothing.
void CActorCrafter::Notify(int notice, int32_t value, int16_t orderId) const
{
    if (!IsLocal())
        return;
    NoticeParams params;
    params.m_iValue = value;
    params.m_iId = orderId;
    m_pSession->GetHost().DeliverNotice(notice, params);
}
} // namespace Gnar

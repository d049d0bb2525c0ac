// The crafter's saved record: dungeon, clan, the tree's flags by package, the queue, the
// interface flags, the order counter, the recipe lists, the potion recipes and the room flags.
// Reading leaves out orders whose recipe has no sheet any more, rebuilds the tree from the
// sheets and keeps a saved flag only where the package is the same one.
#include "Common/Assert.h"
#include "Common/Serialization/SerializationManager.h"
#include "Src/Actors/Dungeon/ActorCrafter.h"
#include "Src/Actors/Dungeon/Craft.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Database/DataSheetManager.h"
#include "Src/Database/RecipeLookup.h"

namespace Gnar
{
namespace
{
// Reported for a lost recipe and for a tree entry that no longer matches; loading carries on in
// both cases.
constexpr const char* kSheetMissing = "Saved datasheet not found";
// An empty potion slot: sheet id 0 may name a sheet.
constexpr int32_t kNoSheet = -1;

// Sheets are saved by id, because pointers mean nothing in the next session. A null sheet, or no
// active manager, gives kNoSheet.
int32_t SheetIdOf(const CDataSheet* sheet)
{
    DataSheetManager* sheets = DataSheetManager::GetActive();
    return sheet && sheets ? sheets->SheetNameToId(sheet->GetName()) : kNoSheet;
}

// A saved count that must lie within 0..limit.
bool ReadCount(ZorRenderer::Serializer& s, int32_t& count, int32_t limit, const char* refusal)
{
    // Used for writing as well as reading, so a list that has outgrown its limit fails the save
    // instead of producing a record that could not be read back.
    s.SerializeInteger(&count);
    if (s.HasFailed())
        return false;
    if (count < 0 || count > limit)
    {
        s.Fail(refusal);
        return false;
    }
    return true;
}
} // namespace

// Reads and writes with the same calls, so their order is the format of the record: a moved or
// added field breaks existing saves. After a read RestoreAfterRead must follow, since the tree's
// flags are only parked in m_aSavedEntries until then.
void CActorCrafter::Serialize(ZorRenderer::Serializer s)
{
    s.SerializeByte(&m_iDungeonIndex);
    s.SerializeInteger(&m_iClan);
    SerializeTree(s);
    // The count is stored ahead of the array so that a bad value is refused before any order is
    // made.
    int32_t count = m_aCrafts.Count();
    if (!ReadCount(s, count, kMaxOrders, "the craft queue holds more orders than a queue may"))
        return;
    // The array holds plain pointers, so the old orders must be deleted before the new ones take
    // their place.
    if (s.IsReading())
    {
        for (CCraft* order : m_aCrafts)
            delete order;
        m_aCrafts.Clear();
    }
    s.SerializeOwnedArray(m_aCrafts);
    s.SerializeBool(&m_bTypelessEntryAllowed);
    s.SerializeBool(&m_bPackageLimitation);
    s.SerializeName(m_szLimitationPrefix, kPrefixSize);
    s.SerializeInt16(&m_iNextCraftId);
    SerializeRecipes(s);
    SerializePotionRecipes(s);
    for (int32_t type = 1; type < kRoomTypes; ++type)
        s.SerializeBool(&m_abRoomAllowed[type]);
    // The checks below look inside the orders, so they must come after the flush.
    s.GetManager().Flush();
    if (!s.IsReading() || s.HasFailed())
        return;
    if (m_aCrafts.Count() != count)
        return s.Fail("the craft queue's count does not match its orders");
    // The kind decides which sheet type a recipe id is looked up in, so it must be in range before
    // DropOrdersWithoutSheet uses it.
    for (const CCraft* order : m_aCrafts)
        if (!order || order->m_iKind < RecipeType_Room || order->m_iKind > RecipeType_ScenarioCraft)
            return s.Fail("a craft order is missing or of no recipe kind");
    DropOrdersWithoutSheet(s.GetManager());
}

// Takes such orders out of the queue but keeps them alive in m_aLeftOutOrders, because the manager
// may still delete them if the read fails later.
void CActorCrafter::DropOrdersWithoutSheet(ZorRenderer::SerializationManager& manager)
{
    // An order whose recipe left the sheets could never be made: it would hold its room's line.
    for (int32_t i = 0; i < m_aCrafts.Count();)
    {
        CCraft* order = m_aCrafts[i];
        if (GetRecipeSheetById(order->m_iKind, order->m_iRecipeId))
        {
            // The index moves on only past an order that stays. After a removal the next order has
            // slid into the same position: with B of A, B, C gone, C is tested at index 1.
            ++i;
            continue;
        }
        Common::ShowAssert(kSheetMissing);
        m_aCrafts.RemoveAt(i);
        // Registered once, when the first order is left out; the callback then empties the whole
        // list.
        if (m_aLeftOutOrders.empty())
            manager.RecordTarget(&m_aLeftOutOrders, &ForgetLeftOutOrders);
        m_aLeftOutOrders.emplace_back(order);
    }
}

// Called with the address of m_aLeftOutOrders. It lets the pointers go without deleting, or the
// unique_ptrs would free the same orders a second time.
void CActorCrafter::ForgetLeftOutOrders(void* orders)
{
    // A failed read deletes every order it made, these too.
    auto& list = *static_cast<std::vector<std::unique_ptr<CCraft>>*>(orders);
    for (std::unique_ptr<CCraft>& order : list)
        static_cast<void>(order.release());
    list.clear();
}

// The flags pass through m_aSavedEntries, each paired with its package's sheet id. When writing,
// the list is filled from the tree and emptied again; when reading, it stays filled until
// RestoreAfterRead has rebuilt the tree to compare with.
void CActorCrafter::SerializeTree(ZorRenderer::Serializer& s)
{
    for (int32_t kind = 1; kind < kPackageKinds; ++kind)
        for (int32_t tier = 1; tier < kPackageTiers; ++tier)
        {
            Common::TArray<SavedEntry>& saved = m_aSavedEntries[kind][tier];
            if (!s.IsReading())
            {
                saved.Clear();
                for (const CTechPackage* entry : m_aPackages[kind][tier])
                    saved.Add({SheetIdOf(entry->m_pPackage), entry->m_bUnlocked});
            }
            int32_t count = saved.Count();
            if (!ReadCount(s, count, kMaxTierEntries,
                           "a tier of the tech tree holds more packages than it may"))
                return;
            if (s.IsReading())
            {
                saved.Clear();
                // The entries must exist before the shared loop below can read into them.
                for (int32_t i = 0; i < count; ++i)
                    saved.Add();
            }
            for (SavedEntry& entry : saved)
            {
                s.SerializeInteger(&entry.m_iSheetId);
                s.SerializeBool(&entry.m_bUnlocked);
            }
            if (!s.IsReading())
                saved.Clear();
        }
}

// Stores each list as a count followed by sheet ids. Recipes without a sheet are left out on
// reading, so a saved list of five may come back with four.
void CActorCrafter::SerializeRecipes(ZorRenderer::Serializer& s)
{
    for (int32_t type = 1; type < kRoomTypes; ++type)
        for (int32_t kind = 1; kind < kRecipeTypes; ++kind)
        {
            Common::TArray<const CDataSheet*>& list = m_aRecipes[type][kind];
            int32_t count = list.Count();
            if (!ReadCount(s, count, kMaxListRecipes, "a recipe list holds more recipes than it may"))
                return;
            if (!s.IsReading())
            {
                for (const CDataSheet* recipe : list)
                {
                    int32_t id = SheetIdOf(recipe);
                    s.SerializeInteger(&id);
                }
                continue;
            }
            list.Clear();
            for (int32_t i = 0; i < count && !s.HasFailed(); ++i)
            {
                int32_t id = 0;
                s.SerializeInteger(&id);
                // Without this test a failed read would go on to look up an id that was never
                // read, and 0 may name a sheet.
                if (s.HasFailed())
                    return;
                if (const CDataSheet* recipe = GetRecipeSheetById(kind, id))
                    list.Add(recipe);
                else
                    Common::ShowAssert(kSheetMissing);
            }
        }
}

// The slots are fixed, so no count is saved and an empty slot is written as kNoSheet. A recipe
// that is gone empties only its own slot; the others keep their positions.
void CActorCrafter::SerializePotionRecipes(ZorRenderer::Serializer& s)
{
    for (const CDataSheet*& recipe : m_apPotionRecipes)
    {
        int32_t id = s.IsReading() ? kNoSheet : SheetIdOf(recipe);
        s.SerializeInteger(&id);
        if (!s.IsReading() || s.HasFailed())
            continue;
        recipe = nullptr;
        if (id == kNoSheet)
            continue;
        recipe = GetRecipeSheetById(RecipeType_Potion, id);
        if (!recipe)
            Common::ShowAssert(kSheetMissing);
    }
}

// Completes a read once the session is known. The tree has to be loaded first, since the saved
// flags are then laid over its packages by position.
void CActorCrafter::RestoreAfterRead(CActorSession* session)
{
    m_pSession = session;
    LoadTechTree();
    for (int32_t kind = 1; kind < kPackageKinds; ++kind)
        for (int32_t tier = 1; tier < kPackageTiers; ++tier)
        {
            Common::TArray<SavedEntry>& saved = m_aSavedEntries[kind][tier];
            const Common::TArray<CTechPackage*>& list = m_aPackages[kind][tier];
            for (int32_t i = 0; i < saved.Count(); ++i)
            {
                // Position and sheet id must both agree. With 10, 11, 12 saved and 10, 12 in the
                // sheets now, only 10 gets its flag back: index 1 holds 12 instead of 11, and
                // index 2 is past the end.
                if (i >= list.Count() || SheetIdOf(list[i]->m_pPackage) != saved[i].m_iSheetId)
                {
                    // The package moved in the sheets since the save: it stays locked.
                    Common::ShowAssert(kSheetMissing);
                    continue;
                }
                list[i]->m_bUnlocked = saved[i].m_bUnlocked;
            }
            saved.Clear();
        }
    for (CCraft* order : m_aCrafts)
        SetIcon(*order);
}
} // namespace Gnar

// The crafter's tech tree: building it from the clan's tree, the deck and the picks, unlocking
// packages and the recipe lists they fill.
#include "Src/Actors/Dungeon/ActorCrafter.h"

#include <cstring>

#include "Common/Assert.h"
#include "Common/Logger.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Dungeon/Craft.h"
#include "Src/Actors/Dungeon/DungeonEconomy.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Database/DataSheetManager.h"
#include "Src/Database/GetSheet.h"
#include "Src/Database/RecipeLookup.h"
#include "Src/Database/Sheets/DataSheet_Clan.h"
#include "Src/Database/Sheets/DataSheet_PackageCard.h"
#include "Src/Database/Sheets/DataSheet_PackageCharacter.h"
#include "Src/Database/Sheets/DataSheet_PackageEquipment.h"
#include "Src/Database/Sheets/DataSheet_PackagePotion.h"
#include "Src/Database/Sheets/DataSheet_PackageRoom.h"
#include "Src/Database/Sheets/DataSheet_PackageSquadPet.h"
#include "Src/Database/Sheets/DataSheet_PackageTrap.h"
#include "Src/Database/Sheets/DataSheet_Potion.h"
#include "Src/Database/Sheets/DataSheet_RecipeRoom.h"
#include "Src/Database/Sheets/DataSheet_Room.h"
#include "Src/Database/Sheets/DataSheet_Scenario.h"
#include "Src/Database/Sheets/DataSheet_TechTree.h"
#include "Src/Game/GameNotice.h"
#include "Src/Lua/LuaParams.h"
#include "Src/Net/PlayerSetup.h"
#include "Src/Request/Build/BuildOrderDungeon.h"

namespace Gnar
{
namespace
{
// The tier a package sheet names (its list number).
template <typename T> int32_t TierOf(const T& package)
{
    return package.PackageList;
}
// Card sheets keep their tier in CardList instead of PackageList. This plain overload is preferred
// to the template for a card, so TierOf(*card) reads like the other kinds at the call.
int32_t TierOf(const CDataSheet_PackageCard& card)
{
    return card.CardList;
}

// Copies a sheet list through a temporary of at most 512 entries, as the tree is built.
template <typename T> Common::TArray<const T*> CopyList(const TSheetRefs<T>& list)
{
    Common::TArray<const T*> copy;
    // Null entries are copied too and count towards the 512, so the callers test each pointer
    // before using it.
    for (int i = 0; i < list.Count() && i < 512; ++i)
        copy.Add(list.GetAt(i));
    return copy;
}

// Compares addresses, not ids or names: the sheet must be the very object the list refers to.
bool ListHolds(const CSheetTable& list, const CDataSheet* sheet)
{
    for (int i = 0; i < list.Count(); ++i)
        if (list.GetBase(i) == sheet)
            return true;
    return false;
}
} // namespace

template <typename T> void CActorCrafter::AppendRecipes(int32_t recipeKind, const TSheetRefs<T>& recipes)
{
    // The room type comes from each recipe's own CraftList, so one package can fill the lists of
    // several room types.
    for (int i = 0; i < recipes.Count(); ++i)
    {
        const T* recipe = recipes.GetAt(i);
        if (!recipe)
            Common::ShowAssert("Recipe DataSheet is null");
        else
            AppendRecipe(recipeKind, recipe, recipe->CraftList);
    }
}

CActorCrafter::CActorCrafter() = default;

CActorCrafter::~CActorCrafter()
{
    // Clear frees the tree entries only. The orders are deleted here because Clear also runs
    // whenever the tree is rebuilt, and the queue has to survive that.
    Clear();
    for (CCraft* order : m_aCrafts)
        delete order;
    m_aCrafts.Clear();
}

void CActorCrafter::Clear()
{
    // Only the entries are owned; the package sheets they point to are left alone. Recipe lists,
    // room flags and potion recipes stay as they are, while an entry pointer taken from
    // GetPackages earlier dangles afterwards.
    for (auto& kind : m_aPackages)
        for (auto& list : kind)
        {
            for (CTechPackage* entry : list)
                delete entry;
            list.Clear();
        }
    m_pTechTree = nullptr;
}

void CActorCrafter::Init(int8_t dungeonIndex, int32_t clan)
{
    // Dungeon and clan must be set before LoadTechTree, which picks the tree by clan and the deck
    // and picks by dungeon index.
    m_iDungeonIndex = dungeonIndex;
    m_iClan = clan;
    if (m_pSession)
        m_pSession->Trace("Crafter::Init", dungeonIndex);
    LoadTechTree();
    if (!m_pTechTree)
        return;
    // The starting packages are applied without touching the tree, so a starting package that is
    // also listed in the tree keeps its locked entry. Nothing here empties the recipe lists first,
    // so these recipes are appended to whatever is already in them.
    UnlockRoomPackage(m_pTechTree->StartRoomPackage.Get(), false);
    UnlockCharacterPackage(m_pTechTree->StartCharacterPackage.Get(), false);
    UnlockEquipmentPackage(m_pTechTree->StartEquipmentPackage.Get(), false);
    UnlockTrapPackage(m_pTechTree->StartTrapPackage.Get(), false);
    AddSquadPetRecipes(m_pTechTree->StartSquadPetPackage.Get());
    AddPotionRecipes(m_pTechTree->StartPotionPackage.Get());
    UnlockCardPackage(m_pTechTree->StartCard.Get());
}

void CActorCrafter::LoadTechTree()
{
    // Clearing first means each early return below leaves an empty tree and a null m_pTechTree,
    // which is what Init tests before it gives the starting packages.
    Clear();
    const CDataSheet_Scenario* scenario = m_pSession ? m_pSession->GetScenario() : nullptr;
    if (!scenario)
        return;
    // The clan is a position in the scenario's own clan list, not a sheet id: with 4 clans, 0 to 3
    // are valid.
    if (m_iClan < 0 || m_iClan >= scenario->Clans.Count())
    {
        Common::ShowAssert("DataBase does not have enough techtree for this scenario");
        return;
    }
    const CDataSheet_Clan* clan = scenario->Clans.GetAt(m_iClan);
    m_pTechTree = clan ? clan->TechTree.Get() : nullptr;
    if (!m_pTechTree)
    {
        Common::ShowAssert("TechTree Missing");
        return;
    }
    // The order of these loops fixes the columns UnlockPackage is called with, since entries are
    // appended per kind and tier. Null and rejected packages take no column. Reordering the loops
    // would make the same column mean another package.
    for (const CDataSheet_PackageRoom* package : CopyList(m_pTechTree->RoomPackages))
        if (package)
            AddPackage(kKindRooms, package, TierOf(*package));
    for (const CDataSheet_PackageCharacter* package : CopyList(m_pTechTree->CharacterPackages))
        if (package)
            AddPackage(kKindCharacters, package, TierOf(*package));
    for (const CDataSheet_PackageEquipment* package : CopyList(m_pTechTree->EquipmentPackages))
        if (package)
            AddPackage(kKindItems, package, TierOf(*package));
    // Traps, squad pets and potions share the items kind with equipment and queue up behind it in
    // each tier. With 3 equipment packages and 2 traps of tier 1, the traps are columns 3 and 4.
    for (const CDataSheet_PackageTrap* package : CopyList(m_pTechTree->TrapPackages))
        if (package)
            AddPackage(kKindItems, package, TierOf(*package));
    for (const CDataSheet_PackageSquadPet* package : CopyList(m_pTechTree->SquadPetPackages))
        if (package)
            AddPackage(kKindItems, package, TierOf(*package));
    for (const CDataSheet_PackagePotion* package : CopyList(m_pTechTree->PotionPackages))
        if (package)
            AddPackage(kKindItems, package, TierOf(*package));
    // Deck and picks come last. The picks therefore take the columns after the tree's own
    // character packages, and AddPicks needs m_pTechTree to be set already.
    AddDeck();
    AddPicks();
}

void CActorCrafter::AddDeck()
{
    // Dungeon indices count from 1 and player setups from 0, so dungeon 1 reads setup 0.
    const PlayerSetup& setup = m_pSession->GetHost().GetPlayerSetup(m_iDungeonIndex - 1);
    DataSheetManager* sheets = m_pSession->GetHost().GetSheets();
    for (const int32_t id : setup.m_aiCards)
    {
        if (id <= 0)
            continue;
        if (const CDataSheet_PackageCard* card = GetSheetById<CDataSheet_PackageCard>(sheets, id))
            AddPackage(kKindCards, card, TierOf(*card));
    }
}

void CActorCrafter::AddPicks()
{
    // The picks come with the dungeon's own player's setup, so every peer builds the same tree.
    const PlayerSetup& setup = m_pSession->GetHost().GetPlayerSetup(m_iDungeonIndex - 1);
    DataSheetManager* sheets = m_pSession->GetHost().GetSheets();
    for (const int32_t id : setup.m_aiPicks)
    {
        if (id == 0)
            continue;
        const CDataSheet_PackageCharacter* pick = GetSheetById<CDataSheet_PackageCharacter>(sheets, id);
        // A pick counts only if the clan's CharacterPackages2 holds it; any other character
        // package is dropped silently. Its tier still comes from its own sheet.
        if (pick && ListHolds(m_pTechTree->CharacterPackages2, pick))
            AddPackage(kKindCharacters, pick, TierOf(*pick));
    }
}

void CActorCrafter::AddPackage(int32_t kind, const CDataSheet* package, int32_t tier)
{
    // Tier 0 is refused although the array has a slot for it, so that slot stays empty. Tiers 1 to
    // 3 pass; a sheet naming 4 is logged and left out instead of writing past the array.
    if (tier < 1 || tier >= kPackageTiers)
    {
        LogMessage(LOG_POS, "Package %s names tier %d: left out of the tech tree", package->GetName(), tier);
        return;
    }
    // The entry starts locked and belongs to m_aPackages until Clear deletes it. Duplicates are
    // not checked: a package added twice gets two entries, each with its own flag and column.
    auto* entry = new CTechPackage;
    entry->m_pPackage = package;
    m_aPackages[kind][tier].Add(entry);
}

bool CActorCrafter::MarkPackage(int32_t kind, const CDataSheet* package, int32_t tier)
{
    Common::TArray<CTechPackage*>* list = GetPackages(kind, tier);
    // False means only "already unlocked". A package outside the tree, here or after the loop,
    // gives true so that the caller still applies its contents.
    if (!list)
        return true;
    for (CTechPackage* entry : *list)
        if (entry->m_pPackage == package)
        {
            if (entry->m_bUnlocked)
                return false;
            entry->m_bUnlocked = true;
            return true;
        }
    return true;
}

// Unlocking.

bool CActorCrafter::UnlockPackage(int32_t tier, int32_t kind, int32_t column)
{
    Common::TArray<CTechPackage*>* list = GetPackages(kind, tier);
    // Kind and tier are checked by GetPackages and the column here, so a bad position from the
    // caller ends as false with nothing changed.
    if (!list || column < 0 || column >= list->Count())
        return false;
    CTechPackage& entry = *(*list)[column];
    if (entry.m_bUnlocked)
    {
        Common::ShowAssert("Package has already been unlocked");
        return false;
    }
    // The entry is marked here, so the calls below pass mark as false. With true, MarkPackage
    // would find the flag just set, return false, and the package would give nothing.
    entry.m_bUnlocked = true;
    const CDataSheet* package = entry.m_pPackage;
    const int32_t classId = package->GetSheetClassId();
    switch (kind)
    {
    case kKindRooms:
        UnlockRoomPackage(static_cast<const CDataSheet_PackageRoom*>(package), false);
        break;
    case kKindItems:
        // The items kind mixes four sheet types behind one base pointer, so the sheet's class id
        // has to select the cast.
        if (classId == CDataSheet_PackageEquipment::kSheetClassId)
            UnlockEquipmentPackage(static_cast<const CDataSheet_PackageEquipment*>(package), false);
        else if (classId == CDataSheet_PackageTrap::kSheetClassId)
            UnlockTrapPackage(static_cast<const CDataSheet_PackageTrap*>(package), false);
        else if (classId == CDataSheet_PackageSquadPet::kSheetClassId)
            AddSquadPetRecipes(static_cast<const CDataSheet_PackageSquadPet*>(package));
        else if (classId == CDataSheet_PackagePotion::kSheetClassId)
            AddPotionRecipes(static_cast<const CDataSheet_PackagePotion*>(package));
        else
            Common::ShowAssert("What type is it then?");
        break;
    case kKindCharacters:
        UnlockCharacterPackage(static_cast<const CDataSheet_PackageCharacter*>(package), false);
        break;
    case kKindCards:
        UnlockCardPackage(static_cast<const CDataSheet_PackageCard*>(package));
        break;
    default:
        Common::ShowAssert("switch not in case Unlock Package");
        break;
    }
    if (m_pSession)
    {
        // The script is called after the package has been applied, so it already sees the new
        // recipes and flags. It runs for whichever dungeon unlocked, not just the local one.
        TLuaParams<int32_t> params(m_iDungeonIndex);
        m_pSession->GetHost().CallScript("DeliverNoticePackageUnlocked", &params);
    }
    return true;
}

void CActorCrafter::UnlockRoomPackage(const CDataSheet_PackageRoom* package, bool mark)
{
    // MarkPackage is reached only when mark is true, since it changes the tree. Rooms have no
    // recipe list to fill: each recipe's product just switches on the flag of its room type.
    if (!package || (mark && !MarkPackage(kKindRooms, package, TierOf(*package))))
        return;
    for (int i = 0; i < package->Recipes.Count(); ++i)
    {
        const CDataSheet_RecipeRoom* recipe = package->Recipes.GetAt(i);
        const CDataSheet_Room* room = recipe ? recipe->Product.Get() : nullptr;
        if (!room)
        {
            Common::ShowAssert("Recipe DataSheet is null");
            continue;
        }
        SetRoomAllowed(room->RoomType, true);
        // The flag above is set for any dungeon; the notice goes out only for the local player's.
        // IsLocal is true only with a session, which makes the dereference below valid.
        if (IsLocal())
        {
            NoticeParams params;
            params.m_iValue = room->RoomType;
            m_pSession->GetHost().DeliverNotice(NoticeRoomTypeAllowed, params);
        }
    }
}

void CActorCrafter::UnlockEquipmentPackage(const CDataSheet_PackageEquipment* package, bool mark)
{
    if (!package || (mark && !MarkPackage(kKindItems, package, TierOf(*package))))
        return;
    // Weapons and armours come from two lists of the same package and go to separate recipe kinds.
    // Null recipes are skipped here without the assert AppendRecipes raises.
    for (int i = 0; i < package->Recipes.Count(); ++i)
        if (const CDataSheet_RecipeWeapon* recipe = package->Recipes.GetAt(i))
            AppendRecipe(RecipeType_Weapon, recipe, recipe->CraftList);
    for (int i = 0; i < package->ArmorRecipes.Count(); ++i)
        if (const CDataSheet_RecipeArmor* recipe = package->ArmorRecipes.GetAt(i))
            AppendRecipe(RecipeType_Armor, recipe, recipe->CraftList);
}

void CActorCrafter::UnlockCharacterPackage(const CDataSheet_PackageCharacter* package, bool mark)
{
    if (!package || (mark && !MarkPackage(kKindCharacters, package, TierOf(*package))))
        return;
    AppendRecipes(RecipeType_Character, package->Recipes);
}

void CActorCrafter::UnlockTrapPackage(const CDataSheet_PackageTrap* package, bool mark)
{
    if (!package || (mark && !MarkPackage(kKindItems, package, TierOf(*package))))
        return;
    AppendRecipes(RecipeType_Trap, package->Recipes);
}

void CActorCrafter::UnlockCardPackage(const CDataSheet_PackageCard* card)
{
    if (!card || !m_pSession)
        return;
    // A card leaves no recipe or flag behind; its whole effect is the script started on the
    // dungeon. Without a session, or if the dungeon is not a CActorPlayerDungeon, nothing happens.
    if (CActorPlayerDungeon* dungeon =
            dynamic_cast<CActorPlayerDungeon*>(m_pSession->GetDungeon(m_iDungeonIndex)))
        dungeon->StartScriptCoroutine(card->Text3.Get());
}

void CActorCrafter::AddSquadPetRecipes(const CDataSheet_PackageSquadPet* package)
{
    if (!package)
        return;
    AppendRecipes(RecipeType_SquadPet, package->Recipes);
}

void CActorCrafter::AddPotionRecipes(const CDataSheet_PackagePotion* package)
{
    if (!package)
        return;
    // Written out instead of using AppendRecipes because each potion recipe is also remembered by
    // potion type.
    for (int i = 0; i < package->Recipes.Count(); ++i)
    {
        const CDataSheet_RecipePotion* recipe = package->Recipes.GetAt(i);
        if (!recipe)
        {
            Common::ShowAssert("Recipe DataSheet is null");
            continue;
        }
        AppendRecipe(RecipeType_Potion, recipe, recipe->CraftList);
        const CDataSheet_Potion* potion = recipe->Product.Get();
        // The last recipe added for a potion type wins: if two make type 2, GetPotionRecipe(2)
        // returns the later one, while both stay in the recipe lists.
        if (potion && potion->PotionType >= 0 && potion->PotionType < kPotionTypes)
            m_apPotionRecipes[potion->PotionType] = recipe;
    }
}

void CActorCrafter::AppendRecipe(int32_t recipeKind, const CDataSheet* recipe, int32_t roomType)
{
    // Room types 0 to 18 are accepted. The recipe kind is not checked, so callers must pass a
    // valid one, and a recipe already in the list is added again; AllowCraft looks for it
    // beforehand.
    if (roomType < 0 || roomType >= kRoomTypes)
    {
        LogMessage(LOG_POS, "Recipe %s names room type %d: left out of the recipe lists", recipe->GetName(),
                   roomType);
        return;
    }
    m_aRecipes[roomType][recipeKind].Add(recipe);
}

bool CActorCrafter::CanUnlockPackage(int32_t recipeKind, int32_t roomType, int32_t position) const
{
    if (recipeKind < RecipeType_Character || recipeKind > RecipeType_Potion)
    {
        Common::ShowAssert("switch not in case Unlock Package");
        return false;
    }
    const Common::TArray<const CDataSheet*>* list = GetRecipes(roomType, recipeKind);
    if (!list || position < 0 || position >= list->Count())
        return false;
    const TSheetRecords<CDataSheet_Ingredients>* ingredients = VisitItemRecipe(
        recipeKind, (*list)[position], static_cast<const TSheetRecords<CDataSheet_Ingredients>*>(nullptr),
        [](const auto& r) { return &r.Ingredients; });
    const CDungeonEconomy* economy = Economy();
    if (!ingredients || !economy)
        return false;
    // Each ingredient is compared with the stock as a float, so a stock of 2 fails an amount of
    // 2.5. A recipe without ingredients passes, and nothing is paid here.
    for (int i = 0; i < ingredients->Count(); ++i)
        if (const CDataSheet_Ingredients* ingredient = ingredients->GetAt(i))
            if (static_cast<float>(economy->GetItem(ingredient->Item)) < ingredient->Amount)
                return false;
    return true;
}

bool CActorCrafter::PayForRecipe(int32_t recipeKind, const TSheetRecords<CDataSheet_Ingredients>& ingredients)
{
    CDungeonEconomy* economy = Economy();
    // Affordability is tested for the whole list before anything is taken, so a short stock leaves
    // the economy untouched.
    if (!economy || !economy->CanAfford(ingredients, recipeKind))
        return false;
    return economy->PayIngredients(ingredients, recipeKind);
}

// Recipe lists.

namespace
{
const char* RecipeSuffix(int32_t kind)
{
    // Room and card kinds have no suffix. AllowCraft relies on the null to tell a wrong kind from
    // an unknown name.
    switch (kind)
    {
    case RecipeType_Character:
        return ".recipecharacter";
    case RecipeType_Armor:
        return ".recipearmor";
    case RecipeType_Weapon:
        return ".recipeweapon";
    case RecipeType_Trap:
        return ".recipetrap";
    case RecipeType_SquadPet:
        return ".recipesquadpet";
    case RecipeType_Potion:
        return ".recipepotion";
    case RecipeType_ScenarioCraft:
        return ".recipescenariocraft";
    default:
        return nullptr;
    }
}

// The recipe "name" + suffix of the kind, or null ("switch not in case Unlock Package" for a
// kind without a suffix). The whole name is at most 47 characters.
const CDataSheet* NamedRecipe(int32_t kind, const char* name, int32_t& roomType)
{
    const char* suffix = RecipeSuffix(kind);
    if (!suffix)
    {
        Common::ShowAssert("switch not in case Unlock Package");
        return nullptr;
    }
    const std::string full = std::string(name ? name : "") + suffix;
    // The limit includes the suffix: ".recipeweapon" takes 13 characters, so a weapon name may
    // have 34, and one of 35 makes 48 and is refused. On this and the earlier return roomType is
    // not written, so callers preset it to -1.
    if (full.size() >= size_t(CActorCrafter::kRecipeNameSize))
        return nullptr;
    DataSheetManager* sheets = DataSheetManager::GetActive();
    const int32_t id = sheets ? sheets->SheetNameToId(full) : -1;
    const CDataSheet* recipe = id < 0 ? nullptr : CActorCrafter::GetRecipeSheetById(kind, id);
    roomType = VisitItemRecipe(kind, recipe, -1, [](const auto& r) { return r.CraftList; });
    return recipe;
}
} // namespace

bool CActorCrafter::AllowCraft(int32_t kind, const char* name)
{
    int32_t roomType = -1;
    const CDataSheet* recipe = NamedRecipe(kind, name, roomType);
    if (!recipe)
    {
        // NamedRecipe has already asserted for a kind without a suffix; this assert covers the
        // remaining case, a name that leads to no recipe.
        if (RecipeSuffix(kind))
            Common::ShowAssert("switch not in case Unlock Package");
        return false;
    }
    // Done before the test for an already allowed recipe, so allowing a listed potion again still
    // makes it the current recipe of its type.
    if (kind == RecipeType_Potion)
    {
        const CDataSheet_Potion* potion = static_cast<const CDataSheet_RecipePotion*>(recipe)->Product.Get();
        if (potion && potion->PotionType >= 0 && potion->PotionType < kPotionTypes)
            m_apPotionRecipes[potion->PotionType] = recipe;
    }
    const Common::TArray<const CDataSheet*>* list = GetRecipes(roomType, kind);
    if (list && list->Find(recipe) >= 0)
    {
        Common::ShowAssert("Recipe already allowed");
        return true;
    }
    // The result is false both for a recipe newly added and for one not found; only "already
    // allowed" gives true.
    AppendRecipe(kind, recipe, roomType);
    return false;
}

void CActorCrafter::DisallowCraft(int32_t kind, const char* name)
{
    // Squad pets and potions can be allowed but not disallowed, so the recipes remembered by
    // potion type need no clean-up here.
    const bool listed = kind == RecipeType_Character || kind == RecipeType_Armor ||
                        kind == RecipeType_Weapon || kind == RecipeType_Trap ||
                        kind == RecipeType_ScenarioCraft;
    if (!listed)
    {
        Common::ShowAssert("switch not in case Unlock Package");
        return;
    }
    int32_t roomType = -1;
    const CDataSheet* recipe = NamedRecipe(kind, name, roomType);
    if (!recipe)
        return;
    // The lists are searched from type 1 upwards instead of going straight to the recipe's own
    // room type. A recipe under type 0 stays, and so does a second copy of one listed twice.
    for (int32_t type = 1; type < kRoomTypes; ++type)
    {
        Common::TArray<const CDataSheet*>& list = m_aRecipes[type][kind];
        const int32_t at = list.Find(recipe);
        if (at >= 0)
        {
            list.RemoveAt(at);
            return;
        }
    }
}

bool CActorCrafter::FindRecipeByProduct(int32_t kind, const CDataSheet* product, int32_t& roomType,
                                        int32_t& position) const
{
    if (kind < 0 || kind >= kRecipeTypes || !product)
        return false;
    // Lower room types win, then earlier positions. Products are compared by address, and the
    // outputs are written only on a match.
    for (int32_t type = 0; type < kRoomTypes; ++type)
    {
        const Common::TArray<const CDataSheet*>& list = m_aRecipes[type][kind];
        for (int32_t i = 0; i < list.Count(); ++i)
            if (VisitItemRecipe(kind, list[i], false,
                                [&](const auto& r) { return r.Product.GetBase() == product; }))
            {
                roomType = type;
                position = i;
                return true;
            }
    }
    return false;
}

const CDataSheet* CActorCrafter::GetRecipeSheetById(int32_t kind, int32_t id)
{
    // Being static, this looks sheets up through the active manager, whereas the deck and picks
    // use the manager of the session's host.
    DataSheetManager* sheets = DataSheetManager::GetActive();
    switch (kind)
    {
    case RecipeType_Room:
        // For the room kind the id is that of the room itself, so the result is a room sheet, not
        // a recipe.
        return GetSheetById<CDataSheet_Room>(sheets, id);
    case RecipeType_Character:
        return GetSheetById<CDataSheet_RecipeCharacter>(sheets, id);
    case RecipeType_Armor:
        return GetSheetById<CDataSheet_RecipeArmor>(sheets, id);
    case RecipeType_Weapon:
        return GetSheetById<CDataSheet_RecipeWeapon>(sheets, id);
    case RecipeType_Trap:
        return GetSheetById<CDataSheet_RecipeTrap>(sheets, id);
    case RecipeType_SquadPet:
        return GetSheetById<CDataSheet_RecipeSquadPet>(sheets, id);
    case RecipeType_Potion:
    case RecipeType_Card:
        return GetSheetById<CDataSheet_RecipePotion>(sheets, id);
    case RecipeType_ScenarioCraft:
        return GetSheetById<CDataSheet_RecipeScenarioCraft>(sheets, id);
    default:
        Common::ShowAssert("RecipeType not implemented");
        return nullptr;
    }
}

// Members.

Common::TArray<CTechPackage*>* CActorCrafter::GetPackages(int32_t kind, int32_t tier)
{
    // Kind 0 and tier 0 are within bounds and give an empty list, not null; a caller must still
    // check the position it wants.
    if (kind < 0 || kind >= kPackageKinds || tier < 0 || tier >= kPackageTiers)
        return nullptr;
    return &m_aPackages[kind][tier];
}

const Common::TArray<CTechPackage*>* CActorCrafter::GetPackages(int32_t kind, int32_t tier) const
{
    // Shares the bounds check with the other overload, which changes nothing itself, so casting
    // the const away is harmless.
    return const_cast<CActorCrafter*>(this)->GetPackages(kind, tier);
}

const Common::TArray<const CDataSheet*>* CActorCrafter::GetRecipes(int32_t roomType, int32_t recipeKind) const
{
    if (roomType < 0 || roomType >= kRoomTypes || recipeKind < 0 || recipeKind >= kRecipeTypes)
        return nullptr;
    return &m_aRecipes[roomType][recipeKind];
}

bool CActorCrafter::IsRoomAllowed(int32_t roomType) const
{
    return roomType >= 0 && roomType < kRoomTypes && m_abRoomAllowed[roomType];
}

void CActorCrafter::SetRoomAllowed(int32_t roomType, bool allowed)
{
    if (roomType < 0 || roomType >= kRoomTypes)
    {
        LogMessage(LOG_POS, "Room type %d is not a room type: not allowed", roomType);
        return;
    }
    m_abRoomAllowed[roomType] = allowed;
}

bool CActorCrafter::SetPackageLimitation(const char* prefix)
{
    // The buffer has 32 bytes, one of them for the ending zero: 31 characters fit, 32 are refused.
    // An empty prefix is accepted and still turns the limitation on.
    if (!prefix || std::strlen(prefix) >= sizeof(m_szLimitationPrefix))
        return false;
    // The copy below brings no ending zero, so the cleared buffer supplies it. It also wipes the
    // tail of a longer earlier prefix.
    std::memset(m_szLimitationPrefix, 0, sizeof(m_szLimitationPrefix));
    std::memcpy(m_szLimitationPrefix, prefix, std::strlen(prefix));
    m_bPackageLimitation = true;
    return true;
}

void CActorCrafter::RemovePackageLimitation()
{
    // The prefix text stays in the buffer, so GetLimitationPrefix still returns it;
    // HasPackageLimitation tells whether it applies.
    m_bPackageLimitation = false;
}

const CDataSheet* CActorCrafter::GetPotionRecipe(int32_t potionType) const
{
    // Null for a type outside 0 to 3 and for one whose recipe has not been added yet.
    return potionType >= 0 && potionType < kPotionTypes ? m_apPotionRecipes[potionType] : nullptr;
}

CDungeonEconomy* CActorCrafter::Economy() const
{
    // Looked up afresh on each call instead of being kept. Callers must test for null, which comes
    // back without a session or a matching dungeon.
    IBuildOrderDungeon* dungeon = m_pSession ? FindBuildOrderDungeon(m_pSession, m_iDungeonIndex) : nullptr;
    return dungeon ? dungeon->GetOrderEconomy() : nullptr;
}

bool CActorCrafter::IsLocal() const
{
    return m_pSession && m_iDungeonIndex == m_pSession->GetLocalDungeonIndex();
}

bool CActorCrafter::IsLoadingSave() const
{
    // Without a session this is false, the same answer as when no save is being loaded.
    return m_pSession && m_pSession->GetHost().IsLoadingSave();
}
} // namespace Gnar

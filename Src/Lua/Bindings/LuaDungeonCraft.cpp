// The script functions of packages, crafts, cards, spells and potions of a player dungeon. Names get the
// suffix of their kind; a name too long for its buffer with the suffix names no sheet. A dungeon
// that is not a player's changes nothing and reads the function's default.
#include <cstdint>
#include <cstring>
#include <string>

#include "Src/Actors/Dungeon/ActorCrafter.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Dungeon/DungeonEconomy.h"
#include "Src/Actors/Dungeon/DungeonSpells.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Database/GetSheet.h"
#include "Src/Database/RecipeLookup.h"
#include "Src/Database/Sheets/DataSheet_PackageCharacter.h"
#include "Src/Database/Sheets/DataSheet_PackageEquipment.h"
#include "Src/Database/Sheets/DataSheet_PackageRoom.h"
#include "Src/Database/Sheets/DataSheet_PackageTrap.h"
#include "Src/Database/Sheets/DataSheet_Potion.h"
#include "Src/Database/Sheets/DataSheet_ScenarioCraft.h"
#include "Src/Database/Sheets/DataSheet_Spell.h"
#include "Src/Lua/Bindings/LuaArgs.h"
#include "Src/Lua/Bindings/LuaBindings.h"
#include "Src/Lua/LuaManager.h"
#include "Src/Lua/LuaParams.h"

namespace Gnar::LuaBindings
{
namespace
{
// The buffers the names are made in, terminator included.
constexpr size_t kPackageNameSize = 128;
constexpr size_t kPotionNameSize = 256;
constexpr const char* kPotionSuffix = ".potion";
// The dungeon index that stands for every player dungeon.
constexpr int8_t kEveryPlayer = -1;

CDataSheet* SheetOfClass(const CLuaArgs& args, const std::string& name, int32_t classId, size_t size)
{
    CActorSession* world = args.World();
    DataSheetManager* sheets = world ? world->GetHost().GetSheets() : nullptr;
    if (!sheets || name.size() >= size)
        return nullptr;
    return sheets->GetSheetOfClass(name.c_str(), classId);
}

template <typename T> T* NamedSheet(const CLuaArgs& args, const std::string& name, size_t size)
{
    return static_cast<T*>(SheetOfClass(args, name, TSheetClassId<T>::value, size));
}

// The crafter of the player dungeon the first argument names, after the checks.
CActorCrafter* CrafterAt(CLuaArgs& args, int minimum, int maximum, const char* kinds)
{
    args.Check(minimum, maximum, kinds);
    const CActorPlayerDungeon* dungeon = args.PlayerDungeonAt(args.Dungeon(1));
    return dungeon ? dungeon->GetCrafter() : nullptr;
}

// Unlocks the package of the kind named so, marked and unpaid; false when there is none.
template <typename T>
bool UnlockNamed(const CLuaArgs& args, CActorCrafter& crafter, const char* name, const char* suffix,
                 void (CActorCrafter::*unlock)(const T*, bool))
{
    const T* package = NamedSheet<T>(args, std::string(name) + suffix, kPackageNameSize);
    if (package)
        (crafter.*unlock)(package, true);
    return package != nullptr;
}

// Runs the crafter operation on the dungeon's crafter, or on every player dungeon's in order.
template <typename Apply> void ForCrafters(CLuaArgs& args, Apply apply)
{
    args.Check(3, 3, "nns");
    const int8_t index = args.Dungeon(1);
    CActorSession* world = args.World();
    if (index != kEveryPlayer)
    {
        if (const CActorPlayerDungeon* dungeon = args.PlayerDungeonAt(index);
            dungeon && dungeon->GetCrafter())
            apply(*dungeon->GetCrafter());
        return;
    }
    for (int32_t each = 1; world && each <= world->GetPlayerCount(); ++each)
        if (const CActorPlayerDungeon* dungeon = args.PlayerDungeonAt(int8_t(each));
            dungeon && dungeon->GetCrafter())
            apply(*dungeon->GetCrafter());
}

// The product's sheet name of the recipe of class T with that id, "" without one.
template <typename T> const char* ProductOf(int32_t recipeId)
{
    const TSheetRecords<CDataSheet_Ingredients>* ingredients = nullptr;
    const char* name = GetRecipeProduct<T>(recipeId, ingredients);
    return name ? name : "";
}
} // namespace

// (dungeon, kind 1..5, name): the package unlocks at once, unpaid and unannounced; 3 and 4 are
// both equipment. Another kind does nothing.
int dkUnlockPackage(lua_State* L)
{
    CLuaArgs args(L, "dkUnlockPackage", kBadArgumentsCapital);
    CActorCrafter* crafter = CrafterAt(args, 3, 3, "nns");
    const int32_t kind = args.Int(2);
    const char* name = args.Text(3, "");
    if (!crafter || kind < 1 || kind > 5)
        return 0;
    bool found = false;
    switch (kind)
    {
    case 1:
        found = UnlockNamed(args, *crafter, name, ".packageroom", &CActorCrafter::UnlockRoomPackage);
        break;
    case 2:
        found =
            UnlockNamed(args, *crafter, name, ".packagecharacter", &CActorCrafter::UnlockCharacterPackage);
        break;
    case 3:
    case 4:
        found =
            UnlockNamed(args, *crafter, name, ".packageequipment", &CActorCrafter::UnlockEquipmentPackage);
        break;
    default:
        found = UnlockNamed(args, *crafter, name, ".packagetrap", &CActorCrafter::UnlockTrapPackage);
        break;
    }
    if (!found)
        CLuaArgs::Message("Package does not exist");
    return 0;
}
// (dungeon or -1 for every player, recipe kind, name).
int dkAllowCraft(lua_State* L)
{
    CLuaArgs args(L, "dkAllowCraft", kBadArgumentsCapital);
    const int32_t kind = args.Int(2);
    const std::string name = args.Text(3, "");
    ForCrafters(args, [&](CActorCrafter& crafter) { crafter.AllowCraft(kind, name.c_str()); });
    return 0;
}
int dkDisallowCraft(lua_State* L)
{
    CLuaArgs args(L, "dkDisallowCraft", kBadArgumentsCapital);
    const int32_t kind = args.Int(2);
    const std::string name = args.Text(3, "");
    ForCrafters(args, [&](CActorCrafter& crafter) { crafter.DisallowCraft(kind, name.c_str()); });
    return 0;
}
// (dungeon, recipe kind, recipe id): 1 and the sheet name of the recipe's product; nothing is
// made. The dungeon is not read.
int dkCraft(lua_State* L)
{
    CLuaArgs args(L, "dkCraft", kBadArgumentsCapital);
    args.Check(3, 3, "nnn");
    const int32_t id = args.Int(3);
    const char* product = "";
    switch (args.Int(2))
    {
    case RecipeType_Character:
        product = ProductOf<CDataSheet_RecipeCharacter>(id);
        break;
    case RecipeType_Armor:
        product = ProductOf<CDataSheet_RecipeArmor>(id);
        break;
    case RecipeType_Weapon:
        product = ProductOf<CDataSheet_RecipeWeapon>(id);
        break;
    case RecipeType_Trap:
        product = ProductOf<CDataSheet_RecipeTrap>(id);
        break;
    case RecipeType_SquadPet:
        product = ProductOf<CDataSheet_RecipeSquadPet>(id);
        break;
    case RecipeType_Potion:
        product = ProductOf<CDataSheet_RecipePotion>(id);
        break;
    case RecipeType_ScenarioCraft:
        product = ProductOf<CDataSheet_RecipeScenarioCraft>(id);
        break;
    default:
        CLuaArgs::Message("switch not in case dkCraft");
        break;
    }
    args.PushInt(1);
    return 1 + args.PushText(product);
}
// (dungeon, room type, recipe kind, position): 1 when that recipe is listed and the dungeon holds
// its ingredients, else 0.
int dkCheckRecipeCost(lua_State* L)
{
    CLuaArgs args(L, "dkCheckRecipeCost", kBadArgumentsCapital);
    const CActorCrafter* crafter = CrafterAt(args, 4, 4, "nnnn");
    return args.PushFlag(crafter && crafter->CanUnlockPackage(args.Int(3), args.Int(2), args.Int(4)));
}
// (dungeon, prefix): the tech tree offers only packages whose names start with it; a prefix of
// more than 31 characters is refused.
int dkSetPackageLimitation(lua_State* L)
{
    CLuaArgs args(L, "dkSetPackageLimitation", kBadArgumentsCapital);
    if (CActorCrafter* crafter = CrafterAt(args, 2, 2, "ns"))
        crafter->SetPackageLimitation(args.Text(2, ""));
    return 0;
}
int dkRemovePackageLimitation(lua_State* L)
{
    CLuaArgs args(L, "dkRemovePackageLimitation", kBadArgumentsCapital);
    if (CActorCrafter* crafter = CrafterAt(args, 1, 1, "n"))
        crafter->RemovePackageLimitation();
    return 0;
}
// (dungeon, recipe id): the scenario craft's function runs at once with the dungeon.
int dkUnlockScenarioCraft(lua_State* L)
{
    CLuaArgs args(L, "dkUnlockScenarioCraft", kBadArguments);
    args.Check(2, 2, "nn");
    const int8_t index = args.Dungeon(1);
    CActorSession* world = args.World();
    if (!world || !args.PlayerDungeonAt(index))
        return 0;
    const auto* recipe =
        GetSheetById<CDataSheet_RecipeScenarioCraft>(world->GetHost().GetSheets(), args.Int(2));
    if (!recipe)
    {
        CLuaArgs::Message("Recipe not defined");
        return 0;
    }
    const CDataSheet_ScenarioCraft* craft = recipe->Product.Get();
    const char* function = craft ? craft->UnlockFunction.Get() : nullptr;
    if (function && *function && args.Host())
    {
        TLuaParams<int32_t> params(index);
        args.Host()->ExecMethod(&params, function);
    }
    return 0;
}
// (dungeon, card modifier, value): raised, never lowered. MaxSquads at 0 unlocks a squad slot
// at every call.
int dkAlterCardMod(lua_State* L)
{
    CLuaArgs args(L, "dkAlterCardMod", kBadArguments);
    args.Check(3, 3, "nnn");
    CActorPlayerDungeon* dungeon = args.PlayerDungeonAt(args.Dungeon(1));
    const int32_t index = args.Int(2);
    if (!dungeon || index < 0 || index >= CDungeonEconomy::kCardModifiers)
        return 0;
    CDungeonEconomy& economy = dungeon->GetEconomy();
    const int32_t value = args.Int(3);
    const int32_t current = economy.GetCardModifier(index);
    if (value > current)
        economy.SetCardModifier(index, value);
    if (index == MaxSquads && current == 0)
        economy.UnlockSquadSlot();
    return 0;
}
// (dungeon, card modifier): 0 for a dungeon index of 0 or less.
int dkGetCardMod(lua_State* L)
{
    CLuaArgs args(L, "dkGetCardMod", kBadArguments);
    args.Check(2, 2, "nn");
    if (args.Dungeon(1) <= 0)
        return args.PushInt(0);
    const CActorPlayerDungeon* dungeon = args.PlayerDungeonAt(args.Dungeon(1));
    return args.PushInt(dungeon ? dungeon->GetEconomy().GetCardModifier(args.Int(2)) : 0);
}
// (dungeon, spell type, allowed).
int dkAllowSpell(lua_State* L)
{
    CLuaArgs args(L, "dkAllowSpell", kBadArguments);
    args.Check(3, -1, "nnb");
    const CActorPlayerDungeon* dungeon = args.PlayerDungeonAt(args.Dungeon(1));
    if (CDungeonSpells* spells = dungeon ? dungeon->GetSpells() : nullptr)
        spells->SetAllowed(args.Int(2), args.Truth(3));
    return 0;
}
// (dungeon, spell sheet name): a fresh spell of the sheet, ready at once, takes its kind's slot.
int dkReplaceSpell(lua_State* L)
{
    CLuaArgs args(L, "dkReplaceSpell", kBadArguments);
    args.Check(2, 2, "ns");
    const CActorPlayerDungeon* dungeon = args.PlayerDungeonAt(args.Dungeon(1));
    CDungeonSpells* spells = dungeon ? dungeon->GetSpells() : nullptr;
    const CDataSheet_Spell* sheet =
        spells ? NamedSheet<CDataSheet_Spell>(args, args.Text(2, ""), std::string::npos) : nullptr;
    if (sheet)
        spells->ReplaceSpell(sheet);
    return 0;
}
// (dungeon, potion name, ".potion" optional): the potion fills the empty slot of its type.
int dkAddPotion(lua_State* L)
{
    CLuaArgs args(L, "dkAddPotion", kBadArguments);
    args.Check(2, 2, "ns");
    CActorPlayerDungeon* dungeon = args.PlayerDungeonAt(args.Dungeon(1));
    if (!dungeon)
        return 0;
    std::string name = args.Text(2, "");
    if (name.find(kPotionSuffix) == std::string::npos)
        name += kPotionSuffix;
    const CDataSheet_Potion* potion = NamedSheet<CDataSheet_Potion>(args, name, kPotionNameSize);
    const int32_t slot = potion ? potion->PotionType : -1;
    if (slot < 0 || slot >= CActorPlayerDungeon::kPotionSlots)
        return 0;
    if (dungeon->GetPotion(slot))
    {
        CLuaArgs::Message("potion of this type already owned");
        return 0;
    }
    dungeon->SetPotion(slot, potion);
    return 0;
}
} // namespace Gnar::LuaBindings

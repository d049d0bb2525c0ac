// The script functions of characters: the two hand slots (weapons and held world objects), the
// armour and weapon levels, the weapon trail and showing or hiding what a hand holds. Weapon and
// model names are found among the unit's sheet entries alike on every peer; what the local
// profile replaces only changes what is drawn.
#include <string>

#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Character/ActorWeapon.h"
#include "Src/Actors/Character/CharacterTypes.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Database/GetSheet.h"
#include "Src/Database/Sheets/DataSheet_Weapon.h"
#include "Src/Lua/Bindings/LuaArgs.h"
#include "Src/Lua/Bindings/LuaBindings.h"
#include "Src/Lua/Bindings/LuaSheetName.h"

namespace Gnar::LuaBindings
{
namespace
{
// The weapon name buffer, ".weapon" and the terminator included.
constexpr size_t kWeaponNameSize = 48;
constexpr const char* kWeaponSuffix = ".weapon";

// The hand slot of the unit of the first argument (hand 0 or 1), or null.
CActorWeapon* HandOf(const CLuaArgs& args, int index)
{
    const CActorCharacter* character = args.Character(1);
    return character ? character->GetHand(args.Int(index)) : nullptr;
}

// The unit of the first argument unless it has a status of the mask; a prisoner may pass.
CActorCharacter* LivingCharacter(const CLuaArgs& args, bool prisonerToo)
{
    CActorCharacter* character = args.Character(1);
    if (!character)
        return nullptr;
    uint32_t mask = ECharacterStatus::DeadMask;
    if (prisonerToo)
        mask &= ~static_cast<uint32_t>(ECharacterStatus::Prisoner);
    return character->HasStatus(mask) ? nullptr : character;
}

// (id, weapon name, hand[, bone]): the named weapon into the slot; none for a name without sheet.
int Equip(lua_State* L, const char* function, bool withBone)
{
    CLuaArgs args(L, function, kBadArguments);
    if (withBone)
        args.Check(4, 4, "nsns");
    else
        args.Check(3, 3, "nsn");
    CActorWeapon* hand = HandOf(args, 3);
    if (!hand)
        return args.PushNothing();
    std::string name;
    const CDataSheet_Weapon* sheet = nullptr;
    CActorSession* world = args.World();
    if (world && SuffixedSheetName(function, args.Text(2, ""), kWeaponSuffix, kWeaponNameSize, name))
        sheet = GetSheet<CDataSheet_Weapon>(world->GetHost().GetSheets(), name.c_str());
    hand->SetWeapon(false, sheet, withBone ? args.Text(4, "") : nullptr, hand->GetObjectFlag());
    return args.PushNothing();
}

// (id, hand[, snap]): the slot lets go of its weapon or of the world object it holds.
int Unequip(lua_State* L, const char* function, bool worldObject)
{
    CLuaArgs args(L, function, kBadArguments);
    args.Check(2, 3, "nnb");
    CActorWeapon* hand = HandOf(args, 2);
    if (!hand)
        return args.PushNothing();
    const bool snap = args.Truth(3);
    if (worldObject)
        // The held object stays where it stands in the world and is not deleted.
        hand->HoldObject(true, nullptr, nullptr);
    else
        hand->SetWeapon(snap, nullptr, nullptr, false);
    return args.PushNothing();
}

// (id, hand): shows or hides what the slot holds, and its fx.
int ShowHand(lua_State* L, const char* function, bool shown)
{
    CLuaArgs args(L, function, kBadArguments);
    args.Check(2, 2, "nn");
    if (CActorWeapon* hand = HandOf(args, 2))
    {
        if (shown)
            hand->Show();
        else
            hand->Hide();
    }
    return args.PushNothing();
}
} // namespace

int dkEquipWeapon(lua_State* L)
{
    return Equip(L, "dkEquipWeapon", false);
}
int dkEquipWeaponWithBoneName(lua_State* L)
{
    return Equip(L, "dkEquipWeaponWithBoneName", true);
}
int dkUnequipWeapon(lua_State* L)
{
    return Unequip(L, "dkUnequipWeapon", false);
}
int dkUnequipWorldObject(lua_State* L)
{
    return Unequip(L, "dkUnequipWorldObject", true);
}
int dkHasWeapon(lua_State* L)
{
    CLuaArgs args(L, "dkHasWeapon", kBadArguments);
    args.Check(2, 2, "nn");
    const CActorWeapon* hand = HandOf(args, 2);
    return args.PushBool(hand && hand->GetObject());
}
int dkSetArmor(lua_State* L)
{
    CLuaArgs args(L, "dkSetArmor", kBadArguments);
    args.Check(2, 2, "ns");
    if (CActorCharacter* character = LivingCharacter(args, true))
        character->SetArmor(args.Text(2, ""));
    return args.PushNothing();
}
int dkSetArmorLevel(lua_State* L)
{
    CLuaArgs args(L, "dkSetArmorLevel", kBadArguments);
    args.Check(3, 3, "nnb");
    if (CActorCharacter* character = LivingCharacter(args, false))
        character->SetArmorLevel(args.Int(2), args.Truth(3));
    return args.PushNothing();
}
int dkGetArmorLevel(lua_State* L)
{
    CLuaArgs args(L, "dkGetArmorLevel", kBadArguments);
    args.Check(1, 1, "");
    const CActorCharacter* character = args.Character(1);
    return args.PushInt(character ? character->GetArmorLevel() : 0);
}
int dkSetWeapon(lua_State* L)
{
    CLuaArgs args(L, "dkSetWeapon", kBadArguments);
    args.Check(2, 2, "ns");
    if (CActorCharacter* character = LivingCharacter(args, false))
        character->SetWeaponByName(args.Text(2, ""));
    return args.PushNothing();
}
int dkSetWeaponLevel(lua_State* L)
{
    CLuaArgs args(L, "dkSetWeaponLevel", kBadArguments);
    args.Check(2, 2, "nn");
    if (CActorCharacter* character = LivingCharacter(args, false))
        character->SetWeaponLevel(args.Int(2));
    return args.PushNothing();
}
int dkSetWeaponTrail(lua_State* L)
{
    CLuaArgs args(L, "dkSetWeaponTrail", kBadArguments);
    args.Check(3, 3, "nnb");
    if (CActorWeapon* hand = HandOf(args, 2))
        hand->SetTrail(args.Truth(3));
    return args.PushNothing();
}
int dkShowWeapon(lua_State* L)
{
    return ShowHand(L, "dkShowWeapon", true);
}
int dkHideWeapon(lua_State* L)
{
    return ShowHand(L, "dkHideWeapon", false);
}
} // namespace Gnar::LuaBindings

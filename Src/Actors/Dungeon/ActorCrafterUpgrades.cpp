// The unit wheel's armour and weapon upgrades of the local player's dungeon: whether a unit may
// get the upgrade of a level and the text that says why, and the order that sends the room of
// the upgrade's recipe its action.
#include <string>

#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Dungeon/ActorCrafter.h"
#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Actors/Room/ActorRoom.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Actors/Squad/ActorSquad.h"
#include "Src/Database/DataSheetManager.h"
#include "Src/Database/GetSheet.h"
#include "Src/Database/RecipeLookup.h"
#include "Src/Database/Sheets/DataSheet_Character.h"
#include "Src/Database/Sheets/DataSheet_Model.h"
#include "Src/Database/Sheets/DataSheet_Room.h"
#include "Src/Database/Sheets/DataSheet_Weapon.h"
#include "Src/Game/Profile.h"

namespace Gnar
{
namespace
{
// What tells an armour upgrade from a weapon upgrade.
struct SUpgrade
{
    // Also decides whether ModelCount and WornLevel look at the unit's armour or its weapons.
    int32_t m_iRecipeKind;
    // Sent to the room by OrderUpgrade; the messages make no use of it.
    int32_t m_iRoomAction;
    const char* m_szHeld;    // the unit wears that level already, or the upgrade is queued
    const char* m_szBelow;   // the unit wears a better level
    const char* m_szOffered; // the room may make it
};

constexpr SUpgrade kArmor = {RecipeType_Armor, 3, "message:subwheelunits.description_12",
                             "message:subwheelunits.description_10", "message:subwheelunits.description_20"};
constexpr SUpgrade kWeapon = {RecipeType_Weapon, 4, "message:subwheelunits.description_11",
                              "message:subwheelunits.description_9", "message:subwheelunits.description_19"};

// The texts are as long as the wheel's tooltip keys may be.
constexpr size_t kMessageSize = CActorCrafter::kUpgradeMessageSize;

// The number of models in the unit's sheet, which bounds the levels UpgradeProduct accepts.
int32_t ModelCount(const SUpgrade& upgrade, const CDataSheet_Character& sheet)
{
    return upgrade.m_iRecipeKind == RecipeType_Armor ? sheet.Armours.Count() : sheet.Weapons.Count();
}

int32_t WornLevel(const SUpgrade& upgrade, const CActorCharacter& character)
{
    return upgrade.m_iRecipeKind == RecipeType_Armor ? character.GetArmorLevel() : character.GetWeaponLevel();
}

// Cuts the text one character short of kMessageSize, which leaves space for a closing zero.
void SetMessage(std::string& out, const std::string& text)
{
    out = text.substr(0, kMessageSize - 1);
}
} // namespace

// Finds the model a unit would get at a level. Levels count from 0 and index the unit's sheet:
// with three armours, 0 to 2 are valid and 3 gives null. Any kind other than armour is treated as
// a weapon.
const CDataSheet* CActorCrafter::UpgradeProduct(int32_t recipeKind, const CActorCharacter& character,
                                                int32_t level) const
{
    const CDataSheet_Character* sheet = character.GetSheet();
    const SUpgrade& upgrade = recipeKind == RecipeType_Armor ? kArmor : kWeapon;
    if (!sheet || level < 0 || level >= ModelCount(upgrade, *sheet))
        return nullptr;
    // The local player's profile may show another model of entry 2: the wheel orders its recipe.
    const CProfile* profile = m_pSession ? m_pSession->GetHost().GetProfile() : nullptr;
    if (recipeKind == RecipeType_Armor)
        return profile ? profile->GetCharacterEntry(sheet, level) : sheet->Armours.GetAt(level);
    return profile ? profile->GetWeaponEntry(sheet, level) : sheet->Weapons.GetAt(level);
}

// Fills roomType and position for the caller when it returns true. The position is an index into
// that room type's recipe list, which UpgradeRecipeId turns into a sheet id.
bool CActorCrafter::FindUpgradeRecipe(int32_t recipeKind, const CActorCharacter& character, int32_t level,
                                      int32_t& roomType, int32_t& position) const
{
    const CDataSheet* product = UpgradeProduct(recipeKind, character, level);
    return product && FindRecipeByProduct(recipeKind, product, roomType, position);
}

bool CActorCrafter::GetArmorUpgradeMessage(int32_t level, const CActorCharacter& character,
                                           std::string& out) const
{
    return GetUpgradeMessage(RecipeType_Armor, level, character, out);
}

bool CActorCrafter::GetWeaponUpgradeMessage(int32_t level, const CActorCharacter& character,
                                            std::string& out) const
{
    return GetUpgradeMessage(RecipeType_Weapon, level, character, out);
}

// Runs the tests in a fixed order, and the first one that fails picks the text, so moving a test
// changes what the player is told. True comes back only with the offer text. Without a session the
// result is false and out is left untouched.
bool CActorCrafter::GetUpgradeMessage(int32_t recipeKind, int32_t level, const CActorCharacter& character,
                                      std::string& out) const
{
    const SUpgrade& upgrade = recipeKind == RecipeType_Armor ? kArmor : kWeapon;
    if (!m_pSession)
        return false;
    ISessionHost& host = m_pSession->GetHost();
    const int8_t standsIn = character.GetCurrentDungeon();
    // The unit must stand in its own dungeon or in dungeon 0.
    if (standsIn != character.GetParentDungeon() && standsIn != 0)
    {
        SetMessage(out, "message:subwheelunits.description_14");
        return false;
    }
    // Levels count from 0 inside the code but from 1 in the text: for upgrade level 2 a unit of
    // level 1 is refused and the message names level 3.
    if (character.GetLevel() < level)
    {
        SetMessage(out, host.FormatText("message:subwheelunits.description_8", level + 1, kMessageSize));
        return false;
    }
    const int32_t worn = WornLevel(upgrade, character);
    // For a unit wearing level 2, an upgrade to 2 is reported as held and one to 1 as below what
    // it wears; only 3 and up go on.
    if (level <= worn)
    {
        SetMessage(out, level == worn ? upgrade.m_szHeld : upgrade.m_szBelow);
        return false;
    }
    int32_t roomType = 0;
    int32_t position = 0;
    if (!FindUpgradeRecipe(recipeKind, character, level, roomType, position))
    {
        SetMessage(out, "message:subwheelunits.description_13");
        return false;
    }
    const CActorDungeon* dungeon = m_pSession->GetDungeon(m_iDungeonIndex);
    // Stays empty without a dungeon, so the method then falls through to the text that names the
    // room.
    Common::TArray<CActorRoom*> rooms;
    if (dungeon)
        dungeon->GetRoomsOfType(roomType, rooms);
    for (const CActorRoom* room : rooms)
    {
        // Rooms that cannot work are passed over. The first usable one settles the answer, since
        // each path below returns and the remaining tests depend on the recipe and the unit, not
        // on the room.
        if (!room->IsActive() || !room->CanCraft())
            continue;
        if (!CanUnlockPackage(recipeKind, roomType, position))
        {
            SetMessage(out, host.FormatText("message:subwheelunits.description_7",
                                            "component:material.plural", kMessageSize));
            return false;
        }
        // The unit's id is part of the comparison, so the same upgrade queued for another unit
        // does not stand in the way.
        if (IsCraftQueued(recipeKind, UpgradeRecipeId(roomType, recipeKind, position), character.GetId(), 0,
                          0))
        {
            SetMessage(out, upgrade.m_szHeld);
            return false;
        }
        const CActorSquad* squad = character.GetSquad();
        // The status is a set of flags, so the raid bit is tested on its own and others may be set
        // beside it.
        if (squad && (squad->GetStatus() & ESquadStatus::AssignedToRaid) != 0)
        {
            SetMessage(out, "message:Subwheelunits.description_22");
            return false;
        }
        SetMessage(out, upgrade.m_szOffered);
        return true;
    }
    // Reached when no room of the needed type is able to craft; the text then names that room
    // type, or carries an empty name if its sheet gives none.
    const CDataSheet_Room* sheet = Gnar::GetSheet<CDataSheet_Room>(host.GetSheets(), RoomSheetName(roomType));
    const char* name = sheet && sheet->Name.Get() ? sheet->Name.Get() : "";
    SetMessage(out, host.FormatText("message:wheelmsgunits.description_5", name, kMessageSize));
    return false;
}

void CActorCrafter::OrderArmorUpgrade(const CActorCharacter& character, int32_t level,
                                      CNetManager& driver) const
{
    OrderUpgrade(RecipeType_Armor, character, level, driver);
}

void CActorCrafter::OrderWeaponUpgrade(const CActorCharacter& character, int32_t level,
                                       CNetManager& driver) const
{
    OrderUpgrade(RecipeType_Weapon, character, level, driver);
}

// Queues and pays nothing itself: it asks the closest room of the recipe's type to act, passing
// the recipe's sheet id and the unit's id. If the recipe, the dungeon or the room is not found, it
// ends without a message.
void CActorCrafter::OrderUpgrade(int32_t recipeKind, const CActorCharacter& character, int32_t level,
                                 CNetManager& driver) const
{
    int32_t roomType = 0;
    int32_t position = 0;
    if (!m_pSession || !FindUpgradeRecipe(recipeKind, character, level, roomType, position))
        return;
    const CActorDungeon* dungeon = m_pSession->GetDungeon(m_iDungeonIndex);
    const CActorRoom* room = dungeon ? dungeon->GetClosestRoom(roomType, &character) : nullptr;
    if (!room)
        return;
    const SUpgrade& upgrade = recipeKind == RecipeType_Armor ? kArmor : kWeapon;
    room->QueueRoomAction(driver, upgrade.m_iRoomAction, UpgradeRecipeId(roomType, recipeKind, position),
                          character.GetId());
}

// Turns a position from FindUpgradeRecipe into the sheet id that identifies the recipe in orders.
// GetUpgradeMessage and OrderUpgrade both go through here, so the id looked for in the queue is
// the id that was sent. Without a list, a session's sheets or a recipe at that position the result
// is 0.
int32_t CActorCrafter::UpgradeRecipeId(int32_t roomType, int32_t recipeKind, int32_t position) const
{
    const Common::TArray<const CDataSheet*>* list = GetRecipes(roomType, recipeKind);
    DataSheetManager* sheets = m_pSession ? m_pSession->GetHost().GetSheets() : nullptr;
    if (!list || !sheets || position < 0 || position >= list->Count() || !(*list)[position])
        return 0;
    return sheets->SheetNameToId((*list)[position]->GetName());
}
} // namespace Gnar

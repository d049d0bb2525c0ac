// The one place where sheet classes are registered: add a class's header and its line below.
#include "Src/Database/SheetClassRegistry.h"

#include <algorithm>
#include <cstring>

#include "Src/Database/Sheets/DataSheet_Achievement.h"
#include "Src/Database/Sheets/DataSheet_AchievementList.h"
#include "Src/Database/Sheets/DataSheet_Animations.h"
#include "Src/Database/Sheets/DataSheet_Attack.h"
#include "Src/Database/Sheets/DataSheet_AvatarLevel.h"
#include "Src/Database/Sheets/DataSheet_Behaviours.h"
#include "Src/Database/Sheets/DataSheet_Camera.h"
#include "Src/Database/Sheets/DataSheet_Character.h"
#include "Src/Database/Sheets/DataSheet_CharacterCombo.h"
#include "Src/Database/Sheets/DataSheet_CharacterComboList.h"
#include "Src/Database/Sheets/DataSheet_Clan.h"
#include "Src/Database/Sheets/DataSheet_Clouds.h"
#include "Src/Database/Sheets/DataSheet_Config.h"
#include "Src/Database/Sheets/DataSheet_CreditGroup.h"
#include "Src/Database/Sheets/DataSheet_CreditItem.h"
#include "Src/Database/Sheets/DataSheet_Credits.h"
#include "Src/Database/Sheets/DataSheet_DLTexture.h"
#include "Src/Database/Sheets/DataSheet_DamageStats.h"
#include "Src/Database/Sheets/DataSheet_Difficulty.h"
#include "Src/Database/Sheets/DataSheet_Drop.h"
#include "Src/Database/Sheets/DataSheet_DungeonInfo.h"
#include "Src/Database/Sheets/DataSheet_DungeonLevel.h"
#include "Src/Database/Sheets/DataSheet_DungeonLord.h"
#include "Src/Database/Sheets/DataSheet_DungeonLordColor.h"
#include "Src/Database/Sheets/DataSheet_DungeonLordPart.h"
#include "Src/Database/Sheets/DataSheet_DungeonLordUpgrade.h"
#include "Src/Database/Sheets/DataSheet_FX.h"
#include "Src/Database/Sheets/DataSheet_FXAttached.h"
#include "Src/Database/Sheets/DataSheet_HallLight.h"
#include "Src/Database/Sheets/DataSheet_Ingredients.h"
#include "Src/Database/Sheets/DataSheet_MenuScene.h"
#include "Src/Database/Sheets/DataSheet_Model.h"
#include "Src/Database/Sheets/DataSheet_MushMatConv.h"
#include "Src/Database/Sheets/DataSheet_PackageCard.h"
#include "Src/Database/Sheets/DataSheet_PackageCharacter.h"
#include "Src/Database/Sheets/DataSheet_PackageEquipment.h"
#include "Src/Database/Sheets/DataSheet_PackagePotion.h"
#include "Src/Database/Sheets/DataSheet_PackageRoom.h"
#include "Src/Database/Sheets/DataSheet_PackageSquadPet.h"
#include "Src/Database/Sheets/DataSheet_PackageTrap.h"
#include "Src/Database/Sheets/DataSheet_Potion.h"
#include "Src/Database/Sheets/DataSheet_Prop.h"
#include "Src/Database/Sheets/DataSheet_Raid.h"
#include "Src/Database/Sheets/DataSheet_RaidDungeon.h"
#include "Src/Database/Sheets/DataSheet_RecipeArmor.h"
#include "Src/Database/Sheets/DataSheet_RecipeCharacter.h"
#include "Src/Database/Sheets/DataSheet_RecipePotion.h"
#include "Src/Database/Sheets/DataSheet_RecipeRoom.h"
#include "Src/Database/Sheets/DataSheet_RecipeScenarioCraft.h"
#include "Src/Database/Sheets/DataSheet_RecipeSquadPet.h"
#include "Src/Database/Sheets/DataSheet_RecipeTrap.h"
#include "Src/Database/Sheets/DataSheet_RecipeWeapon.h"
#include "Src/Database/Sheets/DataSheet_Room.h"
#include "Src/Database/Sheets/DataSheet_SSAO.h"
#include "Src/Database/Sheets/DataSheet_Scenario.h"
#include "Src/Database/Sheets/DataSheet_ScenarioCraft.h"
#include "Src/Database/Sheets/DataSheet_Shader.h"
#include "Src/Database/Sheets/DataSheet_Skill.h"
#include "Src/Database/Sheets/DataSheet_SkillTree.h"
#include "Src/Database/Sheets/DataSheet_SkinEffectData.h"
#include "Src/Database/Sheets/DataSheet_SkinEffects.h"
#include "Src/Database/Sheets/DataSheet_Sound.h"
#include "Src/Database/Sheets/DataSheet_SoundGroup.h"
#include "Src/Database/Sheets/DataSheet_Spell.h"
#include "Src/Database/Sheets/DataSheet_SquadPet.h"
#include "Src/Database/Sheets/DataSheet_TeamColor.h"
#include "Src/Database/Sheets/DataSheet_TechTree.h"
#include "Src/Database/Sheets/DataSheet_Trap.h"
#include "Src/Database/Sheets/DataSheet_TreasureLevel.h"
#include "Src/Database/Sheets/DataSheet_Weapon.h"
#include "Src/Database/Sheets/DataSheet_WeaponSounds.h"
#include "Src/Database/Sheets/DataSheet_WorldMap.h"

namespace Gnar
{
namespace
{
// Maps sheet class ids and names to functions that create an empty sheet. BuildClasses pairs each
// class that has a reader with an instance of Create, which gives all of them one function type
// returning the base pointer, and sorts the table by id. The table is built once, on first use,
// and both FindSheetClass overloads search it; CreateSheet goes through the id lookup and calls
// the function it finds. SheetClassName stands apart: it is generated from the full class list and
// also names classes that have no reader.
template <typename T> std::unique_ptr<CDataSheet> Create()
{
    // Converting the result to the base pointer needs the complete class, which is why the header
    // of every registered class is included above.
    return std::make_unique<T>();
}

// Builds one SheetClassInfo: VORLUND_SHEET(Weapon) becomes id 2, the text "Weapon" and the address
// of Create<CDataSheet_Weapon>. The id comes from the class list, so it cannot disagree with it,
// and a name that the list lacks does not compile. The text is a string literal, so the name
// pointer stays valid and nobody frees it.
#define VORLUND_SHEET(name)                                                                                  \
    {                                                                                                        \
        TSheetClassId<CDataSheet_##name>::value, #name, &Create<CDataSheet_##name>                           \
    }

std::vector<SheetClassInfo> BuildClasses()
{
    // The order of these rows does not matter, as the sort below replaces it. DLCPackage, id 69,
    // has no row, so FindSheetClass and CreateSheet give null for it.
    std::vector<SheetClassInfo> classes = {
        VORLUND_SHEET(AvatarLevel),
        VORLUND_SHEET(DungeonLevel),
        VORLUND_SHEET(TreasureLevel),
        VORLUND_SHEET(TeamColor),
        VORLUND_SHEET(CharacterComboList),
        VORLUND_SHEET(CharacterCombo),
        VORLUND_SHEET(Difficulty),
        VORLUND_SHEET(MushMatConv),
        VORLUND_SHEET(Config),
        VORLUND_SHEET(TechTree),
        VORLUND_SHEET(SkillTree),
        VORLUND_SHEET(Clan),
        VORLUND_SHEET(Achievement),
        VORLUND_SHEET(AchievementList),
        VORLUND_SHEET(DungeonInfo),
        VORLUND_SHEET(Drop),
        VORLUND_SHEET(Scenario),
        VORLUND_SHEET(RaidDungeon),
        VORLUND_SHEET(Raid),
        VORLUND_SHEET(WorldMap),
        VORLUND_SHEET(Sound),
        VORLUND_SHEET(WeaponSounds),
        VORLUND_SHEET(SoundGroup),
        VORLUND_SHEET(Camera),
        VORLUND_SHEET(SkinEffectData),
        VORLUND_SHEET(SkinEffects),
        VORLUND_SHEET(MenuScene),
        VORLUND_SHEET(SSAO),
        VORLUND_SHEET(Clouds),
        VORLUND_SHEET(Shader),
        VORLUND_SHEET(CreditItem),
        VORLUND_SHEET(CreditGroup),
        VORLUND_SHEET(Credits),
        VORLUND_SHEET(Ingredients),
        VORLUND_SHEET(RecipeRoom),
        VORLUND_SHEET(RecipeTrap),
        VORLUND_SHEET(RecipeArmor),
        VORLUND_SHEET(RecipeWeapon),
        VORLUND_SHEET(RecipeCharacter),
        VORLUND_SHEET(RecipeSquadPet),
        VORLUND_SHEET(RecipePotion),
        VORLUND_SHEET(RecipeScenarioCraft),
        VORLUND_SHEET(PackageCharacter),
        VORLUND_SHEET(PackageTrap),
        VORLUND_SHEET(PackageEquipment),
        VORLUND_SHEET(PackageSquadPet),
        VORLUND_SHEET(PackagePotion),
        VORLUND_SHEET(PackageRoom),
        VORLUND_SHEET(PackageCard),
        VORLUND_SHEET(Room),
        VORLUND_SHEET(Trap),
        VORLUND_SHEET(Potion),
        VORLUND_SHEET(ScenarioCraft),
        VORLUND_SHEET(Prop),
        VORLUND_SHEET(HallLight),
        VORLUND_SHEET(Animations),
        VORLUND_SHEET(Attack),
        VORLUND_SHEET(Behaviours),
        VORLUND_SHEET(FX),
        VORLUND_SHEET(DamageStats),
        VORLUND_SHEET(Weapon),
        VORLUND_SHEET(Model),
        VORLUND_SHEET(Skill),
        VORLUND_SHEET(Spell),
        VORLUND_SHEET(Character),
        VORLUND_SHEET(SquadPet),
        VORLUND_SHEET(DungeonLord),
        VORLUND_SHEET(DungeonLordPart),
        VORLUND_SHEET(FXAttached),
        VORLUND_SHEET(DLTexture),
        VORLUND_SHEET(DungeonLordUpgrade),
        VORLUND_SHEET(DungeonLordColor),
    };
    // The binary search in FindSheetClass depends on this order; on an unsorted table it could
    // miss classes that are present.
    std::sort(classes.begin(), classes.end(),
              [](const SheetClassInfo& a, const SheetClassInfo& b) { return a.id < b.id; });
    return classes;
}
#undef VORLUND_SHEET
} // namespace

const std::vector<SheetClassInfo>& RegisteredSheetClasses()
{
    // A function-local static is initialised on the first call, and once only even if threads race
    // for it. This also lets static initialisers in other source files use the registry. The
    // vector is const afterwards, so pointers to its elements stay valid while it exists.
    static const std::vector<SheetClassInfo> s_classes = BuildClasses();
    return s_classes;
}

const SheetClassInfo* FindSheetClass(int32_t id)
{
    const auto& classes = RegisteredSheetClasses();
    // Finds the first entry whose id is not below the one asked for. An id cannot serve as an
    // index, because the table has a gap: Config, id 68, is at position 67, but Shader, id 70, is
    // at position 68.
    const auto found =
        std::lower_bound(classes.begin(), classes.end(), id,
                         [](const SheetClassInfo& info, int32_t key) { return info.id < key; });
    // The entry found may belong to a higher id, so it is compared again. Asking for 69 lands on
    // Shader, id 70, and gives null; asking for 74 reaches the end, which must be tested before
    // the entry is read.
    return found != classes.end() && found->id == id ? &*found : nullptr;
}

const SheetClassInfo* FindSheetClass(const char* name)
{
    if (!name)
        return nullptr;
    // A linear search, since the table is sorted by id and not by name. The match is exact and
    // case-sensitive: "Weapon" is found, while "weapon" and "CDataSheet_Weapon" are not.
    for (const SheetClassInfo& info : RegisteredSheetClasses())
        if (std::strcmp(info.name, name) == 0)
            return &info;
    return nullptr;
}

std::unique_ptr<CDataSheet> CreateSheet(int32_t id)
{
    const SheetClassInfo* info = FindSheetClass(id);
    // Each call makes a separate sheet that the caller owns. An unknown id, such as one read from
    // damaged data, gives null, so callers must test the result.
    return info ? info->create() : nullptr;
}

const char* SheetClassName(int32_t id)
{
    switch (id)
    {
// The first parameter is called classId because id is already the function's argument.
#define VORLUND_SHEET_CLASS_NAME(classId, name)                                                              \
    case classId:                                                                                            \
        return #name;
        // Expands to one case per entry of the class list, not of the registry, so id 69 gives
        // "DLCPackage" although CreateSheet(69) gives null. A name from here is therefore no proof
        // that a sheet can be created.
        VORLUND_SHEET_CLASSES(VORLUND_SHEET_CLASS_NAME)
#undef VORLUND_SHEET_CLASS_NAME
    default:
        return nullptr;
    }
}
} // namespace Gnar

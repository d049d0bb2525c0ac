// The one list of sheet classes: id and class name (without "CDataSheet_"). Every table of
// sheet classes (ids, forward declarations, the reader registry) is generated from it.
#pragma once

#include <cstdint>

// Generates from one list what a sheet class needs before its full definition is seen: a forward
// declaration, an enumerator and a compile-time mapping from class type to id. The list is a macro
// that applies another macro, X, to each pair of id and name, so the code below defines a
// short-lived macro, passes it in and undefines it again. The typed lookups and tables read
// TSheetClassId for the id they pass on, and the registry builds its entries from the same ids.
// Because ids are stored in records, renumbering an entry changes which class existing data means.
#define VORLUND_SHEET_CLASSES(X)                                                                             \
    X(1, DamageStats)                                                                                        \
    X(2, Weapon)                                                                                             \
    X(3, Attack)                                                                                             \
    X(4, Animations)                                                                                         \
    X(5, Model)                                                                                              \
    X(6, Spell)                                                                                              \
    X(7, Skill)                                                                                              \
    X(8, DLTexture)                                                                                          \
    X(9, FXAttached)                                                                                         \
    X(10, AvatarLevel)                                                                                       \
    X(11, DungeonLordUpgrade)                                                                                \
    X(12, DungeonLordPart)                                                                                   \
    X(13, DungeonLord)                                                                                       \
    X(14, Behaviours)                                                                                        \
    X(15, Character)                                                                                         \
    X(16, SquadPet)                                                                                          \
    X(17, Camera)                                                                                            \
    X(18, Sound)                                                                                             \
    X(19, WeaponSounds)                                                                                      \
    X(20, SoundGroup)                                                                                        \
    X(21, Room)                                                                                              \
    X(22, Trap)                                                                                              \
    X(23, Potion)                                                                                            \
    X(24, ScenarioCraft)                                                                                     \
    X(25, Ingredients)                                                                                       \
    X(26, RecipeRoom)                                                                                        \
    X(27, RecipeTrap)                                                                                        \
    X(28, RecipeArmor)                                                                                       \
    X(29, RecipeWeapon)                                                                                      \
    X(30, RecipeCharacter)                                                                                   \
    X(31, RecipeSquadPet)                                                                                    \
    X(32, RecipePotion)                                                                                      \
    X(33, RecipeScenarioCraft)                                                                               \
    X(34, PackageCharacter)                                                                                  \
    X(35, PackageRoom)                                                                                       \
    X(36, PackageTrap)                                                                                       \
    X(37, PackageEquipment)                                                                                  \
    X(38, PackageSquadPet)                                                                                   \
    X(39, PackagePotion)                                                                                     \
    X(40, PackageCard)                                                                                       \
    X(41, TechTree)                                                                                          \
    X(42, Achievement)                                                                                       \
    X(43, AchievementList)                                                                                   \
    X(44, SkillTree)                                                                                         \
    X(45, Clan)                                                                                              \
    X(46, Prop)                                                                                              \
    X(47, DungeonInfo)                                                                                       \
    X(48, Drop)                                                                                              \
    X(49, Scenario)                                                                                          \
    X(50, DungeonLevel)                                                                                      \
    X(51, TreasureLevel)                                                                                     \
    X(52, RaidDungeon)                                                                                       \
    X(53, Raid)                                                                                              \
    X(54, WorldMap)                                                                                          \
    X(55, FX)                                                                                                \
    X(56, TeamColor)                                                                                         \
    X(57, DungeonLordColor)                                                                                  \
    X(58, HallLight)                                                                                         \
    X(59, CharacterComboList)                                                                                \
    X(60, CharacterCombo)                                                                                    \
    X(61, SkinEffectData)                                                                                    \
    X(62, SkinEffects)                                                                                       \
    X(63, MenuScene)                                                                                         \
    X(64, SSAO)                                                                                              \
    X(65, Clouds)                                                                                            \
    X(66, Difficulty)                                                                                        \
    X(67, MushMatConv)                                                                                       \
    X(68, Config)                                                                                            \
    X(69, DLCPackage)                                                                                        \
    X(70, Shader)                                                                                            \
    X(71, CreditItem)                                                                                        \
    X(72, CreditGroup)                                                                                       \
    X(73, Credits)

namespace Gnar
{
// This declaration is enough for holding CDataSheet pointers. Casting one down to a sheet class,
// as TSheetRef::Get does, needs that class's full definition, so such callers include its own
// header.
class CDataSheet;
// The id is unused here but must stay a parameter, because the list hands two arguments to X. The
// semicolon is part of the macro since nothing separates the entries: X(2, Weapon) becomes a
// complete declaration of CDataSheet_Weapon.
#define VORLUND_DECLARE_SHEET_CLASS(id, name) class CDataSheet_##name;
// Must come before the trait specialisations below, which name each class as a template argument.
// An incomplete type is enough for that, so this header needs none of the sheet class headers.
VORLUND_SHEET_CLASSES(VORLUND_DECLARE_SHEET_CLASS)
#undef VORLUND_DECLARE_SHEET_CLASS

// Sheet class ids, stored in every sheet and at the head of its record. They are not the
// CRC-32 class ids of the save-game serializer.
enum ESheetClassId : int32_t
{
// Entries end in a comma here, and the one after the last entry is legal in an enum. X(2, Weapon)
// gives SheetClass_Weapon = 2. The value is written out, so moving a row within the list leaves
// its number unchanged.
#define VORLUND_SHEET_CLASS_ID(id, name) SheetClass_##name = id,
    // A repeated name fails to compile here as a redefined enumerator. A repeated id does not,
    // since two enumerators may share a value; the switch in SheetClassName rejects it as a
    // duplicate case label.
    VORLUND_SHEET_CLASSES(VORLUND_SHEET_CLASS_ID)
#undef VORLUND_SHEET_CLASS_ID
};

// Written by hand and not computed from the list, so it has to be raised along with a new entry.
// The ids run from 1 to 73 without a gap, so this is also the highest id; an array indexed
// directly by id needs one element more, because no class has id 0.
inline constexpr int32_t kSheetClassCount = 73;

// The sheet class id of a class, known from its forward declaration alone.
template <typename T> struct TSheetClassId;
// Each expansion is a full specialisation: for X(2, Weapon),
// TSheetClassId<CDataSheet_Weapon>::value is 2. The primary template has no body, so asking for
// the id of a type outside the list stops the build instead of giving a wrong number at run time.
// The value is a constant expression, which lets TSheetRef use it for kClassId.
#define VORLUND_SHEET_CLASS_TRAIT(id, name)                                                                  \
    template <> struct TSheetClassId<CDataSheet_##name>                                                      \
    {                                                                                                        \
        static constexpr int32_t value = id;                                                                 \
    };
// Specialisations match the exact type only. A class derived from a listed one has no id through
// this trait, so GetSheet and TSheetRef cannot be used with it until it gets an entry of its own.
VORLUND_SHEET_CLASSES(VORLUND_SHEET_CLASS_TRAIT)
#undef VORLUND_SHEET_CLASS_TRAIT
} // namespace Gnar

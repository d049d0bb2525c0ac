// Tech trees, skill trees, clans and achievement lists: every field of records written field
// by field reads back through the manager, with references resolved and sub-records in order.
#include <gtest/gtest.h>

#include "Src/Database/SheetClassFixture.h"
#include "Src/Database/SheetClassRegistry.h"
#include "Src/Database/Sheets/DataSheet_Achievement.h"
#include "Src/Database/Sheets/DataSheet_AchievementList.h"
#include "Src/Database/Sheets/DataSheet_Clan.h"
#include "Src/Database/Sheets/DataSheet_PackageCard.h"
#include "Src/Database/Sheets/DataSheet_PackageRoom.h"
#include "Src/Database/Sheets/DataSheet_SkillTree.h"
#include "Src/Database/Sheets/DataSheet_TechTree.h"

using namespace Gnar;
using SheetTest::CRecord;

namespace
{
// A stored achievement: present flag, then its six fields.
CRecord& Achievement(CRecord& record, const char* name, int32_t type, int32_t count, int32_t distinct,
                     int32_t param, const char* image)
{
    // The present flag is written here, so an absent entry is a bare `Int(0)` written by the
    // caller. The distinct value is an int rather than a bool so that a test can store something
    // other than 0 or 1.
    return record.Int(1).Text(name).Int(type).Int(count).Int(distinct).Int(param).Text(image);
}

// Writes a name list as its count followed by that many texts, so an empty list is a single 0. An
// empty name still counts as an entry. The same record comes back, so calls can be chained.
CRecord& Names(CRecord& record, const std::vector<std::string>& names)
{
    record.Int(static_cast<int32_t>(names.size()));
    for (const std::string& name : names)
        record.Text(name);
    return record;
}

// A package of the tech tree with an empty head and no recipes.
SheetTool::SheetRecord Package(int32_t classId, const std::string& name)
{
    // The tail depends on the class, and the values must match what its reader takes. A card is
    // text, int, text, text; a room is text, int, text, int; equipment is text, int, text, text,
    // int, int. The other package classes stop one int earlier than equipment.
    CRecord package(classId);
    package.Text(name + ".name").Int(0).Text(name);
    // A card ends after its second empty text and has none of the ints below, so it returns early.
    if (classId == SheetClass_PackageCard)
        return package.Text("").As(name);
    if (classId != SheetClass_PackageRoom)
        package.Text("");
    package.Int(0);
    if (classId == SheetClass_PackageEquipment)
        package.Int(0);
    return package.As(name);
}

// Builds the records that the test loads: the tree, skills, clans and achievements first, then the
// packages and upgrades they name. The order of the calls on a record is its stored layout, so
// moving one line shifts every later field of that record.
std::vector<SheetTool::SheetRecord> ProgressionSheets()
{
    CRecord tree(SheetClass_TechTree);
    tree.Text("tree of the bleeding");
    // The empty name in the middle must keep its slot: three names give a table of three with null
    // at index 1.
    Names(tree, {"imp.packagecharacter", "", "orc.packagecharacter"});
    Names(tree, {"orc.packagecharacter"});
    Names(tree, {"kitchen.packageroom", "prison.packageroom"});
    Names(tree, {"armour.packageequipment"});
    Names(tree, {});
    Names(tree, {"bat.packagesquadpet"});
    // There is deliberately no record for "rage.packagepotion" in the package list below, which
    // makes this the reference that dangles.
    Names(tree, {"heal.packagepotion", "mana.packagepotion", "rage.packagepotion"});
    Names(tree, {"boom.packagecard"});
    // The seven start packages follow the lists as single names without a count: character, room,
    // equipment, trap, squad pet, potion, card. Equipment is the empty one.
    tree.Text("imp.packagecharacter").Text("kitchen.packageroom").Text("").Text("spike.packagetrap");
    tree.Text("bat.packagesquadpet").Text("heal.packagepotion").Text("boom.packagecard");

    CRecord skills(SheetClass_SkillTree);
    skills.Text("mage skills");
    Names(skills, {"fire.dungeonlordupgrade", "ice.dungeonlordupgrade"});

    CRecord list(SheetClass_AchievementList);
    list.Int(3); // Craft: an absent entry between two takes no slot
    Achievement(list, "ach.craft.first_name", 1, 10, 0, 0, "ach_craft");
    // A lone 0 stands for a whole absent entry; no fields follow it. The count of 3 above still
    // includes it.
    list.Int(0);
    Achievement(list, "ach.craft.more_name", 2, 3, 1, 0, "ach_craft2");
    list.Int(1);                                                      // Unit
    Achievement(list, "ach.unit.level_name", 7, 1, 2, 5, "ach_unit"); // a flag of 2 is clear
    // The next int must be read as the count of Generic. If the reader took anything for the -4,
    // both rows after it would come out wrong.
    list.Int(-4);                                                     // Room: a negative count reads nothing
    list.Int(1);                                                      // Generic
    Achievement(list, "ach.mana_name", 16, 5000, 0, 0, "");
    list.Int(1); // Reputation
    Achievement(list, "ach.rep_name", 23, 1, 1, 3, "ach_rep");

    std::vector<SheetTool::SheetRecord> sheets = {
        tree.As("Bleed.techtree"),
        skills.As("Mage.skilltree"),
        CRecord(SheetClass_Clan).Text("Bleed.techtree").Text("Bleed.achievements").As("TheBleedings.clan"),
        CRecord(SheetClass_Clan).Text("Bleed.techtree").Text("gone.achievements").As("Lost.clan"),
        CRecord(SheetClass_Clan).Text("Bleed.achievements").Text("Bleed.techtree").As("Crossed.clan"),
        CRecord(SheetClass_Clan).Text("").Text("").As("Empty.clan"),
        list.As("Bleed.achievements"),
    };
    // These names must match the ones in the tree exactly, since a reference is found by name and
    // class.
    const std::pair<int32_t, const char*> packages[] = {
        {SheetClass_PackageCharacter, "imp.packagecharacter"},
        {SheetClass_PackageCharacter, "orc.packagecharacter"},
        {SheetClass_PackageRoom, "kitchen.packageroom"},
        {SheetClass_PackageRoom, "prison.packageroom"},
        {SheetClass_PackageEquipment, "armour.packageequipment"},
        {SheetClass_PackageTrap, "spike.packagetrap"},
        {SheetClass_PackageSquadPet, "bat.packagesquadpet"},
        {SheetClass_PackagePotion, "heal.packagepotion"},
        {SheetClass_PackagePotion, "mana.packagepotion"},
        {SheetClass_PackageCard, "boom.packagecard"},
    };
    for (const auto& [classId, name] : packages)
        sheets.push_back(Package(classId, name));
    // The upgrades serve as targets for the skill tree, which is checked for finding them and not
    // for their contents.
    for (const char* name : {"fire.dungeonlordupgrade", "ice.dungeonlordupgrade"})
        sheets.push_back(CRecord(SheetClass_DungeonLordUpgrade)
                             .Text(name)
                             .Text("")
                             .Text("")
                             .Int(0)
                             .Text("")
                             .Text("")
                             .Text("")
                             .Text("")
                             .Int(1)
                             .Int(2)
                             .Int(0)
                             .As(name));
    return sheets;
}

// The values expected of one achievement after reading. Here distinct is a bool, the result of
// decoding the stored int, so a stored 2 is expected as false.
struct AchievementValues
{
    const char* name;
    int32_t type;
    int32_t count;
    bool distinct;
    int32_t param;
    const char* image;
};

// Compares one row of an achievement list, entry by entry and in order. The size is asserted first
// because the loop indexes the row by the expected entries. A failed assert leaves this helper but
// not its caller, so the remaining rows are still compared.
void ExpectRow(const TSheetRecords<CDataSheet_Achievement>& row,
               const std::vector<AchievementValues>& expected)
{
    ASSERT_EQ(row.Count(), static_cast<int>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE(expected[i].name);
        const CDataSheet_Achievement* entry = row.GetAt(static_cast<int>(i));
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->GetSheetClassId(), 42);
        // An entry of a list is not a sheet of its own, so its sheet name stays empty. The stored
        // text lands in the Name field instead.
        EXPECT_STREQ(entry->GetName(), "");
        EXPECT_STREQ(entry->Name.Get(), expected[i].name);
        EXPECT_EQ(entry->Type, expected[i].type);
        EXPECT_EQ(entry->Count, expected[i].count);
        EXPECT_EQ(entry->Distinct, expected[i].distinct);
        EXPECT_EQ(entry->Param, expected[i].param);
        // An empty image must read back as an empty text and not as null; the mana achievement
        // stores "" to cover this.
        ASSERT_FALSE(entry->Image.IsNull());
        EXPECT_STREQ(entry->Image.Get(), expected[i].image);
    }
}

class ProgressionSheetsTest : public SheetTest::CSheetClassTest
{
protected:
    // Every reference of a table resolves as a lookup of its stored name does.
    void ExpectRefs(const CSheetTable& table, int32_t classId, const std::vector<const char*>& names)
    {
        ASSERT_EQ(table.Count(), static_cast<int>(names.size()));
        EXPECT_EQ(table.ClassId(), classId);
        for (size_t i = 0; i < names.size(); ++i)
        {
            // This compares pointers: the table must hold the very object that a lookup by name
            // returns. Two nulls would also be equal, which is why presence is checked separately
            // below.
            EXPECT_EQ(table.GetBase(static_cast<int>(i)), Resolve(names[i], classId)) << names[i];
            // Named sheets of classes with a reader are there; "rage.packagepotion" is not.
            const bool present = names[i][0] != '\0' && FindSheetClass(classId) &&
                                 std::string(names[i]) != "rage.packagepotion";
            EXPECT_EQ(table.GetBase(static_cast<int>(i)) != nullptr, present) << names[i];
        }
    }
};

TEST_F(ProgressionSheetsTest, EveryFieldReadsBackInItsPlace)
{
    // Loading comes first because it writes the databases and starts the manager that the lookups
    // below go through.
    Load(ProgressionSheets());
    // Each sheet has its own lambda, so a failed assert ends the check of that sheet and the
    // others still run. The lambdas run before this call returns, so capturing by reference is
    // fine.
    RunChecks({
        {"Bleed.techtree",
         [&]
         {
             auto* tree = Get<CDataSheet_TechTree>("Bleed.techtree");
             ASSERT_NE(tree, nullptr);
             EXPECT_EQ(tree->GetSheetClassId(), 41);
             EXPECT_STREQ(tree->Text1.Get(), "tree of the bleeding");
             // An empty name keeps its slot here, unlike an absent achievement, which is dropped
             // from its row.
             ExpectRefs(tree->CharacterPackages, 34, {"imp.packagecharacter", "", "orc.packagecharacter"});
             ExpectRefs(tree->CharacterPackages2, 34, {"orc.packagecharacter"});
             ExpectRefs(tree->RoomPackages, 35, {"kitchen.packageroom", "prison.packageroom"});
             ExpectRefs(tree->EquipmentPackages, 37, {"armour.packageequipment"});
             // With no names, this still checks that the table is empty and has the class id of
             // traps.
             ExpectRefs(tree->TrapPackages, 36, {});
             ExpectRefs(tree->SquadPetPackages, 38, {"bat.packagesquadpet"});
             ExpectRefs(tree->PotionPackages, 39,
                        {"heal.packagepotion", "mana.packagepotion", "rage.packagepotion"});
             ExpectRefs(tree->CardPackages, 40, {"boom.packagecard"});
             const std::vector<const CSheetTable*> tables = {&tree->CharacterPackages, &tree->RoomPackages,
                                                             &tree->CardPackages};
             // The capacity is the same 512 whether three, two or one names were stored, so it
             // does not follow the stored count.
             for (const CSheetTable* table : tables)
                 EXPECT_EQ(table->Capacity(), 512);
             EXPECT_EQ(tree->StartCharacterPackage.Base(), Resolve("imp.packagecharacter", 34));
             EXPECT_EQ(tree->StartRoomPackage.Base(), Resolve("kitchen.packageroom", 35));
             EXPECT_FALSE(tree->StartEquipmentPackage);
             EXPECT_EQ(tree->StartTrapPackage.Base(), Resolve("spike.packagetrap", 36));
             EXPECT_EQ(tree->StartSquadPetPackage.Base(), Resolve("bat.packagesquadpet", 38));
             EXPECT_EQ(tree->StartPotionPackage.Base(), Resolve("heal.packagepotion", 39));
             EXPECT_EQ(tree->StartCard.Base(), Resolve("boom.packagecard", 40));
             // The card's third stored value, which the package helper sets to the sheet name,
             // comes back as its image.
             EXPECT_STREQ(tree->StartCard.Get()->Image.Get(), "boom.packagecard");
             EXPECT_STREQ(tree->StartRoomPackage.Get()->GetName(), "kitchen.packageroom");
             // The comparisons above would also hold if both sides were null, so these references
             // are checked for being set. Room and card are left out because they were already
             // dereferenced.
             for (CDataSheet* start : {tree->StartCharacterPackage.Base(), tree->StartTrapPackage.Base(),
                                       tree->StartSquadPetPackage.Base(), tree->StartPotionPackage.Base()})
                 EXPECT_NE(start, nullptr);
         }},
        {"Mage.skilltree",
         [&]
         {
             auto* tree = Get<CDataSheet_SkillTree>("Mage.skilltree");
             ASSERT_NE(tree, nullptr);
             EXPECT_EQ(tree->GetSheetClassId(), 44);
             EXPECT_STREQ(tree->Text1.Get(), "mage skills");
             ExpectRefs(tree->Upgrades, 11, {"fire.dungeonlordupgrade", "ice.dungeonlordupgrade"});
             EXPECT_EQ(tree->Upgrades.Capacity(), 512);
         }},
        {"TheBleedings.clan",
         [&]
         {
             auto* clan = Get<CDataSheet_Clan>("TheBleedings.clan");
             ASSERT_NE(clan, nullptr);
             EXPECT_EQ(clan->GetSheetClassId(), 45);
             ASSERT_NE(clan->TechTree.Get(), nullptr);
             // The clan and a direct lookup share one tech tree object; the reference does not
             // make a second one.
             EXPECT_EQ(clan->TechTree.Get(), Get<CDataSheet_TechTree>("Bleed.techtree"));
             EXPECT_STREQ(clan->TechTree.Get()->GetName(), "Bleed.techtree");
             ASSERT_NE(clan->Achievements.Get(), nullptr);
             EXPECT_EQ(clan->Achievements.Get(), Get<CDataSheet_AchievementList>("Bleed.achievements"));
         }},
        {"Lost.clan", // an achievement list that names no sheet
         [&]
         {
             auto* clan = Get<CDataSheet_Clan>("Lost.clan");
             ASSERT_NE(clan, nullptr);
             // The name that finds no sheet leaves its own reference null and does not disturb the
             // other one.
             EXPECT_EQ(clan->TechTree.Get(), Get<CDataSheet_TechTree>("Bleed.techtree"));
             EXPECT_EQ(clan->Achievements.Get(), nullptr);
         }},
        {"Crossed.clan", // names that are sheets of the other classes
         [&]
         {
             auto* clan = Get<CDataSheet_Clan>("Crossed.clan");
             ASSERT_NE(clan, nullptr);
             // Both names exist in the data but were stored in swapped order, so each is looked up
             // under the wrong class. A match by name alone would fail here.
             EXPECT_EQ(clan->TechTree.Get(), nullptr);
             EXPECT_EQ(clan->Achievements.Get(), nullptr);
         }},
        {"Empty.clan",
         [&]
         {
             auto* clan = Get<CDataSheet_Clan>("Empty.clan");
             ASSERT_NE(clan, nullptr);
             EXPECT_FALSE(clan->TechTree);
             EXPECT_FALSE(clan->Achievements);
         }},
        {"Bleed.achievements",
         [&]
         {
             auto* list = Get<CDataSheet_AchievementList>("Bleed.achievements");
             ASSERT_NE(list, nullptr);
             EXPECT_EQ(list->GetSheetClassId(), 43);
             // Three entries were stored, but the absent one takes no slot, so
             // "ach.craft.more_name" is at index 1 and not 2.
             ExpectRow(list->CraftAchievements, {{"ach.craft.first_name", 1, 10, false, 0, "ach_craft"},
                                                 {"ach.craft.more_name", 2, 3, true, 0, "ach_craft2"}});
             // The stored flag of 2 reads as false. Param 5 and the image still match, so the flag
             // took exactly one int.
             ExpectRow(list->UnitAchievements, {{"ach.unit.level_name", 7, 1, false, 5, "ach_unit"}});
             ExpectRow(list->RoomAchievements, {});
             ExpectRow(list->GenericAchievements, {{"ach.mana_name", 16, 5000, false, 0, ""}});
             // This is the last row of the record, so a slip in reading any earlier row would show
             // up here too.
             ExpectRow(list->ReputationAchievements, {{"ach.rep_name", 23, 1, true, 3, "ach_rep"}});
             EXPECT_EQ(list->CraftAchievements.Capacity(), 256);
             // The rows by achievement class.
             const std::vector<const CSheetTable*> rows = {
                 &list->CraftAchievements, &list->UnitAchievements, &list->RoomAchievements,
                 &list->GenericAchievements, &list->ReputationAchievements};
             // The list above has five entries in row order, so it must grow along with kRowCount
             // or this loop would index past its end.
             for (int row = 0; row < CDataSheet_AchievementList::kRowCount; ++row)
                 EXPECT_EQ(list->GetRow(row), rows[row]) << row;
             // Row numbers just outside 0 to 4 give null.
             EXPECT_EQ(list->GetRow(-1), nullptr);
             EXPECT_EQ(list->GetRow(5), nullptr);
         }},
    });
    // Checked last so that it covers the records read by all the checks above. It also catches a
    // hand-written record in this test that has too few values for its class.
    EXPECT_FALSE(m_log.Contains("is shorter than its fields"));
}
} // namespace

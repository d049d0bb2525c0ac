// Recipes, ingredients and packages: every field of records written field by field reads
// back through the manager, for every recipe and package class, with its references.
#include <gtest/gtest.h>

#include "Src/Database/SheetClassFixture.h"
#include "Src/Database/Sheets/DataSheet_Ingredients.h"
#include "Src/Database/Sheets/DataSheet_PackageCard.h"
#include "Src/Database/Sheets/DataSheet_PackageCharacter.h"
#include "Src/Database/Sheets/DataSheet_PackageEquipment.h"
#include "Src/Database/Sheets/DataSheet_PackagePotion.h"
#include "Src/Database/Sheets/DataSheet_PackageRoom.h"
#include "Src/Database/Sheets/DataSheet_PackageSquadPet.h"
#include "Src/Database/Sheets/DataSheet_PackageTrap.h"
#include "Src/Database/Sheets/DataSheet_RecipeArmor.h"
#include "Src/Database/Sheets/DataSheet_RecipeCharacter.h"
#include "Src/Database/Sheets/DataSheet_RecipePotion.h"
#include "Src/Database/Sheets/DataSheet_RecipeRoom.h"
#include "Src/Database/Sheets/DataSheet_RecipeScenarioCraft.h"
#include "Src/Database/Sheets/DataSheet_RecipeSquadPet.h"
#include "Src/Database/Sheets/DataSheet_RecipeTrap.h"
#include "Src/Database/Sheets/DataSheet_RecipeWeapon.h"

using namespace Gnar;
using SheetTest::CRecord;

namespace
{
// Writes one database of recipe, product, room and package records, loads it, and compares the
// loaded sheets with the case tables that the records came from. CraftSheets turns each row of
// kRecipes and kPackages into a record, and the test then calls the check member that the row
// points to, so one row drives both sides. The class is declared ahead because the case structs
// hold pointers to its members, while those members take the structs. Records carry no field
// names, so fields must be written in the order in which the sheet classes read them.
class CraftSheetsTest;

// One item recipe class: its sheet, class id, product and recipe type.
struct RecipeCase
{
    const char* sheet;
    int32_t classId;
    const char* product;
    int32_t productClassId;
    // Expected value of the class constant kRecipeType. It is not written to the record.
    int32_t recipeType;
    int32_t craftList;
    void (CraftSheetsTest::*check)(const RecipeCase&);
};

// One item package class: its sheet, class id and the recipes of its first table.
struct PackageCase
{
    const char* sheet;
    int32_t classId;
    int32_t packageList;
    // Null means that the record has no room field at all. A name without a sheet, such as
    // gone.room, is still written.
    const char* room;
    const char* recipe;
    int32_t recipeClassId;
    void (CraftSheetsTest::*check)(const PackageCase&);
};

// Writes a reference list as the count, then that many names. An empty name is written and counted
// too, so it keeps its place in the list.
CRecord& CraftNames(CRecord& record, const std::vector<std::string>& names)
{
    record.Int(static_cast<int32_t>(names.size()));
    for (const std::string& name : names)
        record.Text(name);
    return record;
}

// Ingredients of every recipe: Mush 2.5, an absent entry, Material 7.25.
CRecord& Ingredients(CRecord& record)
{
    // The count of 3 is followed by a presence flag for each entry, and only a flag of 1 is
    // followed by an item and an amount: 1, 1, 2.5, then 0, then 1, 5, 7.25. Any value put after
    // the zero flag would shift everything behind it.
    return record.Int(3).Int(1).Int(1).Float(2.5f).Int(0).Int(1).Int(5).Float(7.25f);
}

class CraftSheetsTest : public SheetTest::CSheetClassTest
{
public:
    // Serves the sheet types that have a product, a craft list and ingredients. The room recipe is
    // checked in the test body instead, as its record holds only a product. A failed ASSERT leaves
    // this function alone, and the loop over the cases goes on.
    template <typename T> void CheckRecipe(const RecipeCase& c)
    {
        T* recipe = Get<T>(c.sheet);
        ASSERT_NE(recipe, nullptr);
        EXPECT_EQ(recipe->GetSheetClassId(), c.classId);
        EXPECT_EQ(T::kRecipeType, c.recipeType);
        EXPECT_EQ(recipe->Product.Base(), Resolve(c.product, c.productClassId));
        EXPECT_EQ(recipe->CraftList, c.craftList);
        EXPECT_EQ(recipe->Ingredients.Capacity(), 256);
        // The absent entry takes no slot, so three written entries give a count of 2 and the third
        // one sits at index 1. The lines below use both entries, hence an ASSERT.
        ASSERT_EQ(recipe->Ingredients.Count(), 2);
        const CDataSheet_Ingredients* mush = recipe->Ingredients.GetAt(0);
        const CDataSheet_Ingredients* material = recipe->Ingredients.GetAt(1);
        EXPECT_EQ(mush->GetSheetClassId(), 25);
        EXPECT_EQ(mush->Item, 1);
        // 2.5 and 7.25 are exact in binary floating point, so equality needs no tolerance.
        EXPECT_EQ(mush->Amount, 2.5f);
        EXPECT_EQ(material->Item, 5);
        EXPECT_EQ(material->Amount, 7.25f);
    }

    // Checks the fields that the package cases share and returns the sheet, or null if it was not
    // found. The key must be built as in CraftSheets: class 36 gives pkg_36 as the image and
    // pkg_36.name as the name.
    template <typename T> T* CheckPackageHead(const PackageCase& c, const std::string& key)
    {
        T* package = Get<T>(c.sheet);
        if (!package)
        {
            // ASSERT macros return without a value, so they cannot be used in a function that
            // returns a pointer.
            ADD_FAILURE() << "no package";
            return nullptr;
        }
        EXPECT_EQ(package->GetSheetClassId(), c.classId);
        EXPECT_STREQ(package->Name.Get(), (key + ".name").c_str());
        EXPECT_EQ(package->PackageList, c.packageList);
        EXPECT_STREQ(package->Image.Get(), key.c_str());
        EXPECT_EQ(package->Recipes.Capacity(), 512);
        // Unlike an absent ingredient, the empty name in the middle keeps its slot: the count is
        // 3, and the recipe stands at indexes 0 and 2.
        ExpectRefs(package->Recipes, c.recipeClassId, {c.recipe, "", c.recipe});
        return package;
    }

    template <typename T> void CheckPackage(const PackageCase& c)
    {
        T* package = CheckPackageHead<T>(c, std::string("pkg_") + std::to_string(c.classId));
        if (package)
        {
            EXPECT_EQ(package->Room.Base(), Resolve(c.room, SheetClass_Room));
        }
    }

    // The equipment package: its weapon recipes, then its armour recipes.
    void CheckEquipment(const PackageCase& c)
    {
        CheckPackage<CDataSheet_PackageEquipment>(c);
        // CheckPackage returns nothing and its failures do not stop this function, so the sheet is
        // fetched and tested for null again.
        auto* package = Get<CDataSheet_PackageEquipment>(c.sheet);
        ASSERT_NE(package, nullptr);
        EXPECT_EQ(package->ArmorRecipes.Capacity(), 512);
        ExpectRefs(package->ArmorRecipes, SheetClass_RecipeArmor, {"armor.recipe"});
    }

    // The room package has no room: its recipes follow the image.
    void CheckRoomPackage(const PackageCase& c)
    {
        CheckPackageHead<CDataSheet_PackageRoom>(c, std::string("pkg_") + std::to_string(c.classId));
    }

    void ExpectRefs(const CSheetTable& table, int32_t classId, const std::vector<const char*>& names)
    {
        EXPECT_EQ(table.ClassId(), classId);
        // Keeps the loop below from indexing past the end of a table that is too short.
        ASSERT_EQ(table.Count(), static_cast<int>(names.size()));
        for (size_t i = 0; i < names.size(); ++i)
            EXPECT_EQ(table.GetBase(static_cast<int>(i)), Resolve(names[i], classId)) << names[i];
    }
};

// The first row reads: trap.recipe of class 27 makes spikes.trap of class 22, with recipe type 5
// and craft list 11. The craft lists differ from row to row, so a value taken from the wrong
// record shows up.
const RecipeCase kRecipes[] = {
    {"trap.recipe", 27, "spikes.trap", 22, 5, 11, &CraftSheetsTest::CheckRecipe<CDataSheet_RecipeTrap>},
    {"armor.recipe", 28, "plate.model", 5, 3, 12, &CraftSheetsTest::CheckRecipe<CDataSheet_RecipeArmor>},
    {"weapon.recipe", 29, "axe.weapon", 2, 4, 13, &CraftSheetsTest::CheckRecipe<CDataSheet_RecipeWeapon>},
    {"character.recipe", 30, "imp.character", 15, 2, 14,
     &CraftSheetsTest::CheckRecipe<CDataSheet_RecipeCharacter>},
    {"squadpet.recipe", 31, "bat.squadpet", 16, 6, 15,
     &CraftSheetsTest::CheckRecipe<CDataSheet_RecipeSquadPet>},
    {"potion.recipe", 32, "heal.potion", 23, 7, 16, &CraftSheetsTest::CheckRecipe<CDataSheet_RecipePotion>},
    {"scenariocraft.recipe", 33, "bomb.scenariocraft", 24, 9, 17,
     &CraftSheetsTest::CheckRecipe<CDataSheet_RecipeScenarioCraft>},
};

// A recipe named here needs a record from CraftSheets, either through kRecipes or, like
// kitchen.reciperoom, written there by hand. No record is written for gone.room, which gives the
// case of a reference that finds nothing.
const PackageCase kPackages[] = {
    {"character.package", 34, 1, "den.room", "character.recipe", 30,
     &CraftSheetsTest::CheckPackage<CDataSheet_PackageCharacter>},
    {"room.package", 35, 2, nullptr, "kitchen.reciperoom", 26, &CraftSheetsTest::CheckRoomPackage},
    {"trap.package", 36, 3, "gone.room", "trap.recipe", 27,
     &CraftSheetsTest::CheckPackage<CDataSheet_PackageTrap>},
    {"equipment.package", 37, 4, "forge.room", "weapon.recipe", 29, &CraftSheetsTest::CheckEquipment},
    {"squadpet.package", 38, 5, "den.room", "squadpet.recipe", 31,
     &CraftSheetsTest::CheckPackage<CDataSheet_PackageSquadPet>},
    {"potion.package", 39, 6, "brewery.room", "potion.recipe", 32,
     &CraftSheetsTest::CheckPackage<CDataSheet_PackagePotion>},
};

std::vector<SheetTool::SheetRecord> CraftSheets()
{
    std::vector<SheetTool::SheetRecord> sheets;
    for (const RecipeCase& c : kRecipes)
    {
        CRecord recipe(c.classId);
        Ingredients(recipe.Text(c.product).Int(c.craftList));
        sheets.push_back(recipe.As(c.sheet));
        sheets.push_back(CRecord(c.productClassId).As(c.product)); // a product of its class, fields left out
    }
    // An ingredient count of 0 ends the record: the loaded table is empty while the craft list is
    // still 3.
    sheets.push_back(CRecord(SheetClass_RecipeTrap).Text("spikes.trap").Int(3).Int(0).As("free.recipe"));
    sheets.push_back(CRecord(SheetClass_RecipeRoom).Text("kitchen.room").As("kitchen.reciperoom"));
    for (const char* room : {"kitchen.room", "den.room", "forge.room", "brewery.room"})
        sheets.push_back(CRecord(SheetClass_Room).As(room));
    for (const PackageCase& c : kPackages)
    {
        const std::string key = std::string("pkg_") + std::to_string(c.classId);
        CRecord package(c.classId);
        package.Text(key + ".name").Int(c.packageList).Text(key);
        if (c.room)
            package.Text(c.room);
        CraftNames(package, {c.recipe, "", c.recipe});
        if (c.classId == SheetClass_PackageEquipment)
            CraftNames(package, {"armor.recipe"});
        sheets.push_back(package.As(c.sheet));
    }
    sheets.push_back(CRecord(SheetClass_PackageCard)
                         .Text("card.boom")
                         .Int(7)
                         .Text("card_boom")
                         .Text("third")
                         .As("boom.card"));
    return sheets;
}

TEST_F(CraftSheetsTest, EveryFieldReadsBackInItsPlace)
{
    Load(CraftSheets());
    for (const RecipeCase& c : kRecipes)
    {
        SCOPED_TRACE(c.sheet);
        (this->*c.check)(c);
    }
    for (const PackageCase& c : kPackages)
    {
        SCOPED_TRACE(c.sheet);
        (this->*c.check)(c);
    }
    // Each check is a lambda of its own, so a failed ASSERT returns from that lambda and not from
    // the test body.
    RunChecks({
        {"free.recipe",
         [&]
         {
             auto* recipe = Get<CDataSheet_RecipeTrap>("free.recipe");
             ASSERT_NE(recipe, nullptr);
             EXPECT_EQ(recipe->CraftList, 3);
             EXPECT_EQ(recipe->Ingredients.Count(), 0);
         }},
        {"kitchen.reciperoom",
         [&]
         {
             auto* recipe = Get<CDataSheet_RecipeRoom>("kitchen.reciperoom");
             ASSERT_NE(recipe, nullptr);
             EXPECT_EQ(recipe->GetSheetClassId(), 26);
             EXPECT_EQ(CDataSheet_RecipeRoom::kRecipeType, 1);
             EXPECT_EQ(recipe->Product.Base(), Resolve("kitchen.room", SheetClass_Room));
         }},
        {"boom.card",
         [&]
         {
             auto* card = Get<CDataSheet_PackageCard>("boom.card");
             ASSERT_NE(card, nullptr);
             EXPECT_EQ(card->GetSheetClassId(), 40);
             EXPECT_STREQ(card->Name.Get(), "card.boom");
             EXPECT_EQ(card->CardList, 7);
             EXPECT_STREQ(card->Image.Get(), "card_boom");
             EXPECT_STREQ(card->Text3.Get(), "third");
         }},
        {"recipes resolve", // the package tables hold the recipes read above
         [&]
         {
             auto* package = Get<CDataSheet_PackageTrap>("trap.package");
             ASSERT_NE(package, nullptr);
             EXPECT_EQ(package->Recipes.GetAt(0), Get<CDataSheet_RecipeTrap>("trap.recipe"));
             // Two null pointers would satisfy the comparison above, so this line shows that the
             // recipe was really found.
             EXPECT_NE(package->Recipes.GetAt(0), nullptr);
             EXPECT_EQ(package->Recipes.GetAt(1), nullptr);
             EXPECT_FALSE(package->Room); // "gone.room" names no sheet
         }},
    });
}
} // namespace

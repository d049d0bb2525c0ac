// The record layout of CDataSheet_RecipeWeapon.
#include "Src/Database/Sheets/DataSheet_RecipeWeapon.h"

#include "Src/Database/SheetFieldVisitor.h"

namespace Gnar
{
// Feeds a weapon recipe's product, craft list and ingredients to a visitor in that order, under
// the names of the members.
CDataSheet_RecipeWeapon::CDataSheet_RecipeWeapon() : CDataSheet(kSheetClassId) {}

void CDataSheet_RecipeWeapon::VisitFields(ISheetFieldVisitor& visitor)
{
    visitor.Field("Product", Product);
    visitor.Field("CraftList", CraftList);
    visitor.Field("Ingredients", Ingredients);
}
} // namespace Gnar

// The record layout of CDataSheet_RecipePotion.
#include "Src/Database/Sheets/DataSheet_RecipePotion.h"

#include "Src/Database/SheetFieldVisitor.h"

namespace Gnar
{
// Names a potion recipe's fields for a visitor, which meets the product first, the craft list
// second and the ingredients last.
CDataSheet_RecipePotion::CDataSheet_RecipePotion() : CDataSheet(kSheetClassId) {}

void CDataSheet_RecipePotion::VisitFields(ISheetFieldVisitor& visitor)
{
    visitor.Field("Product", Product);
    visitor.Field("CraftList", CraftList);
    visitor.Field("Ingredients", Ingredients);
}
} // namespace Gnar

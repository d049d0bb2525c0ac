// The record layout of CDataSheet_RecipeArmor.
#include "Src/Database/Sheets/DataSheet_RecipeArmor.h"

#include "Src/Database/SheetFieldVisitor.h"

namespace Gnar
{
// Passes a visitor the recipe's product, then its craft list, then its ingredients, each as a
// named field of the sheet itself.
CDataSheet_RecipeArmor::CDataSheet_RecipeArmor() : CDataSheet(kSheetClassId) {}

void CDataSheet_RecipeArmor::VisitFields(ISheetFieldVisitor& visitor)
{
    visitor.Field("Product", Product);
    visitor.Field("CraftList", CraftList);
    visitor.Field("Ingredients", Ingredients);
}
} // namespace Gnar

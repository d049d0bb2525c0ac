// The record layout of CDataSheet_RecipeTrap.
#include "Src/Database/Sheets/DataSheet_RecipeTrap.h"

#include "Src/Database/SheetFieldVisitor.h"

namespace Gnar
{
// Describes a trap recipe to a visitor as three named fields, with the product ahead of the craft
// list and ingredients.
CDataSheet_RecipeTrap::CDataSheet_RecipeTrap() : CDataSheet(kSheetClassId) {}

void CDataSheet_RecipeTrap::VisitFields(ISheetFieldVisitor& visitor)
{
    visitor.Field("Product", Product);
    visitor.Field("CraftList", CraftList);
    visitor.Field("Ingredients", Ingredients);
}
} // namespace Gnar

// The record layout of CDataSheet_RecipeScenarioCraft.
#include "Src/Database/Sheets/DataSheet_RecipeScenarioCraft.h"

#include "Src/Database/SheetFieldVisitor.h"

namespace Gnar
{
// Shows a visitor the reference to the crafted item, the integer number of its craft list and then
// the nested ingredient records, in declaration order.
CDataSheet_RecipeScenarioCraft::CDataSheet_RecipeScenarioCraft() : CDataSheet(kSheetClassId) {}

void CDataSheet_RecipeScenarioCraft::VisitFields(ISheetFieldVisitor& visitor)
{
    visitor.Field("Product", Product);
    visitor.Field("CraftList", CraftList);
    visitor.Field("Ingredients", Ingredients);
}
} // namespace Gnar

// The record layout of CDataSheet_RecipeSquadPet.
#include "Src/Database/Sheets/DataSheet_RecipeSquadPet.h"

#include "Src/Database/SheetFieldVisitor.h"

namespace Gnar
{
// Lets a visitor go through a squad-pet recipe field by field, from the product over the craft
// list to the ingredients.
CDataSheet_RecipeSquadPet::CDataSheet_RecipeSquadPet() : CDataSheet(kSheetClassId) {}

void CDataSheet_RecipeSquadPet::VisitFields(ISheetFieldVisitor& visitor)
{
    visitor.Field("Product", Product);
    visitor.Field("CraftList", CraftList);
    visitor.Field("Ingredients", Ingredients);
}
} // namespace Gnar

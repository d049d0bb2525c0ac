// The record layout of CDataSheet_RecipeCharacter.
#include "Src/Database/Sheets/DataSheet_RecipeCharacter.h"

#include "Src/Database/SheetFieldVisitor.h"

namespace Gnar
{
// Offers the three parts of a character recipe to a visitor by name and in fixed order: product,
// craft list, and lastly ingredients.
CDataSheet_RecipeCharacter::CDataSheet_RecipeCharacter() : CDataSheet(kSheetClassId) {}

void CDataSheet_RecipeCharacter::VisitFields(ISheetFieldVisitor& visitor)
{
    visitor.Field("Product", Product);
    visitor.Field("CraftList", CraftList);
    visitor.Field("Ingredients", Ingredients);
}
} // namespace Gnar

// The record layout of CDataSheet_Potion.
#include "Src/Database/Sheets/DataSheet_Potion.h"

#include "Src/Database/SheetFieldVisitor.h"

namespace Gnar
{
// Passes a visitor the potion's name key and type, then three images, the ready one, the recipe
// one and the plain one, and last its skill reference.
CDataSheet_Potion::CDataSheet_Potion() : CDataSheet(kSheetClassId) {}

void CDataSheet_Potion::VisitFields(ISheetFieldVisitor& visitor)
{
    visitor.Field("Name", Name);
    visitor.Field("PotionType", PotionType);
    visitor.Field("ReadyImage", ReadyImage);
    visitor.Field("RecipeImage", RecipeImage);
    visitor.Field("Image", Image);
    visitor.Field("Skill", Skill);
}
} // namespace Gnar

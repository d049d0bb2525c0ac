// The record layout of CDataSheet_RecipeRoom.
#include "Src/Database/Sheets/DataSheet_RecipeRoom.h"

#include "Src/Database/SheetFieldVisitor.h"

namespace Gnar
{
CDataSheet_RecipeRoom::CDataSheet_RecipeRoom() : CDataSheet(kSheetClassId) {}

void CDataSheet_RecipeRoom::VisitFields(ISheetFieldVisitor& visitor)
{
    visitor.Field("Product", Product);
}
} // namespace Gnar

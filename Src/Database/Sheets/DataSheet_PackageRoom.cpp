// The record layout of CDataSheet_PackageRoom.
#include "Src/Database/Sheets/DataSheet_PackageRoom.h"

#include "Src/Database/SheetFieldVisitor.h"

namespace Gnar
{
// Walks a visitor through a room package. Unlike the other packages with recipes, it visits no
// Room field, so Recipes directly follows Image.
CDataSheet_PackageRoom::CDataSheet_PackageRoom() : CDataSheet(kSheetClassId) {}

void CDataSheet_PackageRoom::VisitFields(ISheetFieldVisitor& visitor)
{
    visitor.Field("Name", Name);
    visitor.Field("PackageList", PackageList);
    visitor.Field("Image", Image);
    visitor.Field("Recipes", Recipes);
}
} // namespace Gnar

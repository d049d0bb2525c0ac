// The record layout of CDataSheet_PackageTrap.
#include "Src/Database/Sheets/DataSheet_PackageTrap.h"

#include "Src/Database/SheetFieldVisitor.h"

namespace Gnar
{
// Walks a visitor through a trap package, with the same field names in the same order as the
// potion and squad pet packages, ending with its recipes.
CDataSheet_PackageTrap::CDataSheet_PackageTrap() : CDataSheet(kSheetClassId) {}

void CDataSheet_PackageTrap::VisitFields(ISheetFieldVisitor& visitor)
{
    visitor.Field("Name", Name);
    visitor.Field("PackageList", PackageList);
    visitor.Field("Image", Image);
    visitor.Field("Room", Room);
    visitor.Field("Recipes", Recipes);
}
} // namespace Gnar

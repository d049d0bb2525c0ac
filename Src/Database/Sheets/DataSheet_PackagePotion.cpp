// The record layout of CDataSheet_PackagePotion.
#include "Src/Database/Sheets/DataSheet_PackagePotion.h"

#include "Src/Database/SheetFieldVisitor.h"

namespace Gnar
{
// Walks a visitor through a potion package in the order the character package uses: name, list,
// image, room and recipes, with no second recipe list.
CDataSheet_PackagePotion::CDataSheet_PackagePotion() : CDataSheet(kSheetClassId) {}

void CDataSheet_PackagePotion::VisitFields(ISheetFieldVisitor& visitor)
{
    visitor.Field("Name", Name);
    visitor.Field("PackageList", PackageList);
    visitor.Field("Image", Image);
    visitor.Field("Room", Room);
    visitor.Field("Recipes", Recipes);
}
} // namespace Gnar

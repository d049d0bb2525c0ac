// The record layout of CDataSheet_PackageCharacter.
#include "Src/Database/Sheets/DataSheet_PackageCharacter.h"

#include "Src/Database/SheetFieldVisitor.h"

namespace Gnar
{
// Walks a visitor through a character package: name, list number and image, then one room
// reference, then the list of references to character recipes that the package holds.
CDataSheet_PackageCharacter::CDataSheet_PackageCharacter() : CDataSheet(kSheetClassId) {}

void CDataSheet_PackageCharacter::VisitFields(ISheetFieldVisitor& visitor)
{
    visitor.Field("Name", Name);
    visitor.Field("PackageList", PackageList);
    visitor.Field("Image", Image);
    visitor.Field("Room", Room);
    visitor.Field("Recipes", Recipes);
}
} // namespace Gnar

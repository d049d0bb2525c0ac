// The record layout of CDataSheet_PackageSquadPet.
#include "Src/Database/Sheets/DataSheet_PackageSquadPet.h"

#include "Src/Database/SheetFieldVisitor.h"

namespace Gnar
{
// Walks a visitor through a squad pet package: its name, list and image come first, the room next
// and the recipes last, as in the character package.
CDataSheet_PackageSquadPet::CDataSheet_PackageSquadPet() : CDataSheet(kSheetClassId) {}

void CDataSheet_PackageSquadPet::VisitFields(ISheetFieldVisitor& visitor)
{
    visitor.Field("Name", Name);
    visitor.Field("PackageList", PackageList);
    visitor.Field("Image", Image);
    visitor.Field("Room", Room);
    visitor.Field("Recipes", Recipes);
}
} // namespace Gnar

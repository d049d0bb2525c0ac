// The record layout of CDataSheet_PackageEquipment.
#include "Src/Database/Sheets/DataSheet_PackageEquipment.h"

#include "Src/Database/SheetFieldVisitor.h"

namespace Gnar
{
// Walks a visitor through an equipment package. Weapon and armour recipes are kept in two lists,
// and the weapon list goes by the plain name "Recipes".
CDataSheet_PackageEquipment::CDataSheet_PackageEquipment() : CDataSheet(kSheetClassId) {}

void CDataSheet_PackageEquipment::VisitFields(ISheetFieldVisitor& visitor)
{
    visitor.Field("Name", Name);
    visitor.Field("PackageList", PackageList);
    visitor.Field("Image", Image);
    visitor.Field("Room", Room);
    visitor.Field("Recipes", Recipes);
    visitor.Field("ArmorRecipes", ArmorRecipes);
}
} // namespace Gnar

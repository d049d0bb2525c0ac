// The record layout of CDataSheet_AvatarLevel.
#include "Src/Database/Sheets/DataSheet_AvatarLevel.h"

#include "Src/Database/SheetFieldVisitor.h"

namespace Gnar
{
// Visits three integers; being alike in type, they would still read in a wrong order, but land in
// the wrong stats.
CDataSheet_AvatarLevel::CDataSheet_AvatarLevel() : CDataSheet(kSheetClassId) {}

void CDataSheet_AvatarLevel::VisitFields(ISheetFieldVisitor& visitor)
{
    visitor.Field("Health", Health);
    visitor.Field("Damage", Damage);
    visitor.Field("Armor", Armor);
}
} // namespace Gnar

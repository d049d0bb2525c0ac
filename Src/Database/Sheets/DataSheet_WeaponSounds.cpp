// The record layout of CDataSheet_WeaponSounds.
#include "Src/Database/Sheets/DataSheet_WeaponSounds.h"

#include "Src/Database/SheetFieldVisitor.h"

namespace Gnar
{
// Passes a weapon's two sound tables and its main sound to a visitor, in declaration order and
// each under its text name.
CDataSheet_WeaponSounds::CDataSheet_WeaponSounds() : CDataSheet(kSheetClassId) {}

void CDataSheet_WeaponSounds::VisitFields(ISheetFieldVisitor& visitor)
{
    visitor.Field("Sounds", Sounds);
    visitor.Field("MainSound", MainSound);
    visitor.Field("Sounds2", Sounds2);
}
} // namespace Gnar

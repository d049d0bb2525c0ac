// The record layout of CDataSheet_SoundGroup.
#include "Src/Database/Sheets/DataSheet_SoundGroup.h"

#include "Src/Database/SheetFieldVisitor.h"

namespace Gnar
{
// Shows a visitor the group's nested sound records first and its references to weapon-sound sheets
// second.
CDataSheet_SoundGroup::CDataSheet_SoundGroup() : CDataSheet(kSheetClassId) {}

void CDataSheet_SoundGroup::VisitFields(ISheetFieldVisitor& visitor)
{
    visitor.Field("Sounds", Sounds);
    visitor.Field("WeaponSounds", WeaponSounds);
}
} // namespace Gnar

// The record layout of CDataSheet_CharacterCombo.
#include "Src/Database/Sheets/DataSheet_CharacterCombo.h"

#include "Src/Database/SheetFieldVisitor.h"

namespace Gnar
{
// Visits the squad lists, embedded as sub-records, then the skills, which are references to sheets
// stored elsewhere.
CDataSheet_CharacterCombo::CDataSheet_CharacterCombo() : CDataSheet(kSheetClassId) {}

void CDataSheet_CharacterCombo::VisitFields(ISheetFieldVisitor& visitor)
{
    visitor.Field("Lists", Lists);
    visitor.Field("Skills", Skills);
}
} // namespace Gnar

// The record layout of CDataSheet_CharacterComboList.
#include "Src/Database/Sheets/DataSheet_CharacterComboList.h"

#include "Src/Database/SheetFieldVisitor.h"

namespace Gnar
{
// Visits a single table of character references, whose pointers are filled in after the outermost
// record is read.
CDataSheet_CharacterComboList::CDataSheet_CharacterComboList() : CDataSheet(kSheetClassId) {}

void CDataSheet_CharacterComboList::VisitFields(ISheetFieldVisitor& visitor)
{
    visitor.Field("Characters", Characters);
}
} // namespace Gnar

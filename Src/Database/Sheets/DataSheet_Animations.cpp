// The record layout of CDataSheet_Animations.
#include "Src/Database/Sheets/DataSheet_Animations.h"

#include "Src/Database/SheetFieldVisitor.h"

namespace Gnar
{
// Visits two texts, name before file; as both have one type, swapping them would read without an
// error.
CDataSheet_Animations::CDataSheet_Animations() : CDataSheet(kSheetClassId) {}

void CDataSheet_Animations::VisitFields(ISheetFieldVisitor& visitor)
{
    visitor.Field("Name", Name);
    visitor.Field("File", File);
}
} // namespace Gnar

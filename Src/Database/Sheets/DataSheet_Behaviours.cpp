// The record layout of CDataSheet_Behaviours.
#include "Src/Database/Sheets/DataSheet_Behaviours.h"

#include "Src/Database/SheetFieldVisitor.h"

namespace Gnar
{
// Visits a name text and then a file text; character sheets hold such records in their Behaviours
// table.
CDataSheet_Behaviours::CDataSheet_Behaviours() : CDataSheet(kSheetClassId) {}

void CDataSheet_Behaviours::VisitFields(ISheetFieldVisitor& visitor)
{
    visitor.Field("Name", Name);
    visitor.Field("File", File);
}
} // namespace Gnar

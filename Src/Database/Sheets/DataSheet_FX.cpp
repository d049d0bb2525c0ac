// The record layout of CDataSheet_FX.
#include "Src/Database/Sheets/DataSheet_FX.h"

#include "Src/Database/SheetFieldVisitor.h"

namespace Gnar
{
CDataSheet_FX::CDataSheet_FX() : CDataSheet(kSheetClassId) {}

void CDataSheet_FX::VisitFields(ISheetFieldVisitor& visitor)
{
    visitor.Field("Name", Name);
    visitor.Field("File", File);
}
} // namespace Gnar

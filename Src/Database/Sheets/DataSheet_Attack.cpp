// The record layout of CDataSheet_Attack.
#include "Src/Database/Sheets/DataSheet_Attack.h"

#include "Src/Database/SheetFieldVisitor.h"

namespace Gnar
{
CDataSheet_Attack::CDataSheet_Attack() : CDataSheet(kSheetClassId) {}

void CDataSheet_Attack::VisitFields(ISheetFieldVisitor& visitor)
{
    visitor.Field("Name", Name);
    visitor.Field("File", File);
}
} // namespace Gnar

// The record layout of CDataSheet_CreditGroup.
#include "Src/Database/Sheets/DataSheet_CreditGroup.h"

#include "Src/Database/SheetFieldVisitor.h"

namespace Gnar
{
CDataSheet_CreditGroup::CDataSheet_CreditGroup() : CDataSheet(kSheetClassId) {}

void CDataSheet_CreditGroup::VisitFields(ISheetFieldVisitor& visitor)
{
    visitor.Field("Items", Items);
}
} // namespace Gnar

// The record layout of CDataSheet_CreditItem.
#include "Src/Database/Sheets/DataSheet_CreditItem.h"

#include "Src/Database/SheetFieldVisitor.h"

namespace Gnar
{
// Gives the record its class id, then shows a visitor the line's text followed by its style
// number.
CDataSheet_CreditItem::CDataSheet_CreditItem() : CDataSheet(kSheetClassId) {}

void CDataSheet_CreditItem::VisitFields(ISheetFieldVisitor& visitor)
{
    visitor.Field("Text", Text);
    visitor.Field("Style", Style);
}
} // namespace Gnar

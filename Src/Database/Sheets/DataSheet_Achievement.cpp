// The record layout of CDataSheet_Achievement.
#include "Src/Database/Sheets/DataSheet_Achievement.h"

#include "Src/Database/SheetFieldVisitor.h"

namespace Gnar
{
// Passes an achievement's fields to the visitor in stored order; the record reader matches them by
// position, so moving a line shifts what the later members receive.
CDataSheet_Achievement::CDataSheet_Achievement() : CDataSheet(kSheetClassId) {}

void CDataSheet_Achievement::VisitFields(ISheetFieldVisitor& visitor)
{
    visitor.Field("Name", Name);
    visitor.Field("Type", Type);
    visitor.Field("Count", Count);
    visitor.Field("Distinct", Distinct);
    visitor.Field("Param", Param);
    visitor.Field("Image", Image);
}
} // namespace Gnar

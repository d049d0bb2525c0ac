// The record layout of CDataSheet_DamageStats.
#include "Src/Database/Sheets/DataSheet_DamageStats.h"

#include "Src/Database/SheetFieldVisitor.h"

namespace Gnar
{
// Passes a visitor the damage type before its value; both stay 0 in a record that nothing has
// filled in.
CDataSheet_DamageStats::CDataSheet_DamageStats() : CDataSheet(kSheetClassId) {}

void CDataSheet_DamageStats::VisitFields(ISheetFieldVisitor& visitor)
{
    visitor.Field("Kind", Kind);
    visitor.Field("Value", Value);
}
} // namespace Gnar

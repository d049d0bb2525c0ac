// The record layout of CDataSheet_Difficulty.
#include "Src/Database/Sheets/DataSheet_Difficulty.h"

#include "Src/Database/SheetFieldVisitor.h"

namespace Gnar
{
// Presents one difficulty step to a visitor as four integers, with the health and damage
// percentages sitting between Integer1 and Integer4. All four start at 0.
CDataSheet_Difficulty::CDataSheet_Difficulty() : CDataSheet(kSheetClassId) {}

void CDataSheet_Difficulty::VisitFields(ISheetFieldVisitor& visitor)
{
    visitor.Field("Integer1", Integer1);
    visitor.Field("HealthBonus", HealthBonus);
    visitor.Field("DamageBonus", DamageBonus);
    visitor.Field("Integer4", Integer4);
}
} // namespace Gnar

// The record layout of CDataSheet_Drop.
#include "Src/Database/Sheets/DataSheet_Drop.h"

#include "Src/Database/SheetFieldVisitor.h"

namespace Gnar
{
// Presents a loot entry to a visitor as three integers: what drops, how many, and its weight, in
// that order.
CDataSheet_Drop::CDataSheet_Drop() : CDataSheet(kSheetClassId) {}

void CDataSheet_Drop::VisitFields(ISheetFieldVisitor& visitor)
{
    visitor.Field("Item", Item);
    visitor.Field("Amount", Amount);
    visitor.Field("Weight", Weight);
}
} // namespace Gnar

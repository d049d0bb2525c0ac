// The record layout of CDataSheet_Ingredients.
#include "Src/Database/Sheets/DataSheet_Ingredients.h"

#include "Src/Database/SheetFieldVisitor.h"

namespace Gnar
{
// Pairs an integer item type with a float amount, so an ingredient can cost a fraction, and visits
// the item first.
CDataSheet_Ingredients::CDataSheet_Ingredients() : CDataSheet(kSheetClassId) {}

void CDataSheet_Ingredients::VisitFields(ISheetFieldVisitor& visitor)
{
    visitor.Field("Item", Item);
    visitor.Field("Amount", Amount);
}
} // namespace Gnar

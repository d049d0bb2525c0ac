// The record layout of CDataSheet_TreasureLevel.
#include "Src/Database/Sheets/DataSheet_TreasureLevel.h"

#include "Src/Database/SheetFieldVisitor.h"

namespace Gnar
{
// Passes the two integers of a treasure level record to a visitor, Treasure before Squads, each
// under its text name.
CDataSheet_TreasureLevel::CDataSheet_TreasureLevel() : CDataSheet(kSheetClassId) {}

void CDataSheet_TreasureLevel::VisitFields(ISheetFieldVisitor& visitor)
{
    visitor.Field("Treasure", Treasure);
    visitor.Field("Squads", Squads);
}
} // namespace Gnar

// The record layout of CDataSheet_Clan.
#include "Src/Database/Sheets/DataSheet_Clan.h"

#include "Src/Database/SheetFieldVisitor.h"

namespace Gnar
{
CDataSheet_Clan::CDataSheet_Clan() : CDataSheet(kSheetClassId) {}

void CDataSheet_Clan::VisitFields(ISheetFieldVisitor& visitor)
{
    visitor.Field("TechTree", TechTree);
    visitor.Field("Achievements", Achievements);
}
} // namespace Gnar

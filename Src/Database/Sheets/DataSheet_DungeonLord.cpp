// The record layout of CDataSheet_DungeonLord.
#include "Src/Database/Sheets/DataSheet_DungeonLord.h"

#include "Src/Database/SheetFieldVisitor.h"

namespace Gnar
{
// Shows a visitor the body's text, its list of part references and a trailing integer. The parts
// are separate CDataSheet_DungeonLordPart sheets.
CDataSheet_DungeonLord::CDataSheet_DungeonLord() : CDataSheet(kSheetClassId) {}

void CDataSheet_DungeonLord::VisitFields(ISheetFieldVisitor& visitor)
{
    visitor.Field("Text1", Text1);
    visitor.Field("Parts", Parts);
    visitor.Field("Integer1", Integer1);
}
} // namespace Gnar

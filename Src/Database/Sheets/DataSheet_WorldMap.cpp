// The record layout of CDataSheet_WorldMap.
#include "Src/Database/Sheets/DataSheet_WorldMap.h"

#include "Src/Database/SheetFieldVisitor.h"

namespace Gnar
{
// Passes the fields of the world map record to a visitor in declaration order, each under its text
// name; the light colour goes as three separate floats, and the raids go last as one table.
CDataSheet_WorldMap::CDataSheet_WorldMap() : CDataSheet(kSheetClassId) {}

void CDataSheet_WorldMap::VisitFields(ISheetFieldVisitor& visitor)
{
    visitor.Field("ModelFile", ModelFile);
    visitor.Field("Number1", Number1);
    visitor.Field("LightRed", LightRed);
    visitor.Field("LightGreen", LightGreen);
    visitor.Field("LightBlue", LightBlue);
    visitor.Field("LevelFile", LevelFile);
    visitor.Field("ExtraLevelFile", ExtraLevelFile);
    visitor.Field("Raids", Raids);
}
} // namespace Gnar

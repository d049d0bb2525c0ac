// The record layout of CDataSheet_RaidDungeon.
#include "Src/Database/Sheets/DataSheet_RaidDungeon.h"

#include "Src/Database/SheetFieldVisitor.h"

namespace Gnar
{
// Walks a visitor through one raid dungeon: the start function, the dungeon reference, three
// integer cells, then six floats. GetStartFunction reads the first of these and puts a default in
// place of a null or empty text.
CDataSheet_RaidDungeon::CDataSheet_RaidDungeon() : CDataSheet(kSheetClassId) {}

void CDataSheet_RaidDungeon::VisitFields(ISheetFieldVisitor& visitor)
{
    visitor.Field("StartFunction", StartFunction);
    visitor.Field("Dungeon", Dungeon);
    visitor.Field("GatewayCell", GatewayCell);
    visitor.Field("EnemyCell", EnemyCell);
    visitor.Field("PropCell", PropCell);
    visitor.Field("CameraX", CameraX);
    visitor.Field("CameraY", CameraY);
    visitor.Field("CameraZ", CameraZ);
    visitor.Field("TargetX", TargetX);
    visitor.Field("TargetY", TargetY);
    visitor.Field("Number6", Number6);
}

const char* CDataSheet_RaidDungeon::GetStartFunction() const
{
    // Null is ruled out before the first character is read.
    return StartFunction.IsNull() || StartFunction.Get()[0] == '\0' ? "Raid" : StartFunction.Get();
}
} // namespace Gnar

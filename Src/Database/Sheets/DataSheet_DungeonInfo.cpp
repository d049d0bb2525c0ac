// The record layout of CDataSheet_DungeonInfo.
#include "Src/Database/Sheets/DataSheet_DungeonInfo.h"

#include "Src/Database/SheetFieldVisitor.h"

namespace Gnar
{
// Presents a dungeon's placement to a visitor: the level file text first, then three integers for
// X, Y and rotation, which stay 0 until filled in.
CDataSheet_DungeonInfo::CDataSheet_DungeonInfo() : CDataSheet(kSheetClassId) {}

void CDataSheet_DungeonInfo::VisitFields(ISheetFieldVisitor& visitor)
{
    visitor.Field("LevelFile", LevelFile);
    visitor.Field("PositionX", PositionX);
    visitor.Field("PositionY", PositionY);
    visitor.Field("Rotation", Rotation);
}
} // namespace Gnar

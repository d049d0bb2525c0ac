// One dungeon of a map: its level file and its placement (same layout as TeamColor).
#pragma once

#include "Src/Database/DataSheet.h"
#include "Src/Database/SheetFields.h"

namespace Gnar
{
class CDataSheet_DungeonInfo : public CDataSheet
{
public:
    static constexpr int32_t kSheetClassId = TSheetClassId<CDataSheet_DungeonInfo>::value;

    CDataSheet_DungeonInfo();
    void VisitFields(ISheetFieldVisitor& visitor) override;

    CSheetText LevelFile; // level file and name of its level node
    int32_t PositionX = 0;
    int32_t PositionY = 0;
    int32_t Rotation = 0; // degrees
};
} // namespace Gnar

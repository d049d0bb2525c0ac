// One dungeon of a raid: the zone's script start, its dungeon, its cells and its camera.
#pragma once

#include "Src/Database/DataSheet.h"
#include "Src/Database/SheetFields.h"

namespace Gnar
{
class CDataSheet_RaidDungeon : public CDataSheet
{
public:
    static constexpr int32_t kSheetClassId = TSheetClassId<CDataSheet_RaidDungeon>::value;

    CDataSheet_RaidDungeon();
    void VisitFields(ISheetFieldVisitor& visitor) override;
    // The script function the raid zone starts with: "Raid" when none is given.
    const char* GetStartFunction() const;

    CSheetText StartFunction; // "Raid" when empty
    TSheetRef<CDataSheet_DungeonInfo> Dungeon;
    int32_t GatewayCell = 0;
    int32_t EnemyCell = 0;
    int32_t PropCell = 0;
    float CameraX = 0.0f;
    float CameraY = 0.0f;
    float CameraZ = 0.0f;
    float TargetX = 0.0f;
    float TargetY = 0.0f;
    float Number6 = 0.0f;
};
} // namespace Gnar

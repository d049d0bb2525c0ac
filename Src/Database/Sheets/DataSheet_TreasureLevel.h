// One squad-unlock step of the general configuration (same layout as DamageStats).
#pragma once

#include "Src/Database/DataSheet.h"
#include "Src/Database/SheetFields.h"

namespace Gnar
{
class CDataSheet_TreasureLevel : public CDataSheet
{
public:
    static constexpr int32_t kSheetClassId = TSheetClassId<CDataSheet_TreasureLevel>::value;

    CDataSheet_TreasureLevel();
    void VisitFields(ISheetFieldVisitor& visitor) override;

    int32_t Treasure = 0;
    int32_t Squads = 0;
};
} // namespace Gnar

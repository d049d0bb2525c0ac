// A damage or armour value of one damage type (same layout as TreasureLevel).
#pragma once

#include "Src/Database/DataSheet.h"
#include "Src/Database/SheetFields.h"

namespace Gnar
{
class CDataSheet_DamageStats : public CDataSheet
{
public:
    static constexpr int32_t kSheetClassId = TSheetClassId<CDataSheet_DamageStats>::value;

    CDataSheet_DamageStats();
    void VisitFields(ISheetFieldVisitor& visitor) override;

    int32_t Kind = 0; // EDamageType 1 to 3
    int32_t Value = 0;
};
} // namespace Gnar

// One difficulty step of the general configuration.
#pragma once

#include "Src/Database/DataSheet.h"
#include "Src/Database/SheetFields.h"

namespace Gnar
{
class CDataSheet_Difficulty : public CDataSheet
{
public:
    static constexpr int32_t kSheetClassId = TSheetClassId<CDataSheet_Difficulty>::value;

    CDataSheet_Difficulty();
    void VisitFields(ISheetFieldVisitor& visitor) override;

    int32_t Integer1 = 0;
    int32_t HealthBonus = 0; // percent
    int32_t DamageBonus = 0; // percent
    int32_t Integer4 = 0;
};
} // namespace Gnar

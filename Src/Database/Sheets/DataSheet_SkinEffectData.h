// One skin effect: its texture and the two parameter vectors of the material.
#pragma once

#include "Src/Database/DataSheet.h"
#include "Src/Database/SheetFields.h"

namespace Gnar
{
class CDataSheet_SkinEffectData : public CDataSheet
{
public:
    static constexpr int32_t kSheetClassId = TSheetClassId<CDataSheet_SkinEffectData>::value;

    CDataSheet_SkinEffectData();
    void VisitFields(ISheetFieldVisitor& visitor) override;

    CSheetText Name;
    float EffectParams1[4] = {};
    float EffectParams2[4] = {};
};
} // namespace Gnar

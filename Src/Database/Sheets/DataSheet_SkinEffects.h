// The skin effects, by effect index.
#pragma once

#include "Src/Database/DataSheet.h"
#include "Src/Database/SheetFields.h"

namespace Gnar
{
// Declares a sheet that holds nothing but a list of skin-effect records, and keeps the fixed sheet
// name under which it is known beside it.
class CDataSheet_SkinEffects : public CDataSheet
{
public:
    static constexpr int32_t kSheetClassId = TSheetClassId<CDataSheet_SkinEffects>::value;

    static constexpr const char* kSheetName = "SkinEffects.skineffects";

    CDataSheet_SkinEffects();
    void VisitFields(ISheetFieldVisitor& visitor) override;

    TSheetRecords<CDataSheet_SkinEffectData> Effects{256};
};
} // namespace Gnar

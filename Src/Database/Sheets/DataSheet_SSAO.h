// The ambient-occlusion settings: the noise texture (same layout as Clouds).
#pragma once

#include "Src/Database/DataSheet.h"
#include "Src/Database/SheetFields.h"

namespace Gnar
{
class CDataSheet_SSAO : public CDataSheet
{
public:
    static constexpr int32_t kSheetClassId = TSheetClassId<CDataSheet_SSAO>::value;

    static constexpr const char* kSheetName = "SSAO.ssao";

    CDataSheet_SSAO();
    void VisitFields(ISheetFieldVisitor& visitor) override;

    CSheetText Texture;
};
} // namespace Gnar

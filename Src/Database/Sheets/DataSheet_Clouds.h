// The cloud settings: the cloud texture (same layout as SSAO).
#pragma once

#include "Src/Database/DataSheet.h"
#include "Src/Database/SheetFields.h"

namespace Gnar
{
class CDataSheet_Clouds : public CDataSheet
{
public:
    static constexpr int32_t kSheetClassId = TSheetClassId<CDataSheet_Clouds>::value;

    static constexpr const char* kSheetName = "Clouds.clouds";

    CDataSheet_Clouds();
    void VisitFields(ISheetFieldVisitor& visitor) override;

    CSheetText Texture;
};
} // namespace Gnar

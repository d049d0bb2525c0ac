// One resource conversion offered in the rooms' wheel menu (same layout as AvatarLevel).
#pragma once

#include "Src/Database/DataSheet.h"
#include "Src/Database/SheetFields.h"

namespace Gnar
{
class CDataSheet_MushMatConv : public CDataSheet
{
public:
    static constexpr int32_t kSheetClassId = TSheetClassId<CDataSheet_MushMatConv>::value;

    CDataSheet_MushMatConv();
    void VisitFields(ISheetFieldVisitor& visitor) override;

    int32_t Item = 0; // 1 food, any other value material
    int32_t Cost = 0;
    int32_t Gain = 0;
};
} // namespace Gnar

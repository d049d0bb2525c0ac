// One team colour of the general configuration (same layout as DungeonInfo).
#pragma once

#include "Src/Database/DataSheet.h"
#include "Src/Database/SheetFields.h"

namespace Gnar
{
class CDataSheet_TeamColor : public CDataSheet
{
public:
    static constexpr int32_t kSheetClassId = TSheetClassId<CDataSheet_TeamColor>::value;

    CDataSheet_TeamColor();
    void VisitFields(ISheetFieldVisitor& visitor) override;
    // The colour as 0xFFRRGGBB, each component cut to its low byte.
    uint32_t GetColor() const;

    CSheetText Name;
    int32_t Red = 0;
    int32_t Green = 0;
    int32_t Blue = 0;
};
} // namespace Gnar

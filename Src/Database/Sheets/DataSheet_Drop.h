// One entry of a loot table (same layout as AvatarLevel).
#pragma once

#include "Src/Database/DataSheet.h"
#include "Src/Database/SheetFields.h"

namespace Gnar
{
class CDataSheet_Drop : public CDataSheet
{
public:
    static constexpr int32_t kSheetClassId = TSheetClassId<CDataSheet_Drop>::value;

    CDataSheet_Drop();
    void VisitFields(ISheetFieldVisitor& visitor) override;

    int32_t Item = 0;
    int32_t Amount = 0;
    int32_t Weight = 0; // the entry's weight in the roll
};
} // namespace Gnar

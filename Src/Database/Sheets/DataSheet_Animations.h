// One animation: its name and the file loaded under it (same layout as Attack, Behaviours and FX).
#pragma once

#include "Src/Database/DataSheet.h"
#include "Src/Database/SheetFields.h"

namespace Gnar
{
class CDataSheet_Animations : public CDataSheet
{
public:
    static constexpr int32_t kSheetClassId = TSheetClassId<CDataSheet_Animations>::value;

    CDataSheet_Animations();
    void VisitFields(ISheetFieldVisitor& visitor) override;

    CSheetText Name;
    CSheetText File;
};
} // namespace Gnar

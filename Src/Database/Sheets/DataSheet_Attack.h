// One combat script: the name the scripts ask for and the function returned (same layout as Animations).
#pragma once

#include "Src/Database/DataSheet.h"
#include "Src/Database/SheetFields.h"

namespace Gnar
{
class CDataSheet_Attack : public CDataSheet
{
public:
    static constexpr int32_t kSheetClassId = TSheetClassId<CDataSheet_Attack>::value;

    CDataSheet_Attack();
    void VisitFields(ISheetFieldVisitor& visitor) override;

    CSheetText Name;
    CSheetText File;
};
} // namespace Gnar

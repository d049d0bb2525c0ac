// One credit line and its style.
#pragma once

#include "Src/Database/DataSheet.h"
#include "Src/Database/SheetFields.h"

namespace Gnar
{
class CDataSheet_CreditItem : public CDataSheet
{
public:
    static constexpr int32_t kSheetClassId = TSheetClassId<CDataSheet_CreditItem>::value;

    CDataSheet_CreditItem();
    void VisitFields(ISheetFieldVisitor& visitor) override;

    CSheetText Text;
    int32_t Style = 0; // 1 heading, 2 subheading, 3 and 4 plain
};
} // namespace Gnar

// One group of credit lines.
#pragma once

#include "Src/Database/DataSheet.h"
#include "Src/Database/SheetFields.h"

namespace Gnar
{
// Holds credit lines as CDataSheet_CreditItem records and hands that single list to a visitor
// under the name "Items".
class CDataSheet_CreditGroup : public CDataSheet
{
public:
    static constexpr int32_t kSheetClassId = TSheetClassId<CDataSheet_CreditGroup>::value;

    CDataSheet_CreditGroup();
    void VisitFields(ISheetFieldVisitor& visitor) override;

    TSheetRecords<CDataSheet_CreditItem> Items{256};
};
} // namespace Gnar

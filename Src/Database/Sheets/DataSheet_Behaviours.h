// One behaviour of a unit: its name and the script function it starts (same layout as Animations).
#pragma once

#include "Src/Database/DataSheet.h"
#include "Src/Database/SheetFields.h"

namespace Gnar
{
class CDataSheet_Behaviours : public CDataSheet
{
public:
    static constexpr int32_t kSheetClassId = TSheetClassId<CDataSheet_Behaviours>::value;

    CDataSheet_Behaviours();
    void VisitFields(ISheetFieldVisitor& visitor) override;

    CSheetText Name;
    CSheetText File;
};
} // namespace Gnar

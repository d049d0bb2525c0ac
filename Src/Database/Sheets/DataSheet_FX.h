// An effect: its name and the file handed to the effect manager (same layout as Animations).
#pragma once

#include "Src/Database/DataSheet.h"
#include "Src/Database/SheetFields.h"

namespace Gnar
{
class CDataSheet_FX : public CDataSheet
{
public:
    static constexpr int32_t kSheetClassId = TSheetClassId<CDataSheet_FX>::value;

    CDataSheet_FX();
    void VisitFields(ISheetFieldVisitor& visitor) override;

    CSheetText Name;
    CSheetText File;
};
} // namespace Gnar

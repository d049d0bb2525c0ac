// The credits: groups of lines in order.
#pragma once

#include "Src/Database/DataSheet.h"
#include "Src/Database/SheetFields.h"

namespace Gnar
{
// Root of a three-level tree: Groups holds CDataSheet_CreditGroup records, and the Items of those
// hold the lines. A visitor is handed only Groups here.
class CDataSheet_Credits : public CDataSheet
{
public:
    static constexpr int32_t kSheetClassId = TSheetClassId<CDataSheet_Credits>::value;

    static constexpr const char* kSheetName = "Credits.credits";

    CDataSheet_Credits();
    void VisitFields(ISheetFieldVisitor& visitor) override;

    TSheetRecords<CDataSheet_CreditGroup> Groups{256};
};
} // namespace Gnar

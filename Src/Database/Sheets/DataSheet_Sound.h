// One sound: its name (hashed into its key), its file and its loop bounds.
#pragma once

#include "Src/Database/DataSheet.h"
#include "Src/Database/SheetFields.h"

namespace Gnar
{
class CDataSheet_Sound : public CDataSheet
{
public:
    static constexpr int32_t kSheetClassId = TSheetClassId<CDataSheet_Sound>::value;

    CDataSheet_Sound();
    void VisitFields(ISheetFieldVisitor& visitor) override;

    CSheetText Name;
    CSheetText File;
    int32_t LoopStart = 0; // milliseconds
    int32_t LoopEnd = 0;   // milliseconds
};
} // namespace Gnar

// A scenario item: its name, button, menu slot, image and unlock script.
#pragma once

#include "Src/Database/DataSheet.h"
#include "Src/Database/SheetFields.h"

namespace Gnar
{
class CDataSheet_ScenarioCraft : public CDataSheet
{
public:
    static constexpr int32_t kSheetClassId = TSheetClassId<CDataSheet_ScenarioCraft>::value;

    CDataSheet_ScenarioCraft();
    void VisitFields(ISheetFieldVisitor& visitor) override;

    CSheetText Name; // name key
    CSheetText ButtonImage;
    int32_t MenuSlot = 0; // 0 to 2; not offered from 3 on
    CSheetText Image;
    CSheetText UnlockFunction;
};
} // namespace Gnar

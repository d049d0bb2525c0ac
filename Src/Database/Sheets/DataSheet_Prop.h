// A level prop: its element file, hit points and whether it can be destroyed.
#pragma once

#include "Src/Database/DataSheet.h"
#include "Src/Database/SheetFields.h"

namespace Gnar
{
class CDataSheet_Prop : public CDataSheet
{
public:
    static constexpr int32_t kSheetClassId = TSheetClassId<CDataSheet_Prop>::value;

    CDataSheet_Prop();
    void VisitFields(ISheetFieldVisitor& visitor) override;

    CSheetText Text1;
    CSheetText Text2; // the script function a unit uses the prop with; none: the prop is not used
    CSheetText ModelFile;
    int32_t HitPoints = 0;
    int32_t Integer2 = 0; // who may use it: 1 and 2 any unit, 3 the avatar, 4 a worker
    int32_t PropKind = 0; // 2 destructible
};
} // namespace Gnar

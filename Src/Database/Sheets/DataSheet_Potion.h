// A potion: its name, stock counter, wheel-menu images and the skill it applies.
#pragma once

#include "Src/Database/DataSheet.h"
#include "Src/Database/SheetFields.h"

namespace Gnar
{
class CDataSheet_Potion : public CDataSheet
{
public:
    static constexpr int32_t kSheetClassId = TSheetClassId<CDataSheet_Potion>::value;

    CDataSheet_Potion();
    void VisitFields(ISheetFieldVisitor& visitor) override;

    CSheetText Name;        // name key
    int32_t PotionType = 0; // EPotionType
    CSheetText ReadyImage;
    CSheetText RecipeImage;
    CSheetText Image;
    TSheetRef<CDataSheet_Skill> Skill;
};
} // namespace Gnar

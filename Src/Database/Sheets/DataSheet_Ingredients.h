// One ingredient of a recipe: the resource paid and how much of it.
#pragma once

#include "Src/Database/DataSheet.h"
#include "Src/Database/SheetFields.h"

namespace Gnar
{
class CDataSheet_Ingredients : public CDataSheet
{
public:
    static constexpr int32_t kSheetClassId = TSheetClassId<CDataSheet_Ingredients>::value;

    CDataSheet_Ingredients();
    void VisitFields(ISheetFieldVisitor& visitor) override;

    int32_t Item = 0; // EItemType
    float Amount = 0.0f;
};
} // namespace Gnar

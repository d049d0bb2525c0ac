// A recipe of a scenario item: its product, the crafter list it joins and its cost.
#pragma once

#include "Src/Database/DataSheet.h"
#include "Src/Database/SheetFields.h"

namespace Gnar
{
class CDataSheet_RecipeScenarioCraft : public CDataSheet
{
public:
    static constexpr int32_t kSheetClassId = TSheetClassId<CDataSheet_RecipeScenarioCraft>::value;

    static constexpr int32_t kRecipeType = 9; // ScenarioCraft

    CDataSheet_RecipeScenarioCraft();
    void VisitFields(ISheetFieldVisitor& visitor) override;

    TSheetRef<CDataSheet_ScenarioCraft> Product;
    int32_t CraftList = 0;                                  // the crafter's recipe list it is added to
    TSheetRecords<CDataSheet_Ingredients> Ingredients{256}; // the cost, in stored order
};
} // namespace Gnar

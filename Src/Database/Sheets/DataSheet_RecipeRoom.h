// A room recipe: the room kind it allows.
#pragma once

#include "Src/Database/DataSheet.h"
#include "Src/Database/SheetFields.h"

namespace Gnar
{
class CDataSheet_RecipeRoom : public CDataSheet
{
public:
    static constexpr int32_t kSheetClassId = TSheetClassId<CDataSheet_RecipeRoom>::value;

    static constexpr int32_t kRecipeType = 1; // Room

    CDataSheet_RecipeRoom();
    void VisitFields(ISheetFieldVisitor& visitor) override;

    TSheetRef<CDataSheet_Room> Product;
};
} // namespace Gnar

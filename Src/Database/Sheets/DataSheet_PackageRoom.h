// A tech-tree package of rooms: its name, list, image and room recipes.
#pragma once

#include "Src/Database/DataSheet.h"
#include "Src/Database/SheetFields.h"

namespace Gnar
{
class CDataSheet_PackageRoom : public CDataSheet
{
public:
    static constexpr int32_t kSheetClassId = TSheetClassId<CDataSheet_PackageRoom>::value;

    CDataSheet_PackageRoom();
    void VisitFields(ISheetFieldVisitor& visitor) override;

    CSheetText Name;         // name key ending in ".name"
    int32_t PackageList = 0; // the crafter's package list it is marked in
    CSheetText Image;        // button image of the tech tree
    TSheetRefs<CDataSheet_RecipeRoom> Recipes{512};
};
} // namespace Gnar

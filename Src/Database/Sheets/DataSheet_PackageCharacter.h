// A tech-tree package of characters: its name, list, image, room and recipes.
#pragma once

#include "Src/Database/DataSheet.h"
#include "Src/Database/SheetFields.h"

namespace Gnar
{
class CDataSheet_PackageCharacter : public CDataSheet
{
public:
    static constexpr int32_t kSheetClassId = TSheetClassId<CDataSheet_PackageCharacter>::value;

    CDataSheet_PackageCharacter();
    void VisitFields(ISheetFieldVisitor& visitor) override;

    CSheetText Name;                 // name key ending in ".name"
    int32_t PackageList = 0;         // the crafter's package list it is marked in
    CSheetText Image;                // button image of the tech tree
    TSheetRef<CDataSheet_Room> Room; // the room kind the package belongs to
    TSheetRefs<CDataSheet_RecipeCharacter> Recipes{512};
};
} // namespace Gnar

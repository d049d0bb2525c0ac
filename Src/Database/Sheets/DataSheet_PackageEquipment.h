// A tech-tree package of weapons and armours: its name, list, image, room and recipes.
#pragma once

#include "Src/Database/DataSheet.h"
#include "Src/Database/SheetFields.h"

namespace Gnar
{
class CDataSheet_PackageEquipment : public CDataSheet
{
public:
    static constexpr int32_t kSheetClassId = TSheetClassId<CDataSheet_PackageEquipment>::value;

    CDataSheet_PackageEquipment();
    void VisitFields(ISheetFieldVisitor& visitor) override;

    CSheetText Name;                 // name key ending in ".name"
    int32_t PackageList = 0;         // the crafter's package list it is marked in
    CSheetText Image;                // button image of the tech tree
    TSheetRef<CDataSheet_Room> Room; // the room kind the package belongs to
    TSheetRefs<CDataSheet_RecipeWeapon> Recipes{512};
    TSheetRefs<CDataSheet_RecipeArmor> ArmorRecipes{512};
};
} // namespace Gnar

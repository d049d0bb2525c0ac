// A dungeon-lord colour choice: its name key, image and whether the profile hides it.
#pragma once

#include "Src/Database/DataSheet.h"
#include "Src/Database/SheetFields.h"

namespace Gnar
{
class CDataSheet_DungeonLordColor : public CDataSheet
{
public:
    static constexpr int32_t kSheetClassId = TSheetClassId<CDataSheet_DungeonLordColor>::value;

    CDataSheet_DungeonLordColor();
    void VisitFields(ISheetFieldVisitor& visitor) override;

    CSheetText Name; // name key ending in ".name"
    CSheetText Image;
    bool Hidden = false; // left out of the profile's colour list
};
} // namespace Gnar

// A dungeon lord's body: its parts, legs first.
#pragma once

#include "Src/Database/DataSheet.h"
#include "Src/Database/SheetFields.h"

namespace Gnar
{
class CDataSheet_DungeonLord : public CDataSheet
{
public:
    static constexpr int32_t kSheetClassId = TSheetClassId<CDataSheet_DungeonLord>::value;

    CDataSheet_DungeonLord();
    void VisitFields(ISheetFieldVisitor& visitor) override;

    CSheetText Text1;
    TSheetRefs<CDataSheet_DungeonLordPart> Parts{512}; // the legs, which carry the skeleton, come first
    int32_t Integer1 = 0;
};
} // namespace Gnar

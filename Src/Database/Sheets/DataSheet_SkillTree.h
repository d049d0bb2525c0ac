// A dungeon lord's skill tree: the upgrades shown on the skill-tree screen.
#pragma once

#include "Src/Database/DataSheet.h"
#include "Src/Database/SheetFields.h"

namespace Gnar
{
class CDataSheet_SkillTree : public CDataSheet
{
public:
    static constexpr int32_t kSheetClassId = TSheetClassId<CDataSheet_SkillTree>::value;

    CDataSheet_SkillTree();
    void VisitFields(ISheetFieldVisitor& visitor) override;

    CSheetText Text1;
    TSheetRefs<CDataSheet_DungeonLordUpgrade> Upgrades{512};
};
} // namespace Gnar

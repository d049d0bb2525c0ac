// A dungeon-lord upgrade: its texts, the parts it swaps in, what it grants, its kind and group and avatar
// stats by level.
#pragma once

#include "Src/Database/DataSheet.h"
#include "Src/Database/SheetFields.h"

namespace Gnar
{
class CDataSheet_DungeonLordUpgrade : public CDataSheet
{
public:
    static constexpr int32_t kSheetClassId = TSheetClassId<CDataSheet_DungeonLordUpgrade>::value;

    CDataSheet_DungeonLordUpgrade();
    void VisitFields(ISheetFieldVisitor& visitor) override;

    CSheetText Name; // title key
    CSheetText Description;
    CSheetText Image;
    TSheetRefs<CDataSheet_DungeonLordPart> Parts{512};
    TSheetRef<CDataSheet_Skill> Skill;
    TSheetRef<CDataSheet_Spell> Spell;
    TSheetRef<CDataSheet_Weapon> Weapon;
    TSheetRef<CDataSheet_Character> Character; // shown for upgrade kinds 7 to 9
    int32_t UpgradeKind = 0;
    int32_t UpgradeGroup = 0;
    TSheetRecords<CDataSheet_AvatarLevel> AvatarLevels{256};
};
} // namespace Gnar

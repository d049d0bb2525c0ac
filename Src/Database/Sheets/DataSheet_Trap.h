// A trap: its name, placement kind, who sees it and whom it fires on, uses, images, prefab, script and
// skills.
#pragma once

#include "Src/Database/DataSheet.h"
#include "Src/Database/SheetFields.h"

namespace Gnar
{
class CDataSheet_Trap : public CDataSheet
{
public:
    static constexpr int32_t kSheetClassId = TSheetClassId<CDataSheet_Trap>::value;

    CDataSheet_Trap();
    void VisitFields(ISheetFieldVisitor& visitor) override;

    CSheetText Name;        // name key
    int32_t TrapType = 0;   // ETrapType
    int32_t Visibility = 0; // 2 own dungeon, 3 own team, else everyone
    int32_t Targets = 0;    // 2 not its team, 3 its dungeon, 4 its team, else all
    int32_t Uses = 0;       // 0 for unlimited
    float Cooldown = 0.0f;
    int32_t MenuSlot = 0; // 0 to 2; not offered from 3 on
    CSheetText Image;
    CSheetText ButtonImage;
    CSheetText ModelFile;       // no prefab when empty
    CSheetText TriggerFunction; // none when empty
    TSheetRefs<CDataSheet_Skill> Skills{512};
};
} // namespace Gnar

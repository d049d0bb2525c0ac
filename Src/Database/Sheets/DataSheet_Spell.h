// A dungeon spell: its name, slot, cost and cooldown, cast script, values, images and cast limit.
#pragma once

#include "Src/Database/DataSheet.h"
#include "Src/Database/SheetFields.h"

namespace Gnar
{
class CDataSheet_Spell : public CDataSheet
{
public:
    static constexpr int32_t kSheetClassId = TSheetClassId<CDataSheet_Spell>::value;

    CDataSheet_Spell();
    void VisitFields(ISheetFieldVisitor& visitor) override;

    CSheetText Name;       // name key
    int32_t SpellKind = 0; // EDungeonSpellType, slot 0 to 8
    int32_t ManaCost = 0;
    float Cooldown = 0.0f;
    CSheetText CastFunction;
    CSheetIntTable Values{128};
    CSheetText Image;
    CSheetText WheelImage;
    int32_t CastLimit = 0; // 0 for no limit
};
} // namespace Gnar

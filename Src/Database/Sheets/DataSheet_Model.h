// An armour or body model: its name and image, armour, model and animations, combat scripts, effect and
// skills.
#pragma once

#include "Src/Database/DataSheet.h"
#include "Src/Database/SheetFields.h"

namespace Gnar
{
class CDataSheet_Model : public CDataSheet
{
public:
    static constexpr int32_t kSheetClassId = TSheetClassId<CDataSheet_Model>::value;

    // The combat script of a name: the File of the first attack of that Name, else
    // "AttackDefault".
    const char* GetCombatScript(const char* name) const;

    CDataSheet_Model();
    void VisitFields(ISheetFieldVisitor& visitor) override;

    CSheetText Text1;
    CSheetText Name; // name key
    CSheetText Image;
    TSheetRecords<CDataSheet_DamageStats> DamageStats{256}; // armour per type
    int32_t Integer1 = 0;
    TSheetRefs<CDataSheet_Character> Characters{512};
    CSheetText ModelFile;
    CSheetText AnimationSet;
    TSheetRecords<CDataSheet_Animations> Animations{256};
    float AnimationSpeed = 0.0f;
    TSheetRecords<CDataSheet_Attack> Attacks{256};
    TSheetRef<CDataSheet_FX> Fx;
    CSheetText FxBone;
    int32_t FxOffsetX = 0;
    int32_t FxOffsetY = 0;
    int32_t FxOffsetZ = 0;
    TSheetRefs<CDataSheet_Skill> Skills{512};
};
} // namespace Gnar

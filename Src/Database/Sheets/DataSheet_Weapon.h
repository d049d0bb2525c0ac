// A weapon: its name and image, damage, attack period and range, model, bones, skills, effect and sounds.
#pragma once

#include "Src/Database/DataSheet.h"
#include "Src/Database/SheetFields.h"

namespace Gnar
{
class CDataSheet_Weapon : public CDataSheet
{
public:
    static constexpr int32_t kSheetClassId = TSheetClassId<CDataSheet_Weapon>::value;

    CDataSheet_Weapon();
    void VisitFields(ISheetFieldVisitor& visitor) override;

    CSheetText Text1;
    CSheetText Name; // name key
    CSheetText Image;
    TSheetRecords<CDataSheet_DamageStats> DamageStats{256}; // damage per type
    int32_t Integer1 = 0;
    float AttackPeriod = 0.0f;
    float Range = 0.0f; // the character's range when its whole part is 0
    TSheetRefs<CDataSheet_Character> Characters{512};
    CSheetText ModelFile; // no model and no effect when empty
    CSheetTextTable AttachBones{128};
    TSheetRefs<CDataSheet_Skill> Skills{512};
    TSheetRef<CDataSheet_FX> Fx;
    CSheetText FxBone;
    int32_t FxOffsetX = 0;
    int32_t FxOffsetY = 0;
    int32_t FxOffsetZ = 0;
    int32_t FxBoneValue = 0;
    TSheetRef<CDataSheet_WeaponSounds> Sounds;
    TSheetRef<CDataSheet_WeaponSounds> AltSounds;
};
} // namespace Gnar

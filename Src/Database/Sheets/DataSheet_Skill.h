// A skill: its names, trigger, reach and cooldown, targeting, image, effect and effect script.
#pragma once

#include "Src/Database/DataSheet.h"
#include "Src/Database/SheetFields.h"

namespace Gnar
{
class CDataSheet_Skill : public CDataSheet
{
public:
    static constexpr int32_t kSheetClassId = TSheetClassId<CDataSheet_Skill>::value;

    CDataSheet_Skill();
    void VisitFields(ISheetFieldVisitor& visitor) override;

    CSheetText ScriptName;
    CSheetText Name; // name key
    int32_t Trigger = 0;
    int32_t Radius = 0;   // world units
    int32_t Cooldown = 0; // seconds; 0 for none
    bool OnSelf = false;
    bool NoTarget = false;
    CSheetText Image;
    TSheetRef<CDataSheet_FX> Fx;
    int32_t Integer4 = 0;
    CSheetText EffectFunction; // applies nothing when empty
    int32_t EffectParam1 = 0;
    int32_t EffectParam2 = 0;
    int32_t EffectParam3 = 0;
};
} // namespace Gnar

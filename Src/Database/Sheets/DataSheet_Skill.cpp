// The record layout of CDataSheet_Skill.
#include "Src/Database/Sheets/DataSheet_Skill.h"

#include "Src/Database/SheetFieldVisitor.h"

namespace Gnar
{
// Lists a skill's fields for a visitor in declaration order, from its names through trigger, reach
// and targeting to its image and effect.
CDataSheet_Skill::CDataSheet_Skill() : CDataSheet(kSheetClassId) {}

void CDataSheet_Skill::VisitFields(ISheetFieldVisitor& visitor)
{
    visitor.Field("ScriptName", ScriptName);
    visitor.Field("Name", Name);
    visitor.Field("Trigger", Trigger);
    visitor.Field("Radius", Radius);
    visitor.Field("Cooldown", Cooldown);
    visitor.Field("OnSelf", OnSelf);
    visitor.Field("NoTarget", NoTarget);
    visitor.Field("Image", Image);
    visitor.Field("Fx", Fx);
    visitor.Field("Integer4", Integer4);
    // The function name comes before its three integer parameters, and an empty one leaves the
    // skill with no effect to apply.
    visitor.Field("EffectFunction", EffectFunction);
    visitor.Field("EffectParam1", EffectParam1);
    visitor.Field("EffectParam2", EffectParam2);
    visitor.Field("EffectParam3", EffectParam3);
}
} // namespace Gnar

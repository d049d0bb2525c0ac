// The record layout of CDataSheet_Weapon.
#include "Src/Database/Sheets/DataSheet_Weapon.h"

#include "Src/Database/SheetFieldVisitor.h"

namespace Gnar
{
// Passes the fields of a weapon record to a visitor in declaration order, each under its text
// name.
CDataSheet_Weapon::CDataSheet_Weapon() : CDataSheet(kSheetClassId) {}

// The overload of Field is picked by the member's type, so plain numbers, texts, tables and
// references share one call form. Changing a member's type in the header therefore changes what
// the visitor is called with, though no line here changes.
void CDataSheet_Weapon::VisitFields(ISheetFieldVisitor& visitor)
{
    visitor.Field("Text1", Text1);
    visitor.Field("Name", Name);
    visitor.Field("Image", Image);
    visitor.Field("DamageStats", DamageStats);
    visitor.Field("Integer1", Integer1);
    visitor.Field("AttackPeriod", AttackPeriod);
    visitor.Field("Range", Range);
    visitor.Field("Characters", Characters);
    visitor.Field("ModelFile", ModelFile);
    visitor.Field("AttachBones", AttachBones);
    visitor.Field("Skills", Skills);
    visitor.Field("Fx", Fx);
    visitor.Field("FxBone", FxBone);
    visitor.Field("FxOffsetX", FxOffsetX);
    visitor.Field("FxOffsetY", FxOffsetY);
    visitor.Field("FxOffsetZ", FxOffsetZ);
    visitor.Field("FxBoneValue", FxBoneValue);
    visitor.Field("Sounds", Sounds);
    visitor.Field("AltSounds", AltSounds);
}
} // namespace Gnar

// The record layout of CDataSheet_Model.
#include "Src/Database/Sheets/DataSheet_Model.h"

#include <cstring>

#include "Src/Database/SheetFieldVisitor.h"
#include "Src/Database/Sheets/DataSheet_Attack.h"

namespace Gnar
{
// Walks a visitor through the model's fields, from its texts and armour through animations and
// attacks to its effect and skills. Beyond that layout, it answers script lookups by searching the
// Attacks records that the walk exposes.
CDataSheet_Model::CDataSheet_Model() : CDataSheet(kSheetClassId) {}

void CDataSheet_Model::VisitFields(ISheetFieldVisitor& visitor)
{
    visitor.Field("Text1", Text1);
    visitor.Field("Name", Name);
    visitor.Field("Image", Image);
    visitor.Field("DamageStats", DamageStats);
    visitor.Field("Integer1", Integer1);
    visitor.Field("Characters", Characters);
    visitor.Field("ModelFile", ModelFile);
    visitor.Field("AnimationSet", AnimationSet);
    visitor.Field("Animations", Animations);
    visitor.Field("AnimationSpeed", AnimationSpeed);
    visitor.Field("Attacks", Attacks);
    visitor.Field("Fx", Fx);
    visitor.Field("FxBone", FxBone);
    visitor.Field("FxOffsetX", FxOffsetX);
    visitor.Field("FxOffsetY", FxOffsetY);
    visitor.Field("FxOffsetZ", FxOffsetZ);
    visitor.Field("Skills", Skills);
}

const char* CDataSheet_Model::GetCombatScript(const char* name) const
{
    // A null name skips the search and, like an empty attack list, ends at the default script.
    for (int i = 0; name && i < Attacks.Count(); ++i)
    {
        const CDataSheet_Attack* attack = Attacks.GetAt(i);
        // The match is exact and case-sensitive. A matching attack without a File ends the search
        // with "", not "AttackDefault".
        if (attack && !attack->Name.IsNull() && std::strcmp(attack->Name.Get(), name) == 0)
            return attack->File.IsNull() ? "" : attack->File.Get();
    }
    return "AttackDefault";
}
} // namespace Gnar

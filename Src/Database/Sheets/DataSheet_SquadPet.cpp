// The record layout of CDataSheet_SquadPet.
#include "Src/Database/Sheets/DataSheet_SquadPet.h"

#include "Src/Database/SheetFieldVisitor.h"

namespace Gnar
{
// Leads a visitor through a squad pet's four texts, then its nested animation records, and last
// the reference to the skill sheet it grants.
CDataSheet_SquadPet::CDataSheet_SquadPet() : CDataSheet(kSheetClassId) {}

void CDataSheet_SquadPet::VisitFields(ISheetFieldVisitor& visitor)
{
    visitor.Field("Name", Name);
    visitor.Field("Image", Image);
    visitor.Field("ModelFile", ModelFile);
    visitor.Field("AnimationSet", AnimationSet);
    visitor.Field("Animations", Animations);
    visitor.Field("Skill", Skill);
}
} // namespace Gnar

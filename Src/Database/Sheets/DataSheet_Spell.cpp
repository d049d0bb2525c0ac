// The record layout of CDataSheet_Spell.
#include "Src/Database/Sheets/DataSheet_Spell.h"

#include "Src/Database/SheetFieldVisitor.h"

namespace Gnar
{
// Goes through a spell's record for a visitor: name, slot, cost and cooldown, then the cast
// function with its integer table, then two images and the cast limit. Cooldown is the one float
// among them.
CDataSheet_Spell::CDataSheet_Spell() : CDataSheet(kSheetClassId) {}

void CDataSheet_Spell::VisitFields(ISheetFieldVisitor& visitor)
{
    visitor.Field("Name", Name);
    visitor.Field("SpellKind", SpellKind);
    visitor.Field("ManaCost", ManaCost);
    visitor.Field("Cooldown", Cooldown);
    visitor.Field("CastFunction", CastFunction);
    visitor.Field("Values", Values);
    visitor.Field("Image", Image);
    visitor.Field("WheelImage", WheelImage);
    visitor.Field("CastLimit", CastLimit);
}
} // namespace Gnar

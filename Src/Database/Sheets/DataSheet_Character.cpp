// The record layout of CDataSheet_Character.
#include "Src/Database/Sheets/DataSheet_Character.h"

#include "Src/Database/SheetFieldVisitor.h"

namespace Gnar
{
// Lists the fields of a character kind in stored order, mixing plain values, embedded behaviour
// records and references to other sheets. The member types decide how each field is read, so this
// list and the header must change together.
CDataSheet_Character::CDataSheet_Character() : CDataSheet(kSheetClassId) {}

void CDataSheet_Character::VisitFields(ISheetFieldVisitor& visitor)
{
    visitor.Field("CharacterType", CharacterType);
    visitor.Field("Name", Name);
    visitor.Field("AIFunction", AIFunction);
    visitor.Field("Image", Image);
    visitor.Field("ButtonImage", ButtonImage);
    visitor.Field("Speed", Speed);
    visitor.Field("Range", Range);
    visitor.Field("Number3", Number3);
    visitor.Field("Aura", Aura);
    visitor.Field("ScanRange", ScanRange);
    visitor.Field("MaxAgressiveness", MaxAgressiveness);
    // Takes a whole stored int32 although the member is a bool.
    visitor.Field("UsesAgressiveness", UsesAgressiveness);
    visitor.Field("DeathXP", DeathXP);
    visitor.Field("Health", Health);
    visitor.Field("Behaviours", Behaviours);
    // From here to DungeonLord the record holds sheet names, not the sheets; the pointers are set
    // once the outermost record is read.
    visitor.Field("Skills", Skills);
    visitor.Field("Armours", Armours);
    visitor.Field("Weapons", Weapons);
    visitor.Field("DungeonLord", DungeonLord);
    visitor.Field("Scale", Scale);
    visitor.Field("Faction", Faction);
    visitor.Field("JobType", JobType);
    visitor.Field("Attraction1", Attraction1);
    visitor.Field("Attraction2", Attraction2);
    visitor.Field("MenuSlot", MenuSlot);
    visitor.Field("Integer9", Integer9);
    visitor.Field("DestructionRep", DestructionRep);
}
} // namespace Gnar

// The record layout of CDataSheet_DungeonLordUpgrade.
#include "Src/Database/Sheets/DataSheet_DungeonLordUpgrade.h"

#include "Src/Database/SheetFieldVisitor.h"

namespace Gnar
{
// Walks a visitor through an upgrade in four stretches: its texts and image, the body parts, the
// single references to a skill, spell, weapon and character, and last its kind, group and avatar
// levels. The references are visited whatever UpgradeKind holds.
CDataSheet_DungeonLordUpgrade::CDataSheet_DungeonLordUpgrade() : CDataSheet(kSheetClassId) {}

void CDataSheet_DungeonLordUpgrade::VisitFields(ISheetFieldVisitor& visitor)
{
    visitor.Field("Name", Name);
    visitor.Field("Description", Description);
    visitor.Field("Image", Image);
    visitor.Field("Parts", Parts);
    visitor.Field("Skill", Skill);
    visitor.Field("Spell", Spell);
    visitor.Field("Weapon", Weapon);
    visitor.Field("Character", Character);
    visitor.Field("UpgradeKind", UpgradeKind);
    visitor.Field("UpgradeGroup", UpgradeGroup);
    visitor.Field("AvatarLevels", AvatarLevels);
}
} // namespace Gnar

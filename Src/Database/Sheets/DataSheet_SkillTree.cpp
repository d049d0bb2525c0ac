// The record layout of CDataSheet_SkillTree.
#include "Src/Database/Sheets/DataSheet_SkillTree.h"

#include "Src/Database/SheetFieldVisitor.h"

namespace Gnar
{
// Passes a visitor the tree's text and then its list of references to upgrade sheets.
CDataSheet_SkillTree::CDataSheet_SkillTree() : CDataSheet(kSheetClassId) {}

void CDataSheet_SkillTree::VisitFields(ISheetFieldVisitor& visitor)
{
    visitor.Field("Text1", Text1);
    visitor.Field("Upgrades", Upgrades);
}
} // namespace Gnar

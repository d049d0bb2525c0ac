// The record layout of CDataSheet_DungeonLevel.
#include "Src/Database/Sheets/DataSheet_DungeonLevel.h"

#include "Src/Database/SheetFieldVisitor.h"

namespace Gnar
{
// Walks a visitor through one dungeon level: a text, the reputation bound, the lower and upper
// hero counts, the RandLevel integer table, and last the worker and trap bonuses. The plain
// integers start at 0.
CDataSheet_DungeonLevel::CDataSheet_DungeonLevel() : CDataSheet(kSheetClassId) {}

void CDataSheet_DungeonLevel::VisitFields(ISheetFieldVisitor& visitor)
{
    visitor.Field("Text1", Text1);
    visitor.Field("Reputation", Reputation);
    visitor.Field("NbHeroMin", NbHeroMin);
    visitor.Field("NbHeroMax", NbHeroMax);
    visitor.Field("RandLevel", RandLevel);
    visitor.Field("MaxWorkersBonus", MaxWorkersBonus);
    visitor.Field("MaxTrapsBonus", MaxTrapsBonus);
}
} // namespace Gnar

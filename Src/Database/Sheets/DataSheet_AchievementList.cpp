// The record layout of CDataSheet_AchievementList.
#include "Src/Database/Sheets/DataSheet_AchievementList.h"

#include "Src/Database/SheetFieldVisitor.h"

namespace Gnar
{
// Reads the five achievement tables one after another and gives access to them by number, the
// numbers following the read order.
CDataSheet_AchievementList::CDataSheet_AchievementList() : CDataSheet(kSheetClassId) {}

void CDataSheet_AchievementList::VisitFields(ISheetFieldVisitor& visitor)
{
    visitor.Field("CraftAchievements", CraftAchievements);
    visitor.Field("UnitAchievements", UnitAchievements);
    visitor.Field("RoomAchievements", RoomAchievements);
    visitor.Field("GenericAchievements", GenericAchievements);
    visitor.Field("ReputationAchievements", ReputationAchievements);
}

const TSheetRecords<CDataSheet_Achievement>* CDataSheet_AchievementList::GetRow(int achievementClass) const
{
    // The result points at a member of this sheet and is valid only while the sheet lives. For
    // example, 2 yields RoomAchievements, the third table read, while 5 or -1 yields null.
    switch (achievementClass)
    {
    case 0:
        return &CraftAchievements;
    case 1:
        return &UnitAchievements;
    case 2:
        return &RoomAchievements;
    case 3:
        return &GenericAchievements;
    case 4:
        return &ReputationAchievements;
    default:
        return nullptr;
    }
}
} // namespace Gnar

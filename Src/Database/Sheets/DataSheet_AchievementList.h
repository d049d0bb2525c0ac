// The five achievement rows of a dungeon, by achievement class.
#pragma once

#include "Src/Database/DataSheet.h"
#include "Src/Database/SheetFields.h"

namespace Gnar
{
class CDataSheet_AchievementList : public CDataSheet
{
public:
    static constexpr int32_t kSheetClassId = TSheetClassId<CDataSheet_AchievementList>::value;

    // The row of an achievement class (Craft 0, Unit 1, Room 2, Generic 3, Reputation 4);
    // null for any other number.
    const TSheetRecords<CDataSheet_Achievement>* GetRow(int achievementClass) const;
    static constexpr int kRowCount = 5;

    CDataSheet_AchievementList();
    void VisitFields(ISheetFieldVisitor& visitor) override;

    TSheetRecords<CDataSheet_Achievement> CraftAchievements{256};      // row 0
    TSheetRecords<CDataSheet_Achievement> UnitAchievements{256};       // row 1
    TSheetRecords<CDataSheet_Achievement> RoomAchievements{256};       // row 2
    TSheetRecords<CDataSheet_Achievement> GenericAchievements{256};    // row 3
    TSheetRecords<CDataSheet_Achievement> ReputationAchievements{256}; // row 4
};
} // namespace Gnar

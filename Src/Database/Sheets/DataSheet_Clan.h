// A clan: its tech tree and its achievement list.
#pragma once

#include "Src/Database/DataSheet.h"
#include "Src/Database/SheetFields.h"

namespace Gnar
{
class CDataSheet_Clan : public CDataSheet
{
public:
    static constexpr int32_t kSheetClassId = TSheetClassId<CDataSheet_Clan>::value;

    CDataSheet_Clan();
    void VisitFields(ISheetFieldVisitor& visitor) override;

    TSheetRef<CDataSheet_TechTree> TechTree;
    TSheetRef<CDataSheet_AchievementList> Achievements;
};
} // namespace Gnar

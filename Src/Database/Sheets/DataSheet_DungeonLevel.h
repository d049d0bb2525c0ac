// One dungeon level of the general configuration: its reputation bound and what it grants.
#pragma once

#include "Src/Database/DataSheet.h"
#include "Src/Database/SheetFields.h"

namespace Gnar
{
class CDataSheet_DungeonLevel : public CDataSheet
{
public:
    static constexpr int32_t kSheetClassId = TSheetClassId<CDataSheet_DungeonLevel>::value;

    CDataSheet_DungeonLevel();
    void VisitFields(ISheetFieldVisitor& visitor) override;

    CSheetText Text1;
    int32_t Reputation = 0;
    int32_t NbHeroMin = 0;
    int32_t NbHeroMax = 0;
    CSheetIntTable RandLevel{128};
    int32_t MaxWorkersBonus = 0;
    int32_t MaxTrapsBonus = 0;
};
} // namespace Gnar

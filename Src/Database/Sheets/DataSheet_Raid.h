// A raid of the world map: its point, kind, difficulty, loot by difficulty and its dungeons.
#pragma once

#include "Src/Database/DataSheet.h"
#include "Src/Database/SheetFields.h"

namespace Gnar
{
class CDataSheet_Raid : public CDataSheet
{
public:
    static constexpr int32_t kSheetClassId = TSheetClassId<CDataSheet_Raid>::value;

    CDataSheet_Raid();
    void VisitFields(ISheetFieldVisitor& visitor) override;
    // The icon of the raid's world-map point: "mission" when none is given.
    const char* GetIcon() const;
    // The loot table of a difficulty (2 Easy, 3 Medium, 4 Hard); null for any other value.
    const TSheetRecords<CDataSheet_Drop>* GetDrops(int32_t difficulty) const;

    CSheetText Tooltip;
    CSheetText Icon;        // "mission" when empty
    int32_t RaidType = 0;   // ERaidType
    int32_t Difficulty = 0; // ERaidDifficulty
    int32_t Frame = 0;      // frame of a Scenario point
    TSheetRef<CDataSheet_Prop> Prop;
    TSheetRecords<CDataSheet_Drop> EasyDrops{256};
    TSheetRecords<CDataSheet_Drop> MediumDrops{256};
    TSheetRecords<CDataSheet_Drop> HardDrops{256};
    TSheetRecords<CDataSheet_RaidDungeon> RaidDungeons{256};
};
} // namespace Gnar

// The world map: its model, light colour, level node groups and raids.
#pragma once

#include "Src/Database/DataSheet.h"
#include "Src/Database/SheetFields.h"

namespace Gnar
{
class CDataSheet_WorldMap : public CDataSheet
{
public:
    static constexpr int32_t kSheetClassId = TSheetClassId<CDataSheet_WorldMap>::value;

    CDataSheet_WorldMap();
    void VisitFields(ISheetFieldVisitor& visitor) override;

    CSheetText ModelFile;
    float Number1 = 0.0f;
    float LightRed = 0.0f;
    float LightGreen = 0.0f;
    float LightBlue = 0.0f;
    CSheetText LevelFile;      // level node group, always loaded
    CSheetText ExtraLevelFile; // loaded first when not empty
    TSheetRecords<CDataSheet_Raid> Raids{256};
};
} // namespace Gnar

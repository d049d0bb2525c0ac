// A hall or vestibule light of one dungeon style: its element file and wall offset.
#pragma once

#include "Src/Database/DataSheet.h"
#include "Src/Database/SheetFields.h"

namespace Gnar
{
class CDataSheet_HallLight : public CDataSheet
{
public:
    static constexpr int32_t kSheetClassId = TSheetClassId<CDataSheet_HallLight>::value;

    CDataSheet_HallLight();
    void VisitFields(ISheetFieldVisitor& visitor) override;

    CSheetText Text1;
    bool Vestibule = false;
    bool FirstStyle = false; // dungeon style 0 when set, else 1
    CSheetText ModelFile;
    float WallOffset = 0.0f;
};
} // namespace Gnar

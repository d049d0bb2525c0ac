// One achievement: the game events it counts, the total to reach and its image.
#pragma once

#include "Src/Database/DataSheet.h"
#include "Src/Database/SheetFields.h"

namespace Gnar
{
class CDataSheet_Achievement : public CDataSheet
{
public:
    static constexpr int32_t kSheetClassId = TSheetClassId<CDataSheet_Achievement>::value;

    CDataSheet_Achievement();
    void VisitFields(ISheetFieldVisitor& visitor) override;

    CSheetText Name;       // text key; label and completion alert argument
    int32_t Type = 0;      // the EAchType of the events counted
    int32_t Count = 0;     // completed when the running total reaches it
    bool Distinct = false; // each object key counts once
    int32_t Param = 0;     // the event's parameter must equal it
    CSheetText Image;      // image of the "buttons" image set
};
} // namespace Gnar

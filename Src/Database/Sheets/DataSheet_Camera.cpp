// The record layout of CDataSheet_Camera.
#include "Src/Database/Sheets/DataSheet_Camera.h"

#include "Src/Database/SheetFieldVisitor.h"

namespace Gnar
{
// Visits seven floats: the distances and start height, then the pitch angles and the scroll speed.
// Since all share one type, swapped lines would still read through, with values in the wrong
// members.
CDataSheet_Camera::CDataSheet_Camera() : CDataSheet(kSheetClassId) {}

void CDataSheet_Camera::VisitFields(ISheetFieldVisitor& visitor)
{
    visitor.Field("MinDistance", MinDistance);
    visitor.Field("MaxDistance", MaxDistance);
    visitor.Field("StartHeight", StartHeight);
    visitor.Field("Pitch", Pitch);
    visitor.Field("MinPitch", MinPitch);
    visitor.Field("MaxPitch", MaxPitch);
    visitor.Field("ScrollSpeed", ScrollSpeed);
}
} // namespace Gnar

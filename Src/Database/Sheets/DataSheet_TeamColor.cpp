// The record layout of CDataSheet_TeamColor.
#include "Src/Database/Sheets/DataSheet_TeamColor.h"

#include "Src/Database/SheetFieldVisitor.h"

namespace Gnar
{
// Shows a visitor a colour's name and components, and packs those components into one opaque
// 32-bit value on request.
CDataSheet_TeamColor::CDataSheet_TeamColor() : CDataSheet(kSheetClassId) {}

void CDataSheet_TeamColor::VisitFields(ISheetFieldVisitor& visitor)
{
    visitor.Field("Name", Name);
    visitor.Field("Red", Red);
    visitor.Field("Green", Green);
    visitor.Field("Blue", Blue);
}
} // namespace Gnar

namespace Gnar
{
uint32_t CDataSheet_TeamColor::GetColor() const
{
    // Red 255, Green 128, Blue 0 give 0xFFFF8000; the masks stop a larger value from spilling into
    // its neighbour, so 256 counts as 0.
    return 0xFF000000u | (static_cast<uint32_t>(Red) & 0xFF) << 16 |
           (static_cast<uint32_t>(Green) & 0xFF) << 8 | (static_cast<uint32_t>(Blue) & 0xFF);
}
} // namespace Gnar

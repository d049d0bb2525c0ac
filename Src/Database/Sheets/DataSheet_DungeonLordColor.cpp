// The record layout of CDataSheet_DungeonLordColor.
#include "Src/Database/Sheets/DataSheet_DungeonLordColor.h"

#include "Src/Database/SheetFieldVisitor.h"

namespace Gnar
{
// Offers a visitor the colour's name key, its image and the Hidden flag, which starts false so
// that a colour is listed by default.
CDataSheet_DungeonLordColor::CDataSheet_DungeonLordColor() : CDataSheet(kSheetClassId) {}

void CDataSheet_DungeonLordColor::VisitFields(ISheetFieldVisitor& visitor)
{
    visitor.Field("Name", Name);
    visitor.Field("Image", Image);
    visitor.Field("Hidden", Hidden);
}
} // namespace Gnar

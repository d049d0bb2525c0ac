// The record layout of CDataSheet_Clouds.
#include "Src/Database/Sheets/DataSheet_Clouds.h"

#include "Src/Database/SheetFieldVisitor.h"

namespace Gnar
{
CDataSheet_Clouds::CDataSheet_Clouds() : CDataSheet(kSheetClassId) {}

void CDataSheet_Clouds::VisitFields(ISheetFieldVisitor& visitor)
{
    visitor.Field("Texture", Texture);
}
} // namespace Gnar

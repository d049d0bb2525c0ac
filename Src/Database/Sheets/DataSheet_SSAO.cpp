// The record layout of CDataSheet_SSAO.
#include "Src/Database/Sheets/DataSheet_SSAO.h"

#include "Src/Database/SheetFieldVisitor.h"

namespace Gnar
{
CDataSheet_SSAO::CDataSheet_SSAO() : CDataSheet(kSheetClassId) {}

void CDataSheet_SSAO::VisitFields(ISheetFieldVisitor& visitor)
{
    visitor.Field("Texture", Texture);
}
} // namespace Gnar

// The record layout of CDataSheet_FXAttached.
#include "Src/Database/Sheets/DataSheet_FXAttached.h"

#include "Src/Database/SheetFieldVisitor.h"

namespace Gnar
{
CDataSheet_FXAttached::CDataSheet_FXAttached() : CDataSheet(kSheetClassId) {}

void CDataSheet_FXAttached::VisitFields(ISheetFieldVisitor& visitor)
{
    visitor.Field("Fx", Fx);
    visitor.Field("Bone", Bone);
}
} // namespace Gnar

// The record layout of CDataSheet_SkinEffects.
#include "Src/Database/Sheets/DataSheet_SkinEffects.h"

#include "Src/Database/SheetFieldVisitor.h"

namespace Gnar
{
CDataSheet_SkinEffects::CDataSheet_SkinEffects() : CDataSheet(kSheetClassId) {}

void CDataSheet_SkinEffects::VisitFields(ISheetFieldVisitor& visitor)
{
    visitor.Field("Effects", Effects);
}
} // namespace Gnar

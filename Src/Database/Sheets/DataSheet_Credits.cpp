// The record layout of CDataSheet_Credits.
#include "Src/Database/Sheets/DataSheet_Credits.h"

#include "Src/Database/SheetFieldVisitor.h"

namespace Gnar
{
CDataSheet_Credits::CDataSheet_Credits() : CDataSheet(kSheetClassId) {}

void CDataSheet_Credits::VisitFields(ISheetFieldVisitor& visitor)
{
    visitor.Field("Groups", Groups);
}
} // namespace Gnar

// The record layout of CDataSheet_MushMatConv.
#include "Src/Database/Sheets/DataSheet_MushMatConv.h"

#include "Src/Database/SheetFieldVisitor.h"

namespace Gnar
{
// Presents a conversion to a visitor as three integers: the resource's kind, then what is paid,
// then what is gained.
CDataSheet_MushMatConv::CDataSheet_MushMatConv() : CDataSheet(kSheetClassId) {}

void CDataSheet_MushMatConv::VisitFields(ISheetFieldVisitor& visitor)
{
    visitor.Field("Item", Item);
    visitor.Field("Cost", Cost);
    visitor.Field("Gain", Gain);
}
} // namespace Gnar

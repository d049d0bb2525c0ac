// The record layout of CDataSheet_Prop.
#include "Src/Database/Sheets/DataSheet_Prop.h"

#include "Src/Database/SheetFieldVisitor.h"

namespace Gnar
{
// Gives the base class this sheet's class id and lets a visitor walk the record: three texts
// first, then three integers, each passed with its name.
CDataSheet_Prop::CDataSheet_Prop() : CDataSheet(kSheetClassId) {}

void CDataSheet_Prop::VisitFields(ISheetFieldVisitor& visitor)
{
    visitor.Field("Text1", Text1);
    visitor.Field("Text2", Text2);
    visitor.Field("ModelFile", ModelFile);
    visitor.Field("HitPoints", HitPoints);
    visitor.Field("Integer2", Integer2);
    visitor.Field("PropKind", PropKind);
}
} // namespace Gnar

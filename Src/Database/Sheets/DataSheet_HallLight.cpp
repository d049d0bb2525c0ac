// The record layout of CDataSheet_HallLight.
#include "Src/Database/Sheets/DataSheet_HallLight.h"

#include "Src/Database/SheetFieldVisitor.h"

namespace Gnar
{
// Passes a visitor the light's text, the two flags that say where and in which style it belongs,
// then its model file and wall offset.
CDataSheet_HallLight::CDataSheet_HallLight() : CDataSheet(kSheetClassId) {}

void CDataSheet_HallLight::VisitFields(ISheetFieldVisitor& visitor)
{
    visitor.Field("Text1", Text1);
    visitor.Field("Vestibule", Vestibule);
    visitor.Field("FirstStyle", FirstStyle);
    visitor.Field("ModelFile", ModelFile);
    visitor.Field("WallOffset", WallOffset);
}
} // namespace Gnar

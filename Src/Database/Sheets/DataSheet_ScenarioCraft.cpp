// The record layout of CDataSheet_ScenarioCraft.
#include "Src/Database/Sheets/DataSheet_ScenarioCraft.h"

#include "Src/Database/SheetFieldVisitor.h"

namespace Gnar
{
// Presents a scenario item to a visitor as five named fields: four texts, with the integer menu
// slot in third place between the two image texts.
CDataSheet_ScenarioCraft::CDataSheet_ScenarioCraft() : CDataSheet(kSheetClassId) {}

void CDataSheet_ScenarioCraft::VisitFields(ISheetFieldVisitor& visitor)
{
    visitor.Field("Name", Name);
    visitor.Field("ButtonImage", ButtonImage);
    visitor.Field("MenuSlot", MenuSlot);
    visitor.Field("Image", Image);
    visitor.Field("UnlockFunction", UnlockFunction);
}
} // namespace Gnar

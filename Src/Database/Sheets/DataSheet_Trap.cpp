// The record layout of CDataSheet_Trap.
#include "Src/Database/Sheets/DataSheet_Trap.h"

#include "Src/Database/SheetFieldVisitor.h"

namespace Gnar
{
// Passes the fields of a trap record to a visitor, in declaration order and each under a text
// name, so one method serves whatever work a visitor does on the record.
CDataSheet_Trap::CDataSheet_Trap() : CDataSheet(kSheetClassId) {}

// A field added to the class reaches visitors only through a line here.
void CDataSheet_Trap::VisitFields(ISheetFieldVisitor& visitor)
{
    visitor.Field("Name", Name);
    visitor.Field("TrapType", TrapType);
    visitor.Field("Visibility", Visibility);
    visitor.Field("Targets", Targets);
    visitor.Field("Uses", Uses);
    visitor.Field("Cooldown", Cooldown);
    visitor.Field("MenuSlot", MenuSlot);
    visitor.Field("Image", Image);
    visitor.Field("ButtonImage", ButtonImage);
    visitor.Field("ModelFile", ModelFile);
    visitor.Field("TriggerFunction", TriggerFunction);
    visitor.Field("Skills", Skills);
}
} // namespace Gnar

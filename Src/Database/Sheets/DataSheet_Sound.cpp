// The record layout of CDataSheet_Sound.
#include "Src/Database/Sheets/DataSheet_Sound.h"

#include "Src/Database/SheetFieldVisitor.h"

namespace Gnar
{
// Offers a sound's two texts, name and file, to a visitor, followed by the integer start and end
// of its loop.
CDataSheet_Sound::CDataSheet_Sound() : CDataSheet(kSheetClassId) {}

void CDataSheet_Sound::VisitFields(ISheetFieldVisitor& visitor)
{
    visitor.Field("Name", Name);
    visitor.Field("File", File);
    visitor.Field("LoopStart", LoopStart);
    visitor.Field("LoopEnd", LoopEnd);
}
} // namespace Gnar

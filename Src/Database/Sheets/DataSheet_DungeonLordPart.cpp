// The record layout of CDataSheet_DungeonLordPart.
#include "Src/Database/Sheets/DataSheet_DungeonLordPart.h"

#include "Src/Database/SheetFieldVisitor.h"

namespace Gnar
{
// Walks a visitor through a body part: the integers that decide where it fits, then its model.
// Both model sources are visited whatever the slot, a Model reference with its variant and a
// ModelFile text, followed by effects and skins.
CDataSheet_DungeonLordPart::CDataSheet_DungeonLordPart() : CDataSheet(kSheetClassId) {}

void CDataSheet_DungeonLordPart::VisitFields(ISheetFieldVisitor& visitor)
{
    visitor.Field("Text1", Text1);
    visitor.Field("Slot", Slot);
    visitor.Field("BodyKind", BodyKind);
    visitor.Field("Variant", Variant);
    visitor.Field("Model", Model);
    visitor.Field("ModelVariant", ModelVariant);
    visitor.Field("ModelFile", ModelFile);
    visitor.Field("AttachedFx", AttachedFx);
    visitor.Field("SkinTextures", SkinTextures);
}
} // namespace Gnar

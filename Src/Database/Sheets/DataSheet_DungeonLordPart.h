// One part of a dungeon lord's body: slot, fit, model, effects and skin textures by colour.
#pragma once

#include "Src/Database/DataSheet.h"
#include "Src/Database/SheetFields.h"

namespace Gnar
{
class CDataSheet_DungeonLordPart : public CDataSheet
{
public:
    static constexpr int32_t kSheetClassId = TSheetClassId<CDataSheet_DungeonLordPart>::value;

    CDataSheet_DungeonLordPart();
    void VisitFields(ISheetFieldVisitor& visitor) override;

    CSheetText Text1;
    int32_t Slot = 0;
    int32_t BodyKind = 0; // 2 fits every body but kind 1
    int32_t Variant = 0;  // 1 fits every variant
    TSheetRef<CDataSheet_Model> Model;
    int32_t ModelVariant = 0; // legs only: the variant the model takes
    CSheetText ModelFile;     // every slot but the legs
    TSheetRecords<CDataSheet_FXAttached> AttachedFx{256};
    TSheetRecords<CDataSheet_DLTexture> SkinTextures{256}; // by dungeon-lord colour
};
} // namespace Gnar

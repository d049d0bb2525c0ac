// The skin textures of a dungeon-lord part in one colour, by skin rank.
#pragma once

#include "Src/Database/DataSheet.h"
#include "Src/Database/SheetFields.h"

namespace Gnar
{
class CDataSheet_DLTexture : public CDataSheet
{
public:
    static constexpr int32_t kSheetClassId = TSheetClassId<CDataSheet_DLTexture>::value;

    CDataSheet_DLTexture();
    void VisitFields(ISheetFieldVisitor& visitor) override;

    CSheetTextTable DiffuseTextures{128};
    CSheetTextTable SpecularTextures{128};
    CSheetTextTable NormalTextures{128};
};
} // namespace Gnar

// A shader: the name it has in the renderer's shader library and its defines.
#pragma once

#include "Src/Database/DataSheet.h"
#include "Src/Database/SheetFields.h"

namespace Gnar
{
class CDataSheet_Shader : public CDataSheet
{
public:
    static constexpr int32_t kSheetClassId = TSheetClassId<CDataSheet_Shader>::value;

    CDataSheet_Shader();
    void VisitFields(ISheetFieldVisitor& visitor) override;

    CSheetText EffectName;
    CSheetText Text2;
    CSheetText Defines;
};
} // namespace Gnar

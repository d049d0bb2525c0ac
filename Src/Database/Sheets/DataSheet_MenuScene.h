// A menu's scene: its level element and the colour (0 to 255) of its light.
#pragma once

#include "Src/Database/DataSheet.h"
#include "Src/Database/SheetFields.h"

namespace Gnar
{
class CDataSheet_MenuScene : public CDataSheet
{
public:
    static constexpr int32_t kSheetClassId = TSheetClassId<CDataSheet_MenuScene>::value;

    CDataSheet_MenuScene();
    void VisitFields(ISheetFieldVisitor& visitor) override;

    CSheetText SceneFile;
    float LightRed = 0.0f;
    float LightGreen = 0.0f;
    float LightBlue = 0.0f;
};
} // namespace Gnar

// The record layout of CDataSheet_MenuScene.
#include "Src/Database/Sheets/DataSheet_MenuScene.h"

#include "Src/Database/SheetFieldVisitor.h"

namespace Gnar
{
// Passes a visitor the scene file and then the light's red, green and blue as separate floats.
// They start at 0, which is black.
CDataSheet_MenuScene::CDataSheet_MenuScene() : CDataSheet(kSheetClassId) {}

void CDataSheet_MenuScene::VisitFields(ISheetFieldVisitor& visitor)
{
    visitor.Field("SceneFile", SceneFile);
    visitor.Field("LightRed", LightRed);
    visitor.Field("LightGreen", LightGreen);
    visitor.Field("LightBlue", LightBlue);
}
} // namespace Gnar

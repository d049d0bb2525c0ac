// The record layout of CDataSheet_Shader.
#include "Src/Database/Sheets/DataSheet_Shader.h"

#include "Src/Database/SheetFieldVisitor.h"

namespace Gnar
{
// Gives a visitor the three texts of a shader record, starting with the effect name and ending
// with the defines.
CDataSheet_Shader::CDataSheet_Shader() : CDataSheet(kSheetClassId) {}

void CDataSheet_Shader::VisitFields(ISheetFieldVisitor& visitor)
{
    visitor.Field("EffectName", EffectName);
    visitor.Field("Text2", Text2);
    visitor.Field("Defines", Defines);
}
} // namespace Gnar

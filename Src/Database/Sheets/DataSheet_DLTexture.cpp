// The record layout of CDataSheet_DLTexture.
#include "Src/Database/Sheets/DataSheet_DLTexture.h"

#include "Src/Database/SheetFieldVisitor.h"

namespace Gnar
{
// Shows a visitor three separate text tables, diffuse first, then specular, then normal, each
// under the name of its own member.
CDataSheet_DLTexture::CDataSheet_DLTexture() : CDataSheet(kSheetClassId) {}

void CDataSheet_DLTexture::VisitFields(ISheetFieldVisitor& visitor)
{
    visitor.Field("DiffuseTextures", DiffuseTextures);
    visitor.Field("SpecularTextures", SpecularTextures);
    visitor.Field("NormalTextures", NormalTextures);
}
} // namespace Gnar

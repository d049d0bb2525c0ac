// The record layout of CDataSheet_SkinEffectData.
#include "Src/Database/Sheets/DataSheet_SkinEffectData.h"

#include "Src/Database/SheetFieldVisitor.h"

namespace Gnar
{
// Shows a visitor an effect's name and then eight separate floats, which together make up the two
// parameter arrays.
CDataSheet_SkinEffectData::CDataSheet_SkinEffectData() : CDataSheet(kSheetClassId) {}

void CDataSheet_SkinEffectData::VisitFields(ISheetFieldVisitor& visitor)
{
    visitor.Field("Name", Name);
    // X, Y, Z and W stand for indexes 0 to 3, so the field EffectParams2Z goes with
    // EffectParams2[2].
    visitor.Field("EffectParams1X", EffectParams1[0]);
    visitor.Field("EffectParams1Y", EffectParams1[1]);
    visitor.Field("EffectParams1Z", EffectParams1[2]);
    visitor.Field("EffectParams1W", EffectParams1[3]);
    visitor.Field("EffectParams2X", EffectParams2[0]);
    visitor.Field("EffectParams2Y", EffectParams2[1]);
    visitor.Field("EffectParams2Z", EffectParams2[2]);
    visitor.Field("EffectParams2W", EffectParams2[3]);
}
} // namespace Gnar

// SerializeSheetRef: a saved reference to a data sheet, as the int32 sheet id of its name (-1
// for none). Reading looks the id up among the sheets of the field's class; an id that names
// no such sheet fails the read, since the save then belongs to other data.
#pragma once

#include <cstdint>

#include "Common/Serialization/Serializer.h"
#include "Src/Database/GetSheet.h"

namespace Gnar
{
template <typename T>
void SerializeSheetRef(ZorRenderer::Serializer& s, DataSheetManager* sheets, const T*& sheet)
{
    int32_t id = -1;
    if (!s.IsReading() && sheet && sheets)
        id = sheets->SheetNameToId(sheet->GetName());
    s.SerializeInteger(&id);
    if (!s.IsReading() || s.HasFailed())
        return;
    sheet = nullptr;
    if (id == -1)
        return;
    sheet = GetSheetById<T>(sheets, id);
    if (!sheet)
        s.Fail("a sheet id names no sheet of its class");
}
} // namespace Gnar

// SerializeSheetRef: a saved reference to a data sheet, as the int32 sheet id of its name (-1
// for none). Reading looks the id up among the sheets of the field's class; an id that names
// no such sheet fails the read, since the save then belongs to other data.
#pragma once

#include <cstdint>
#include <string>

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

// What a read reports for a sheet name that names no sheet of the field's class.
inline constexpr const char* kSavedSheetMissing = "Saved datasheet not found";

// A saved reference to a data sheet by name, in a fixed field of size bytes ("" for none): the
// bytes after the name are 0; a read name must end inside its field and name a sheet of the
// field's class.
template <typename T>
void SerializeSheetName(ZorRenderer::Serializer& s, DataSheetManager* sheets, const T*& sheet, int32_t size)
{
    std::string name = !s.IsReading() && sheet && sheet->GetName() ? sheet->GetName() : "";
    s.SerializeName(name, size);
    if (!s.IsReading() || s.HasFailed())
        return;
    sheet = name.empty() ? nullptr : GetSheet<T>(sheets, name.c_str());
    if (!name.empty() && !sheet)
        s.Fail(kSavedSheetMissing);
}
} // namespace Gnar

// A sheet reference saved by name: 256 bytes, the sheet's name (at most 127 characters) and
// zeros, or 256 zeros for none. Reading forces a terminator within the 127 characters and
// looks the name up with the typed lookup of the sheet's class (null when unknown).
#pragma once

#include <cstdint>
#include <cstring>

#include "Common/Serialization/Serializer.h"
#include "Common/Utils/StringBuffer.h"
#include "Src/Database/GetSheet.h"

namespace Gnar
{
constexpr int32_t kSheetNameFieldSize = 256;
constexpr int32_t kSheetNameMaxLength = 127;

template <typename T>
void SerializeSheetName(ZorRenderer::Serializer& serializer, DataSheetManager* sheets, T*& sheet)
{
    char name[kSheetNameFieldSize] = {};
    if (!serializer.IsReading() && sheet)
        Common::CopyBounded(name, kSheetNameMaxLength + 1, sheet->GetName());
    serializer.SerializeChars(name, kSheetNameFieldSize);
    if (!serializer.IsReading())
        return;
    name[kSheetNameMaxLength] = 0;
    sheet = serializer.HasFailed() || name[0] == 0 ? nullptr : GetSheet<T>(sheets, name);
}

// Reading: checks a count of sheet names against what is left of the stream (fails the run
// when it cannot be there).
inline bool CheckSheetNameCount(ZorRenderer::Serializer& serializer, int64_t count, int32_t namesEach = 1)
{
    return !serializer.IsReading() ||
           serializer.GetManager().CheckCount(count, uint64_t(kSheetNameFieldSize) * uint64_t(namesEach),
                                              sizeof(void*));
}
} // namespace Gnar

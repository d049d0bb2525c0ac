// Lookups by exact name in the toolkit's fixed lists of named records.
#pragma once

#include <cstring>

#include "Common/Utils/SlotList.h"

namespace ZorGui
{
// The position of the first record whose GetName() equals name, or -1 (also for a null name).
template <typename T> int FindByName(const Common::TSlotList<T*>& list, const char* name)
{
    if (!name)
        return -1;
    for (int i = 0; i < list.Count(); ++i)
        if (std::strcmp(list.GetAt(i)->GetName(), name) == 0)
            return i;
    return -1;
}
} // namespace ZorGui

// The typed sheet lookups: by name and by sheet id, null when absent or of another class.
#pragma once

#include "Src/Database/DataSheetManager.h"
#include "Src/Database/SheetClassList.h"

namespace Gnar
{
template <typename T> T* GetSheet(DataSheetManager* manager, const char* name)
{
    if (!manager)
        return nullptr;
    return static_cast<T*>(manager->GetSheetOfClass(name, TSheetClassId<T>::value));
}

template <typename T> T* GetSheetById(DataSheetManager* manager, int32_t sheetId)
{
    if (!manager)
        return nullptr;
    return static_cast<T*>(manager->GetSheetOfClassById(sheetId, TSheetClassId<T>::value));
}
} // namespace Gnar

// The registry of sheet classes that have a reader: id, class name and how to create one.
// Every class is entered in SheetClassRegistry.cpp and nowhere else.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Src/Database/DataSheet.h"
#include "Src/Database/SheetClassList.h"

namespace Gnar
{
struct SheetClassInfo
{
    int32_t id;
    const char* name; // without "CDataSheet_"
    std::unique_ptr<CDataSheet> (*create)();
};

// The class of an id or a name, null when no class with a reader has it.
const SheetClassInfo* FindSheetClass(int32_t id);
const SheetClassInfo* FindSheetClass(const char* name);
// A new, empty sheet of a class; null when the class has no reader.
std::unique_ptr<CDataSheet> CreateSheet(int32_t id);
// Every class with a reader, by id.
const std::vector<SheetClassInfo>& RegisteredSheetClasses();
// The name of any id of the class list (with or without a reader), null for other ids.
const char* SheetClassName(int32_t id);
} // namespace Gnar

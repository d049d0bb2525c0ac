// ObjFactory: the type names and their makers.
#include "ZorGui/Obj/ObjFactory.h"

#include <cstring>

#include "Common/Assert.h"

namespace ZorGui
{
namespace
{
// Maps type names to the functions that make their objects, using two parallel arrays that share
// one index. Register fills a slot and FindMaker reads it, both through FindType's case-sensitive
// search. A new class needs its name here, and kTypeCount raised to match, before it can register.
const char* const kTypeNames[ObjFactory::kTypeCount] = {
    "BaseObj",        "ButtonObj",  "CheckboxObj", "ComboboxObj", "EditboxObj", "ImageObj",
    "ItemListboxObj", "LabelObj",   "ListboxObj",  "Node",        "PointerObj", "ScrollbarObj",
    "SliderObj",      "TooltipObj", "ToolboxObj",  "GaugeObj"};

// Filled by the registrations during static initialisation, so it lives inside a function.
ObjFactory::Maker (&Makers())[ObjFactory::kTypeCount]
{
    // Zero-initialised, so a type without a registered class reads as null.
    static ObjFactory::Maker s_makers[ObjFactory::kTypeCount] = {};
    return s_makers;
}
} // namespace

const char* ObjFactory::GetTypeName(int index)
{
    return index >= 0 && index < kTypeCount ? kTypeNames[index] : nullptr;
}

int ObjFactory::FindType(const char* typeName)
{
    if (!typeName)
        return -1;
    for (int i = 0; i < kTypeCount; ++i)
        if (std::strcmp(kTypeNames[i], typeName) == 0)
            return i;
    return -1;
}

bool ObjFactory::Register(const char* typeName, Maker maker)
{
    const int index = FindType(typeName);
    if (index < 0)
    {
        ENGINE_ASSERT(false, "Anormal behavior! Check the file which enumerates all type of Obj (ObjEnum).");
        return false;
    }
    // Registering the same name again replaces the earlier maker.
    Makers()[index] = maker;
    return true;
}

ObjFactory::Maker ObjFactory::FindMaker(const char* typeName)
{
    const int index = FindType(typeName);
    // The index check keeps -1 from reaching the array.
    return index < 0 ? nullptr : Makers()[index];
}
} // namespace ZorGui

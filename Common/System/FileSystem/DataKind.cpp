// The data kinds and their extensions.
#include "Common/System/FileSystem/DataKind.h"

#include <cstring>

namespace Common
{
std::string GetDataKindExtension(int kind, const char* name)
{
    // Indexed by kind, so the order must follow EDataKind; the range test below keeps the index
    // within 0 to 7.
    static const char* const s_extensions[] = {".luac", ".xml", ".dds", ".fxo",
                                               ".zef",  ".zef", ".db",  ".loc"};
    if (kind >= DATA_KIND_LUA && kind < DATA_KIND_ANY)
        return s_extensions[kind];
    if (kind == DATA_KIND_ANY)
        return FindOwnExtension(name);
    return "Undefined";
}

std::string FindOwnExtension(const char* name)
{
    if (!name)
        return std::string();
    const size_t length = std::strlen(name);
    // Stopping before the last character makes name[i + 1] valid. In "../a.b.dds" the two leading
    // dots are neighbours and are passed over, so the result is ".b.dds".
    for (size_t i = 0; i + 1 < length; ++i)
    {
        if (name[i] != '.')
            continue;
        const bool dotBefore = i > 0 && name[i - 1] == '.';
        const bool dotAfter = name[i + 1] == '.';
        if (!dotBefore && !dotAfter)
            return std::string(name + i);
    }
    return std::string();
}
} // namespace Common

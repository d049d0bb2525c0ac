// The sheet names script functions build from a name and a suffix.
#include "Src/Lua/Bindings/LuaSheetName.h"

#include "Src/Lua/Bindings/LuaArgs.h"

namespace Gnar::LuaBindings
{
bool SuffixedSheetName(const char* function, const char* name, const char* suffix, size_t size,
                       std::string& out)
{
    out = std::string(name ? name : "") + (suffix ? suffix : "");
    if (size > 0 && out.size() < size)
        return true;
    out.clear();
    CLuaArgs::Message((std::string(function ? function : "") + ": sheet name too long").c_str());
    return false;
}
} // namespace Gnar::LuaBindings

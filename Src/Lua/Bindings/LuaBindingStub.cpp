// LuaStub: the log line and the default results of a script function not built yet.
#include "Src/Lua/Bindings/LuaBindingStub.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "Common/Logger.h"
#include "Src/Lua/Bindings/LuaArgs.h"
#include "Src/Lua/LuaCoroutine.h"
#include "Src/Lua/LuaManager.h"

namespace Gnar::LuaBindings
{
namespace
{
// Pushes one default; false for a token that is no value (only "yield").
bool PushDefault(lua_State* L, const std::string& token)
{
    // Tokens are compared exactly, without trimming. The size test keeps a lone quote from
    // counting as both the opening and the closing one. Whatever matches nothing is read as a
    // number, and strtod gives 0 for text it can't parse.
    if (token == "true" || token == "false")
        lua_pushboolean(L, token == "true");
    else if (token == "nil")
        lua_pushnil(L);
    else if (token == "{}")
        lua_newtable(L);
    else if (token.size() >= 2 && token.front() == '"' && token.back() == '"')
        lua_pushlstring(L, token.data() + 1, token.size() - 2);
    else if (token == "yield")
        return false;
    else
        lua_pushnumber(L, std::strtod(token.c_str(), nullptr));
    return true;
}
} // namespace

int LuaStub(lua_State* L, const char* name, const char* defaults)
{
    // Built before the stack is cleared. Afterwards it serves only to find the caller and to
    // suspend, neither of which reads arguments.
    CLuaArgs args(L, name);
    if (CLuaManager* host = args.Host(); host && host->MarkFirstUse(name))
        LogMessage(LOG_POS, "%s: not available yet", name);
    // Drops the script's arguments, so the stack holds just the defaults.
    lua_settop(L, 0);
    int pushed = 0;
    const char* cursor = defaults;
    while (cursor && *cursor)
    {
        // Splits at each comma, even inside quotes, so a quoted text can't contain one. The list
        // "0,nil,{}" makes three tokens and returns 3; an empty or null list returns 0.
        const char* end = std::strchr(cursor, ',');
        const std::string token(cursor, end ? static_cast<size_t>(end - cursor) : std::strlen(cursor));
        cursor = end ? end + 1 : nullptr;
        if (PushDefault(L, token))
        {
            ++pushed;
            continue;
        }
        // The flag is set before suspending, because nothing after the yield runs in this call. A
        // thread without a registered coroutine still suspends but gets no flag. Tokens after
        // "yield" aren't read.
        if (CLuaCoroutine* caller = args.Caller())
            caller->SetResumeFlag(true);
        return args.Suspend();
    }
    return pushed;
}
} // namespace Gnar::LuaBindings

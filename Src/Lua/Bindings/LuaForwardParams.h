// CLuaForwardParams: the arguments a script function hands on to a coroutine it starts: a few
// integers of its own first, then a run of its caller's arguments as they are (any Lua value),
// then a few integers more.
#pragma once

#include <cstdint>

#include "Common/Utils/Array.h"
#include "Src/Lua/LuaParams.h"

namespace Gnar
{
class CLuaForwardParams : public CLuaParams
{
public:
    // The caller's arguments first..last of the state (none when last < first).
    CLuaForwardParams(lua_State* from, int first, int last) : m_pFrom(from), m_iFirst(first), m_iLast(last) {}

    void AddBefore(int32_t value) { m_aBefore.Add(value); }
    void AddAfter(int32_t value) { m_aAfter.Add(value); }
    // Copies the values onto L, a thread of the same Lua state as the caller.
    void Push(lua_State* L) override;

private:
    lua_State* m_pFrom;
    int m_iFirst;
    int m_iLast;
    Common::TArray<int32_t> m_aBefore;
    Common::TArray<int32_t> m_aAfter;
};
} // namespace Gnar

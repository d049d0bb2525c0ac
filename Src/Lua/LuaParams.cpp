// CLuaParamsInts: the argument pack of a counted list of integers.
#include "Src/Lua/LuaParams.h"

#include "Common/Assert.h"

namespace Gnar
{
// Keeps a fixed array and a separate count, both guarded against bad input, and Push sends the
// first count values to the stack. Values never set go out as 0, so a count of 3 with just value 0
// set pushes it and two zeros.
void CLuaParamsInts::SetNumParams(int32_t count)
{
    m_iNumParams = count < 0 ? 0 : (count > kMaxParams ? kMaxParams : count);
}

void CLuaParamsInts::SetParam(int32_t index, int32_t value)
{
    if (index < 0 || index >= kMaxParams)
        return;
    m_aParams[index] = value;
}

void CLuaParamsInts::Push(lua_State* L)
{
    // Starts over so that GetCount is right after a repeated or refused push.
    m_iCount = 0;
    if (m_iNumParams <= 0)
    {
        Common::ShowAssert("using CLuaParamsInt, but forgot to set number of params?");
        return;
    }
    for (int32_t i = 0; i < m_iNumParams; ++i)
    {
        lua_pushnumber(L, static_cast<lua_Number>(m_aParams[i]));
        ++m_iCount;
    }
}
} // namespace Gnar

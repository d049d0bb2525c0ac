// CLuaForwardParams: copying a run of a caller's arguments onto a new thread.
#include "Src/Lua/Bindings/LuaForwardParams.h"

namespace Gnar
{
void CLuaForwardParams::Push(lua_State* L)
{
    // First 2 and last 4 hand on three values; a last below first counts as 0, not as a negative.
    const int handed = m_iLast >= m_iFirst ? m_iLast - m_iFirst + 1 : 0;
    m_iCount = 0;
    // Both stacks are secured before any push, so a failure leaves L without values and the count
    // at 0. The caller's needs one slot for the copy that is moved.
    if (!lua_checkstack(L, m_aBefore.Count() + handed + m_aAfter.Count()) || !lua_checkstack(m_pFrom, 1))
        return;
    for (const int32_t value : m_aBefore)
        lua_pushnumber(L, static_cast<lua_Number>(value));
    for (int index = m_iFirst; index <= m_iLast; ++index)
    {
        lua_pushvalue(m_pFrom, index);
        lua_xmove(m_pFrom, L, 1);
    }
    for (const int32_t value : m_aAfter)
        lua_pushnumber(L, static_cast<lua_Number>(value));
    m_iCount = m_aBefore.Count() + handed + m_aAfter.Count();
}
} // namespace Gnar

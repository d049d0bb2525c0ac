// The script functions of quests and objectives; a function not built yet says so once and answers its
// default.
#include "Src/Lua/Bindings/LuaBindingStub.h"
#include "Src/Lua/Bindings/LuaBindings.h"

namespace Gnar::LuaBindings
{
int dkStartQuest(lua_State* L)
{
    return LuaStub(L, "dkStartQuest", "-1");
}
int dkStopQuest(lua_State* L)
{
    return LuaStub(L, "dkStopQuest", "");
}
int dkAddPlayerToQuest(lua_State* L)
{
    return LuaStub(L, "dkAddPlayerToQuest", "-1");
}
int dkAddQuestObjective(lua_State* L)
{
    return LuaStub(L, "dkAddQuestObjective", "-1");
}
int dkUpdateQuestObjective(lua_State* L)
{
    return LuaStub(L, "dkUpdateQuestObjective", "");
}
int dkSetObjectiveCounter(lua_State* L)
{
    return LuaStub(L, "dkSetObjectiveCounter", "");
}
int dkRemoveQuestObjective(lua_State* L)
{
    return LuaStub(L, "dkRemoveQuestObjective", "");
}
} // namespace Gnar::LuaBindings

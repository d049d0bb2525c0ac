// The script functions of sounds, voices and music; a function not built yet says so once and answers its
// default.
#include "Src/Lua/Bindings/LuaBindingStub.h"
#include "Src/Lua/Bindings/LuaBindings.h"

namespace Gnar::LuaBindings
{
int dkPlayMusic(lua_State* L)
{
    return LuaStub(L, "dkPlayMusic", "");
}
int dkPlayEventMusic(lua_State* L)
{
    return LuaStub(L, "dkPlayEventMusic", "");
}
int dkStopMusic(lua_State* L)
{
    return LuaStub(L, "dkStopMusic", "");
}
int dkStopEventMusic(lua_State* L)
{
    return LuaStub(L, "dkStopEventMusic", "");
}
int dkPlay2DSound(lua_State* L)
{
    return LuaStub(L, "dkPlay2DSound", "");
}
int dkPlay3DSound(lua_State* L)
{
    return LuaStub(L, "dkPlay3DSound", "0");
}
int dkPlay3DSoundProp(lua_State* L)
{
    return LuaStub(L, "dkPlay3DSoundProp", "");
}
int dkStop3DSoundProp(lua_State* L)
{
    return LuaStub(L, "dkStop3DSoundProp", "");
}
int dkPlay3DSoundCharacter(lua_State* L)
{
    return LuaStub(L, "dkPlay3DSoundCharacter", "");
}
int dkPlay3DVoice(lua_State* L)
{
    return LuaStub(L, "dkPlay3DVoice", "0");
}
int dkPlay3DDLVoice(lua_State* L)
{
    return LuaStub(L, "dkPlay3DDLVoice", "");
}
int dkPlay3DSoundCell(lua_State* L)
{
    return LuaStub(L, "dkPlay3DSoundCell", "0");
}
int dkStop3DSound(lua_State* L)
{
    return LuaStub(L, "dkStop3DSound", "");
}
int dkPlayHitSound(lua_State* L)
{
    return LuaStub(L, "dkPlayHitSound", "");
}
int dkPlaySwingSound(lua_State* L)
{
    return LuaStub(L, "dkPlaySwingSound", "");
}
int dkPlayAttackSounds(lua_State* L)
{
    return LuaStub(L, "dkPlayAttackSounds", "");
}
} // namespace Gnar::LuaBindings

// RegisterLuaSound: the sound group, every name in its order.
#include "Src/Lua/Bindings/Groups/LuaGroupRegistration.h"
#include "Src/Lua/Bindings/Groups/LuaGroups.h"
#include "Src/Lua/Bindings/LuaBindings.h"

namespace Gnar
{
using namespace LuaBindings;

// Connects the sound functions to their script names, one call per name on a local helper that
// holds no result for the caller. The function is chosen by the name alone, so the 2D, 3D, prop,
// character and cell variants each need an entry of their own.
void RegisterLuaSound(lua_State* L)
{
    CLuaGroupRegistration group(L);
    group.Function("dkPlayMusic", dkPlayMusic);
    group.Function("dkPlayEventMusic", dkPlayEventMusic);
    group.Function("dkStopMusic", dkStopMusic);
    group.Function("dkStopEventMusic", dkStopEventMusic);
    group.Function("dkPlay2DSound", dkPlay2DSound);
    group.Function("dkPlay3DSound", dkPlay3DSound);
    group.Function("dkPlay3DSoundProp", dkPlay3DSoundProp);
    // Props have a stop name of their own, separate from the general dkStop3DSound below.
    group.Function("dkStop3DSoundProp", dkStop3DSoundProp);
    group.Function("dkPlay3DSoundCharacter", dkPlay3DSoundCharacter);
    group.Function("dkPlay3DVoice", dkPlay3DVoice);
    group.Function("dkPlay3DDLVoice", dkPlay3DDLVoice);
    group.Function("dkPlay3DSoundCell", dkPlay3DSoundCell);
    group.Function("dkStop3DSound", dkStop3DSound);
    group.Function("dkPlayHitSound", dkPlayHitSound);
    group.Function("dkPlaySwingSound", dkPlaySwingSound);
    group.Function("dkPlayAttackSounds", dkPlayAttackSounds);
}
} // namespace Gnar

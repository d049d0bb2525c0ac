// The script functions of effects: launching an effect on a cell, a character, a trap or a prop
// from its fx sheet, and stopping, hiding, showing, detaching, resizing and colouring it by id.
// The ids reach the rules (a projectile's hit tells the scripts its flight effect), so whether
// an effect is made, and its id, follow the world alone: the sheet, the octree and the carrier.
#include <cstdio>

#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Actors/Dungeon/DungeonProps.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Actors/Trap/ActorTrap.h"
#include "Src/Database/GetSheet.h"
#include "Src/Database/Sheets/DataSheet_FX.h"
#include "Src/Gfx/Fx.h"
#include "Src/Gfx/FxManager.h"
#include "Src/Gfx/World.h"
#include "Src/Lua/Bindings/LuaArgs.h"
#include "Src/Lua/Bindings/LuaBindings.h"
#include "Src/Lua/Bindings/LuaFxSheet.h"
#include "Src/Navigation/NavMap.h"

namespace Gnar::LuaBindings
{
namespace
{
constexpr const char* kSuffix = "BadArguments";
constexpr const char* kNoSheet = "FX is not referenced in DataBase";
constexpr float kStopFadeSeconds = 0.5f;

Gfx::CFxManager* FxManagerOf(const CActorSession* world)
{
    Gfx::CWorld* graphics = world ? world->GetHost().GetGraphicsWorld() : nullptr;
    return graphics ? graphics->GetFxManager() : nullptr;
}

// The offset of arguments first..first + 2 when the three are given, and the bone index
// (the orientation mode) of the argument after them when the call ends with it.
void ReadPlacement(const CLuaArgs& args, int first, Gfx::CFxDesc& desc)
{
    if (args.Count() >= first + 2)
        desc.m_offset = {args.Float(first), args.Float(first + 1), args.Float(first + 2)};
    if (args.Count() == first + 3)
        desc.m_iOrientationMode = args.Int(first + 3);
}

void SetBone(Gfx::CFxDesc& desc, const char* bone)
{
    std::snprintf(desc.m_szBoneName, sizeof(desc.m_szBoneName), "%s", bone ? bone : "");
}

// An effect that hangs on a trap or a prop: attached and kept with the game.
int LaunchOnObject(const CLuaArgs& args, Gfx::CObject* carrier, const char* sheetName, const char* bone,
                   int offsetArgument)
{
    CActorSession* world = args.World();
    Gfx::CFxManager* manager = FxManagerOf(world);
    if (!carrier || !manager)
        return args.PushInt(0);
    const CDataSheet_FX* sheet = FindFxSheet(*world, sheetName);
    if (!sheet)
    {
        CLuaArgs::Message(kNoSheet);
        return args.PushInt(0);
    }
    Gfx::CFxDesc desc;
    SetBone(desc, bone);
    desc.m_bAttach = true;
    desc.m_bPersistent = true;
    ReadPlacement(args, offsetArgument, desc);
    Gfx::CFx* fx = Gfx::AddFx(sheet->File.Get(), manager, carrier, desc);
    if (!fx)
        return args.PushInt(0);
    manager->AttachFx(fx, carrier, desc.m_szBoneName);
    return args.PushInt(fx->m_iId);
}
} // namespace

// (fx sheet, dungeon, cell, height, persistent, [character]): an effect on the character (other
// than 0), else at the cell's centre raised by the height in the dungeon's octree; its id or 0.
int dkLaunchFx(lua_State* L)
{
    CLuaArgs args(L, "dkLaunchFx", kSuffix);
    if (!args.Check(5, -1, "snnnb"))
        return args.PushInt(0);
    CActorSession* world = args.World();
    Gfx::CFxManager* manager = FxManagerOf(world);
    if (!manager)
        return args.PushInt(0);
    const uint16_t characterId = args.Count() >= 6 ? args.Id(6) : 0;
    CActorCharacter* character = characterId ? world->GetCharacterById(characterId) : nullptr;
    const CActorDungeon* dungeon = characterId ? nullptr : args.DungeonAt(args.Dungeon(2));
    const CNavMap* grid = dungeon ? dungeon->GetGrid() : nullptr;
    const int32_t cell = args.Int(3);
    if (!characterId && grid && !grid->GetCell(cell))
        return args.PushInt(0); // the grid said so
    if (!character && !grid)
        return args.PushInt(0);
    const CDataSheet_FX* sheet = FindFxSheet(*world, args.Text(1, ""));
    if (!sheet)
    {
        CLuaArgs::Message(kNoSheet);
        return args.PushInt(0);
    }
    Gfx::CFxDesc desc;
    desc.m_bPersistent = args.Truth(5);
    if (character)
    {
        desc.m_bAttach = true;
        desc.m_offset = {0.0f, 0.0f, args.Float(4)};
        return args.PushInt(character->LaunchFx(sheet->File.Get(), desc));
    }
    Common::FixedVector3 centre = grid->CellToPosition(cell % grid->GetWidth(), cell / grid->GetWidth());
    centre.z += Common::FixedVector3::FromWorld(float(args.Int(4)));
    desc.m_offset = centre.ToVector3();
    desc.m_iOctree = dungeon->GetOctreeIndex();
    const Gfx::CFx* fx = Gfx::AddFx(sheet->File.Get(), manager, nullptr, desc);
    return args.PushInt(fx ? fx->m_iId : 0);
}
// (fx sheet, character, bone, attach, [x, y, z], [bone index]): an effect on the character's
// bone, kept with the game; its id or 0.
int dkLaunchCharacterFx(lua_State* L)
{
    CLuaArgs args(L, "dkLaunchCharacterFx", kSuffix);
    if (!args.Check(4, -1, "snsb"))
        return args.PushInt(0);
    CActorSession* world = args.World();
    CActorCharacter* character = args.Character(2);
    if (!character || !FxManagerOf(world))
        return args.PushInt(0);
    const CDataSheet_FX* sheet = FindFxSheet(*world, args.Text(1, ""));
    if (!sheet)
    {
        CLuaArgs::Message("fx not present in database");
        return args.PushInt(0);
    }
    Gfx::CFxDesc desc;
    SetBone(desc, args.Text(3, ""));
    desc.m_bAttach = args.Truth(4);
    desc.m_bUpdateUnattached = true;
    desc.m_bPersistent = true;
    ReadPlacement(args, 5, desc);
    return args.PushInt(character->LaunchFx(sheet->File.Get(), desc));
}
// (trap, fx sheet, bone, [x, y, z], [bone index]): an effect on the trap; its id or 0.
int dkLaunchTrapFx(lua_State* L)
{
    CLuaArgs args(L, "dkLaunchTrapFx", kSuffix);
    if (!args.Check(3, -1, "nss"))
        return args.PushInt(0);
    const CActorSession* world = args.World();
    const CActorTrap* trap = world ? world->GetTrap(args.Id(1)) : nullptr;
    return LaunchOnObject(args, trap ? trap->GetRenderObject() : nullptr, args.Text(2, ""), args.Text(3, ""),
                          4);
}
// (dungeon, prop, fx sheet, bone, [x, y, z], [bone index]): an effect on the prop of that
// dungeon; its id or 0 (also for a call without its bone).
int dkLaunchPropFx(lua_State* L)
{
    CLuaArgs args(L, "dkLaunchPropFx", kSuffix);
    if (!args.Check(4, -1, "nnss"))
        return args.PushInt(0);
    const CActorDungeon* dungeon = args.DungeonAt(args.Dungeon(1));
    const CDungeonProps* prop = dungeon ? dungeon->GetProp(args.Id(2)) : nullptr;
    return LaunchOnObject(args, prop ? prop->GetStateObject() : nullptr, args.Text(3, ""), args.Text(4, ""),
                          5);
}
// (fx): fades the effect out over its own time, else 0.5 s; an id not live is ignored.
int dkStopFx(lua_State* L)
{
    CLuaArgs args(L, "dkStopFx", kSuffix);
    if (!args.Check(1, 1, "n"))
        return 0;
    if (Gfx::CFxManager* manager = FxManagerOf(args.World()))
        manager->RemoveFxById(args.Int(1), kStopFadeSeconds);
    return 0;
}
int dkHideFx(lua_State* L)
{
    CLuaArgs args(L, "dkHideFx", kSuffix);
    if (!args.Check(1, 1, "n"))
        return 0;
    if (Gfx::CFxManager* manager = FxManagerOf(args.World()))
        manager->HideFx(args.Int(1));
    return 0;
}
int dkShowFx(lua_State* L)
{
    CLuaArgs args(L, "dkShowFx", kSuffix);
    if (!args.Check(1, 1, "n"))
        return 0;
    if (Gfx::CFxManager* manager = FxManagerOf(args.World()))
        manager->ShowFx(args.Int(1));
    return 0;
}
// (fx): the effect leaves the object it hangs on and its owner's list.
int dkDetachFx(lua_State* L)
{
    CLuaArgs args(L, "dkDetachFx", kSuffix);
    if (!args.Check(1, 1, "n"))
        return 0;
    CActorSession* world = args.World();
    Gfx::CFxManager* manager = FxManagerOf(world);
    Gfx::CFx* fx = manager ? manager->GetFx(args.Int(1)) : nullptr;
    if (!fx)
        return 0;
    if (const uint16_t owner = manager->DetachFx(fx, true))
        if (CActorCharacter* character = world->GetCharacterById(owner))
            character->RemoveFxId(fx->m_iId);
    return 0;
}
// (fx, radius): the radius of the effect's link.
int dkSetFxRadius(lua_State* L)
{
    CLuaArgs args(L, "dkSetFxRadius", kSuffix);
    if (!args.Check(2, 2, "nn"))
        return 0;
    if (Gfx::CFxManager* manager = FxManagerOf(args.World()))
        manager->SetFxRadius(args.Int(1), static_cast<float>(args.Int(2)));
    return 0;
}
// (fx, dungeon): the effect takes the dungeon's colour at half its strength.
int dkSetFxColor(lua_State* L)
{
    CLuaArgs args(L, "dkSetFxColor", kSuffix);
    if (!args.Check(2, 2, "nn"))
        return 0;
    Gfx::CFxManager* manager = FxManagerOf(args.World());
    const CActorDungeon* dungeon = manager ? args.DungeonAt(args.Dungeon(2)) : nullptr;
    if (dungeon)
        manager->SetFxColor(args.Int(1), dungeon->GetColour().Scale(0.5f));
    return 0;
}
} // namespace Gnar::LuaBindings

// The script functions of combat: projectiles fired by units and traps at units and props, which
// carry a flight effect the script launched and hit in the lockstep step, and the units along a
// line in front of a unit or between two cells, for attacks that pierce or sweep.
#include <cstdio>

#include "Common/Math/FixedVector3.h"
#include "Common/Math/Vector3.h"
#include "Common/Utils/Array.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Actors/Dungeon/DungeonProps.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Actors/Trap/ActorTrap.h"
#include "Src/Database/Sheets/DataSheet_Prop.h"
#include "Src/Gfx/FxManager.h"
#include "Src/Gfx/World.h"
#include "Src/Lua/Bindings/LuaArgs.h"
#include "Src/Lua/Bindings/LuaBindings.h"
#include "Src/Lua/Bindings/LuaFxSheet.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Projectile/Projectile.h"

namespace Gnar::LuaBindings
{
namespace
{
constexpr int kLaunchArguments = 6;
constexpr float kDefaultAimHeight = 100.0f;
// The line in front of a unit starts this far ahead of it (world units).
constexpr float kTrajectoryLead = 50.0f;

// The arguments every launcher shares: the flight fx, the speed, the damage and the impact fx.
struct SLaunch
{
    int32_t m_iFx = 0;
    int32_t m_iSpeed = 0;
    int32_t m_iDamage = 0;
    const CDataSheet_FX* m_pImpact = nullptr;
};

// Null, after the message, for fewer than six arguments or a speed that is not above 0.
CActorSession* ReadLaunch(CLuaArgs& args, const char* name, SLaunch& launch)
{
    args.Check(kLaunchArguments, kLaunchArguments + 2, "nnnnns");
    CActorSession* world = args.World();
    if (args.Count() < kLaunchArguments || !world)
        return nullptr;
    launch.m_iFx = args.Int(1);
    launch.m_iSpeed = args.Int(4);
    launch.m_iDamage = args.Int(5);
    launch.m_pImpact = FindFxSheet(*world, args.Text(6, ""));
    if (launch.m_iSpeed > 0)
        return world;
    char text[96];
    std::snprintf(text, sizeof(text), "%s: the speed must be above 0", name);
    CLuaArgs::Message(text);
    return nullptr;
}

// The ids of the units in the list, as a new table.
int PushCharacters(const CLuaArgs& args, const Common::TArray<CActorCharacter*>& found)
{
    Common::TArray<int32_t> ids;
    for (const CActorCharacter* character : found)
        ids.Add(character->GetId());
    return args.PushIntTable(ids.Data(), ids.Count());
}

Common::FixedVector3 CellCentre(const CNavMap& grid, int32_t cell)
{
    return grid.CellToPosition(cell % grid.GetWidth(), cell / grid.GetWidth());
}
} // namespace

// (fx, source unit, target unit, speed, damage, impact fx, [critical], [aim height]).
int dkAddProjectile(lua_State* L)
{
    CLuaArgs args(L, "dkAddProjectile");
    SLaunch launch;
    CActorSession* world = ReadLaunch(args, "dkAddProjectile", launch);
    if (!world)
        return 0;
    const bool critical = args.Truth(7);
    const float aim = args.Count() >= 8 ? args.Float(8) : kDefaultAimHeight;
    world->AddCharacterProjectile(args.Id(2), launch.m_iFx, args.Id(3), launch.m_iSpeed, launch.m_iDamage,
                                  launch.m_pImpact, critical, aim, false);
    return 0;
}
// (fx, trap, target unit, speed, damage, impact fx, [aim height], [critical]): from the centre
// of the trap's cell; its hit tells the scripts.
int dkAddTrapProjectile(lua_State* L)
{
    CLuaArgs args(L, "dkAddTrapProjectile");
    SLaunch launch;
    CActorSession* world = ReadLaunch(args, "dkAddTrapProjectile", launch);
    const CActorTrap* trap = world ? world->GetTrap(args.Id(2)) : nullptr;
    const CNavMap* grid = trap ? world->GetDungeonGrid(trap->GetDungeon()) : nullptr;
    if (!grid || trap->GetCell() < 0 || trap->GetCell() >= grid->GetCellCount())
        return 0;
    const float aim = args.Count() >= 7 ? args.Float(7) : kDefaultAimHeight;
    const bool critical = args.Truth(8);
    world->AddTrapProjectile(args.Id(3), launch.m_iFx, launch.m_iSpeed, launch.m_iDamage, launch.m_pImpact,
                             critical, aim, CellCentre(*grid, trap->GetCell()));
    return 0;
}
// (fx, source unit, prop, speed, damage, impact fx, [unused], [critical]): at a prop of the
// unit's dungeon, aimed at the prop's height; a prop not there stops the flight fx instead.
int dkAddPropProjectile(lua_State* L)
{
    CLuaArgs args(L, "dkAddPropProjectile");
    SLaunch launch;
    CActorSession* world = ReadLaunch(args, "dkAddPropProjectile", launch);
    const CActorCharacter* source = world ? args.Character(2) : nullptr;
    if (!source)
        return 0;
    const CActorDungeon* dungeon = world->GetDungeon(source->GetCurrentDungeon());
    const CDungeonProps* prop = dungeon ? dungeon->GetProp(args.Id(3)) : nullptr;
    if (!prop)
    {
        Gfx::CWorld* graphics = world->GetHost().GetGraphicsWorld();
        if (Gfx::CFxManager* manager = graphics ? graphics->GetFxManager() : nullptr)
            manager->RemoveFxById(launch.m_iFx, CProjectile::kFadeSeconds);
        return 0;
    }
    // The prop sheet's second integer is its height.
    const float aim = prop->GetSheet() ? static_cast<float>(prop->GetSheet()->Integer2) : 0.0f;
    world->AddCharacterProjectile(args.Id(2), launch.m_iFx, args.Id(3), launch.m_iSpeed, launch.m_iDamage,
                                  launch.m_pImpact, args.Truth(8), aim, true);
    return 0;
}
// (unit, width, length, [enemies only]): the units within width / 2 of the line that starts
// 50 units in front of the unit and runs length further; enemies of its dungeon's team unless
// the fourth argument is false or nil, else only units of its dungeon.
int dkGetCharactersInTrajectory(lua_State* L)
{
    CLuaArgs args(L, "dkGetCharactersInTrajectory");
    args.Check(3, 4, "nnn");
    const CActorCharacter* character = args.Character(1);
    CActorSession* world = args.World();
    if (!character || !world)
        return 0;
    const bool enemies = !(args.Count() == 4 && !args.Truth(4));
    const Common::Vector3 facing = character->GetFacing();
    const Common::Vector3 start = character->GetPosition().ToVector3().Plus(facing.Scale(kTrajectoryLead));
    const Common::Vector3 end = start.Plus(facing.Scale(args.Float(3)));
    Common::TArray<CActorCharacter*> found;
    if (CNavMap* grid = world->GetDungeonGrid(character->GetCurrentDungeon()))
    {
        const int32_t parent = character->GetParentDungeon();
        grid->GetCharactersAlongSegment(Common::FixedVector3::FromVector3(start),
                                        Common::FixedVector3::FromVector3(end), args.Float(2),
                                        enemies ? -1 : parent, enemies ? parent : -1, found);
    }
    return PushCharacters(args, found);
}
// (dungeon, from cell, to cell, width, dungeon filter, excluded team's dungeon): the units within
// width / 2 of the line between the two cells' centres; -1 for no filter and no exclusion.
int dkGetCharactersInCellRange(lua_State* L)
{
    CLuaArgs args(L, "dkGetCharactersInCellRange");
    args.Check(6, 6, "nnnnnn");
    Common::TArray<CActorCharacter*> found;
    const CActorDungeon* dungeon = args.DungeonAt(args.Dungeon(1));
    CNavMap* grid = dungeon ? dungeon->GetGrid() : nullptr;
    const int32_t from = args.Int(2);
    const int32_t to = args.Int(3);
    if (!grid || !grid->GetCell(from) || !grid->GetCell(to))
        return PushCharacters(args, found);
    grid->GetCharactersAlongSegment(CellCentre(*grid, from), CellCentre(*grid, to), args.Float(4),
                                    args.Dungeon(5), args.Dungeon(6), found);
    return PushCharacters(args, found);
}
} // namespace Gnar::LuaBindings

// The script functions of dungeon props: made and destroyed, hit, switched between their
// states, shown, moved and animated, and the props around a cell. They act at once on every
// peer and queue no command.
#include "Src/Actors/Anim/PropAnim.h"
#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Actors/Dungeon/DungeonProps.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Gfx/Object.h"
#include "Src/Lua/Bindings/LuaArgs.h"
#include "Src/Lua/Bindings/LuaBindings.h"
#include "Src/Navigation/CellDistance.h"
#include "Src/Navigation/NavCell.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Navigation/ZonePath.h"
#include "lua.h"

namespace Gnar::LuaBindings
{
namespace
{
// A zone path may be this many world units long per zone it crosses.
constexpr int32_t kUnitsPerZone = 400;

// The prop of arguments dungeon (1) and prop id (2), or null; a dungeon past the array shows
// the array's message.
CDungeonProps* Prop(const CLuaArgs& args)
{
    // The dungeon must be argument 1 and the prop argument 2. Functions with another order, such
    // as dkCreateProp, cannot use this helper.
    const CActorDungeon* dungeon = args.DungeonAt(args.Dungeon(1));
    return dungeon ? dungeon->GetProp(args.Id(2)) : nullptr;
}

// Whether the prop has that state; a clear message and false otherwise.
bool HasState(const CDungeonProps& prop, int32_t state)
{
    // States are counted from 0: with 3 state objects, 0 to 2 pass, while 3 and -1 are refused.
    // Callers run this before they index the state objects with a script's number.
    if (state >= 0 && state < prop.GetStateObjects().Count())
        return true;
    CLuaArgs::Message("No such prop state: nothing changed");
    return false;
}

// The zone of a cell of the grid, 0 outside it.
int32_t ZoneOf(const CNavMap& grid, int32_t cell)
{
    // Valid cells run from 0 to width * height - 1. On a grid of 10 by 10, cell 99 is read and
    // cell 100 gives zone 0.
    const CNavCell* c =
        cell >= 0 && cell < grid.GetWidth() * grid.GetHeight() ? &grid.GetCells()[cell] : nullptr;
    return c ? c->m_iZone : 0;
}

// Whether the prop counts for a range search from the query cell.
bool IsInRange(const CDungeonProps& prop, const CNavMap& grid, int8_t dungeon, const CNavCell& query,
               int32_t range, bool laddersOnly)
{
    // Inactive and indestructible props are left out before any distance is measured.
    if (!prop.IsDestructible() || !prop.IsActive())
        return false;
    const bool ladder = prop.IsHeroLadder();
    if (laddersOnly && !ladder)
        return false;
    const CNavCell* at = grid.GetCell(prop.GetCell());
    // Distance is measured from the prop's own cell. Passing it is not enough, as the zone path
    // below must be short enough too.
    if (!at || GetCellDistance(*at, query) > float(range))
        return false;
    // A ladder's zone is that of its first interest cell, while other props use the cell they
    // stand on.
    const int32_t reference = ladder ? prop.GetInterestCell(0) : prop.GetCell();
    Common::TArray<CNavZone*> path;
    if (!FindZonePath(0, dungeon, query.m_iZone, ZoneOf(grid, reference), &path, true))
        return false;
    // The division drops the remainder: a range of 1000 allows 2 zones and 1200 allows 3. Below
    // 400 the limit is 0, and since the path must hold at least one zone, nothing is found,
    // however near the prop is.
    return path.Count() >= 1 && path.Count() <= range / kUnitsPerZone;
}

// The playing animation of the prop of arguments dungeon (1) and prop (2) takes the speed.
int SetAnimSpeed(lua_State* L, const char* name, float speed)
{
    CLuaArgs args(L, name);
    args.Check(2, 2, "nn");
    const CDungeonProps* prop = Prop(args);
    // A prop without an animation is ignored, so a script need not know which props have one.
    if (CPropAnim* anim = prop ? prop->GetAnimation() : nullptr)
        anim->SetPlaySpeed(speed);
    return 0;
}
} // namespace
// The name comes first and the dungeon second, unlike in the other functions here. Returns the new
// prop's id, or 0 when none was made.
int dkCreateProp(lua_State* L)
{
    CLuaArgs args(L, "dkCreateProp", "Bad arguments");
    args.Check(4, -1, "snn");
    CActorDungeon* dungeon = args.DungeonAt(args.Dungeon(2));
    const char* name = args.Text(1, "");
    // An empty name, which is also what Text falls back to here, makes no prop.
    CDungeonProps* prop = dungeon && *name ? dungeon->CreateProp(name, args.Int(3), args.Int(4)) : nullptr;
    if (!prop)
        return args.PushInt(0);
    // The fifth argument is read only when there are exactly five; otherwise the prop starts
    // active. It is read as a number because 0 counts as true in Lua, while here 0 means inactive.
    prop->SetActive(args.Count() == 5 ? args.Int(5) != 0 : true);
    return args.PushInt(prop->GetId());
}
int dkDestroyProp(lua_State* L)
{
    CLuaArgs args(L, "dkDestroyProp", "Bad arguments");
    args.Check(2, 2, "nn");
    if (CActorDungeon* dungeon = args.DungeonAt(args.Dungeon(1)))
        dungeon->DestroyProp(args.Id(2));
    return 0;
}
int dkHitProp(lua_State* L)
{
    CLuaArgs args(L, "dkHitProp", "Bad arguments");
    args.Check(4, 4, "nnnn");
    if (CDungeonProps* prop = Prop(args))
        prop->Hit(args.Int(3), args.Id(4));
    return 0;
}
int dkResetPropHP(lua_State* L)
{
    CLuaArgs args(L, "dkResetPropHP", "Bad arguments");
    args.Check(2, 2, "nn");
    if (CDungeonProps* prop = Prop(args))
        prop->ResetHealth();
    return 0;
}
int dkSetPropState(lua_State* L)
{
    CLuaArgs args(L, "dkSetPropState", "Bad arguments");
    args.Check(3, 3, "nnn");
    CDungeonProps* prop = Prop(args);
    // The state is checked first, so a number outside the list shows a message and leaves the prop
    // as it was.
    if (prop && HasState(*prop, args.Int(3)))
        prop->SetState(args.Int(3));
    return 0;
}
// Reports the visible state. A missing prop gives 0, which is also the number of the first state.
int dkGetPropState(lua_State* L)
{
    CLuaArgs args(L, "dkGetPropState", "Bad arguments");
    args.Check(2, 2, "nn");
    const CDungeonProps* prop = Prop(args);
    return args.PushInt(prop ? prop->GetVisibleState() : 0);
}
// The result is one past the highest state that dkSetPropState accepts: 3 means states 0, 1 and 2.
// A missing prop gives 0.
int dkGetPropStateCount(lua_State* L)
{
    CLuaArgs args(L, "dkGetPropStateCount", "Bad arguments");
    args.Check(2, 2, "nn");
    const CDungeonProps* prop = Prop(args);
    return args.PushInt(prop ? prop->GetStateObjects().Count() : 0);
}
// Works on the one state's object and does not go through SetState, so the objects of the other
// states keep their visibility and several can show at once.
int dkForcePropStateVisible(lua_State* L)
{
    CLuaArgs args(L, "dkForcePropStateVisible", "Bad arguments");
    args.Check(4, 4, "nnnb");
    const CDungeonProps* prop = Prop(args);
    // The script says visible and the link stores hidden, hence the negation.
    if (prop && HasState(*prop, args.Int(3)))
        prop->GetStateObjects()[args.Int(3)]->GetLink().SetHidden(!args.Truth(4));
    return 0;
}
int dkAttachPropStateToMain(lua_State* L)
{
    CLuaArgs args(L, "dkAttachPropStateToMain", "Bad arguments");
    args.Check(4, 4, "nnnb");
    CDungeonProps* prop = Prop(args);
    if (prop && HasState(*prop, args.Int(3)))
        prop->AttachStateToMain(args.Int(3), args.Truth(4));
    return 0;
}
int dkSetPropActive(lua_State* L)
{
    CLuaArgs args(L, "dkSetPropActive", "Bad arguments");
    args.Check(3, 3, "nnb");
    CActorSession* world = args.World();
    const int32_t index = args.Int(1);
    // The whole number is checked against the dungeon array before Prop looks the dungeon up, so a
    // bad index gets this message and goes no further. Dungeon 0 is accepted.
    if (!world || index < 0 || index >= world->GetDungeons().Count())
    {
        CLuaArgs::Message("Invalid dungeon id");
        return 0;
    }
    if (CDungeonProps* prop = Prop(args))
        prop->SetActive(args.Truth(3));
    return 0;
}
// False covers both an inactive prop and one that does not exist.
int dkIsPropActive(lua_State* L)
{
    CLuaArgs args(L, "dkIsPropActive", "Bad arguments");
    args.Check(2, 2, "nn");
    const CDungeonProps* prop = Prop(args);
    return args.PushBool(prop && prop->IsActive());
}
int dkSetPropZoneNavigable(lua_State* L)
{
    CLuaArgs args(L, "dkSetPropZoneNavigable");
    args.Check(3, 3, "nnb");
    if (CDungeonProps* prop = Prop(args))
        prop->SetZoneNavigable(args.Truth(3) ? 1 : 0);
    return 0;
}
int dkSetPropFxRadius(lua_State* L)
{
    CLuaArgs args(L, "dkSetPropFxRadius");
    args.Check(3, 3, "nnn");
    if (CDungeonProps* prop = Prop(args))
        prop->SetFxRadius(args.Float(3));
    return 0;
}
int dkSetPropTeamColor(lua_State* L)
{
    CLuaArgs args(L, "dkSetPropTeamColor", "Bad arguments");
    args.Check(3, 3, "nnn");
    CDungeonProps* prop = Prop(args);
    // The colour comes from the dungeon of argument 3, which need not be the one that holds the
    // prop. It is looked up only once the prop is found.
    const CActorDungeon* colour = prop ? args.DungeonAt(args.Dungeon(3)) : nullptr;
    if (colour)
        prop->SetPaintColour(colour->GetColour());
    return 0;
}
// Returns the ids of props that pass IsInRange, in the order of the dungeon's prop list and not by
// distance.
int dkGetPropsInRange(lua_State* L)
{
    CLuaArgs args(L, "dkGetPropsInRange", "Bad arguments");
    args.Check(4, 4, "nnnb");
    const int8_t index = args.Dungeon(1);
    const CActorDungeon* dungeon = args.DungeonAt(index);
    const CNavMap* grid = dungeon ? dungeon->GetGrid() : nullptr;
    const CNavCell* query = grid ? grid->GetCell(args.Int(2)) : nullptr;
    // A query cell implies a grid and a dungeon, so this one test covers all three pointers used
    // below. The script gets an empty table, not nil, and can loop over it without a test.
    if (!query)
        return args.PushEmptyTable();
    const int32_t range = args.Int(3);
    const bool laddersOnly = args.Truth(4);
    Common::TArray<int32_t> ids;
    for (const CDungeonProps* prop : dungeon->GetProps())
        if (prop && IsInRange(*prop, *grid, index, *query, range, laddersOnly))
            ids.Add(prop->GetId());
    return args.PushIntTable(ids.IsEmpty() ? nullptr : &ids[0], ids.Count());
}
int dkGetPropCell(lua_State* L)
{
    CLuaArgs args(L, "dkGetPropCell", "Bad arguments");
    args.Check(2, 2, "nn");
    const CDungeonProps* prop = Prop(args);
    return args.PushInt(prop ? prop->GetCell() : 0);
}
int dkSetPropCell(lua_State* L)
{
    CLuaArgs args(L, "dkSetPropCell", "Bad arguments");
    args.Check(3, 3, "nnn");
    // The prop's own dungeon is passed back in, so the call moves it within that dungeon.
    if (CDungeonProps* prop = Prop(args))
        prop->SetCell(prop->GetDungeon(), args.Int(3));
    return 0;
}
int dkPlayPropAnim(lua_State* L)
{
    CLuaArgs args(L, "dkPlayPropAnim");
    args.Check(6, 6, "nnsnbb");
    const CDungeonProps* prop = Prop(args);
    CPropAnim* anim = prop ? prop->GetAnimation() : nullptr;
    if (!anim)
        return 0;
    // Argument 6 sets the loop flag and argument 5 the held flag, in reverse of their order in the
    // call. They are separate flags and can be combined; with both false the value is 0.
    const int16_t flags =
        int16_t((args.Truth(6) ? CPropAnim::kPlayLoop : 0) | (args.Truth(5) ? CPropAnim::kPlayHeld : 0));
    anim->PlayByName(args.Text(3, ""), flags, args.Float(4), 0.0f);
    return 0;
}
int dkStopPropAnim(lua_State* L)
{
    CLuaArgs args(L, "dkStopPropAnim");
    args.Check(2, 2, "nn");
    const CDungeonProps* prop = Prop(args);
    if (CPropAnim* anim = prop ? prop->GetAnimation() : nullptr)
        anim->Stop();
    return 0;
}
int dkPausePropAnim(lua_State* L)
{
    // Pausing is a play speed of 0 on the current animation, whereas dkStopPropAnim calls Stop on
    // it.
    return SetAnimSpeed(L, "dkPausePropAnim", 0.0f);
}
int dkResumePropAnim(lua_State* L)
{
    // Sets the speed to 1 outright. The speed from before the pause is not remembered, so an
    // animation that ran at another speed resumes at 1.
    return SetAnimSpeed(L, "dkResumePropAnim", 1.0f);
}
// Returns two cells on each path, the interest point's cell and its effect cell, so a script can
// always assign both.
int dkGetPropInterestCell(lua_State* L)
{
    CLuaArgs args(L, "dkGetPropInterestCell");
    args.Check(2, -1, "nnn");
    const CDungeonProps* prop = Prop(args);
    // The entry is optional and defaults to the first link.
    const int32_t entry = args.Count() == 3 ? args.Int(3) : 0;
    // Entries count from 0: with 2 links, 0 and 1 are valid. A missing prop, a prop without links
    // or an entry out of range gives the pair 0, 0.
    if (!prop || entry < 0 || entry >= prop->GetInterestLinks().Count())
    {
        args.PushInt(0);
        return 1 + args.PushInt(0);
    }
    const InterestPointLink& link = prop->GetInterestLinks()[entry];
    args.PushInt(link.m_iCell);
    return 1 + args.PushInt(link.m_iEffectCell);
}
int dkMoveProp(lua_State* L)
{
    CLuaArgs args(L, "dkMoveProp");
    args.Check(4, -1, "nnnnb");
    if (CDungeonProps* prop = Prop(args))
        prop->MoveToCell(args.Int(3), args.Float(4), args.Count() == 5 && args.Truth(5));
    return 0;
}
int dkStopMoveProp(lua_State* L)
{
    CLuaArgs args(L, "dkStopMoveProp");
    args.Check(2, 2, "nn");
    if (CDungeonProps* prop = Prop(args))
        prop->StopMove();
    return 0;
}
int dkShowProp(lua_State* L)
{
    CLuaArgs args(L, "dkShowProp");
    args.Check(3, 3, "nnb");
    if (CDungeonProps* prop = Prop(args))
        prop->Show(args.Truth(3));
    return 0;
}
} // namespace Gnar::LuaBindings

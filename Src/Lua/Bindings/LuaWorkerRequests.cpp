// The workers' script functions on the build orders of their dungeon: take an order, ask for
// the cells to dig next, dig, let the order go, hold orders back, and go back on the list of
// available workers. They run in the lockstep step, in the same order on every peer.
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Lua/Bindings/LuaArgs.h"
#include "Src/Lua/Bindings/LuaBindings.h"
#include "Src/Request/Build/BuildOrderCalls.h"

namespace Gnar::LuaBindings
{
namespace
{
// Upper limit on the separate values dkDig hands back to its script; drops past the fifth are left
// out of the results.
constexpr int kMaxDigResults = 5;

// Answers one Lua table holding the whole list, so its length has no limit here, unlike the
// separate values of dkDig.
int PushIndexes(const CLuaArgs& args, const CBuildOrderCalls::IndexList& indexes)
{
    return args.PushIntTable(indexes.Data(), indexes.Count());
}
} // namespace

int dkIsValidRequest(lua_State* L)
{
    CLuaArgs args(L, "dkIsValidRequest");
    args.Check(2, 2, "nn");
    CActorSession* world = args.World();
    // Without a world the && stops before the order calls are built, and the script gets false.
    // The CBuildOrderCalls object lives only for this one expression, so nothing is kept in it
    // from one script call to the next.
    return args.PushBool(world && CBuildOrderCalls(*world).IsValidRequest(args.Id(1), args.Int(2)));
}

int dkRegisterWorker(lua_State* L)
{
    CLuaArgs args(L, "dkRegisterWorker");
    args.Check(2, 2, "nn");
    CActorSession* world = args.World();
    // False also covers the case without a world, so a script must not take the order as its own
    // until this answers true.
    return args.PushBool(world && CBuildOrderCalls(*world).RegisterWorker(args.Id(1), args.Int(2)));
}

int dkUnregisterWorker(lua_State* L)
{
    CLuaArgs args(L, "dkUnregisterWorker", "Bad arguments");
    args.Check(1, 1, "n");
    // Only the worker is named, not the order, in contrast to dkRegisterWorker.
    if (CActorSession* world = args.World())
        CBuildOrderCalls(*world).UnregisterWorker(args.Id(1));
    return 0;
}

int dkGetNextCellToDig(lua_State* L)
{
    CLuaArgs args(L, "dkGetNextCellToDig");
    args.Check(2, 2, "nn");
    CActorSession* world = args.World();
    // The script gets a table in this case too, so it can loop over the result without testing for
    // nil.
    if (!world)
        return args.PushEmptyTable();
    return PushIndexes(args, CBuildOrderCalls(*world).GetNextCellToDig(args.Id(1), args.Int(2)));
}

int dkDig(lua_State* L)
{
    CLuaArgs args(L, "dkDig");
    args.Check(2, 2, "nn");
    CActorSession* world = args.World();
    if (!world)
        return 0;
    // The dig is done in full here; the limit below shortens only what the script is told about
    // it.
    const CBuildOrderCalls::IndexList drops = CBuildOrderCalls(*world).Dig(args.Id(1), args.Int(2));
    int pushed = 0;
    // With 7 drops the loop pushes indexes 0 to 4 and ends with pushed at 5; with 2 drops it ends
    // at 2, and with none the script receives no value.
    for (; pushed < drops.Count() && pushed < kMaxDigResults; ++pushed)
        args.PushInt(drops[pushed]);
    // Lua takes this many values from the top of the stack as the results, so it must match the
    // number of pushes exactly.
    return pushed;
}

int dkGetRequestStartCell(lua_State* L)
{
    CLuaArgs args(L, "dkGetRequestStartCell");
    args.Check(2, 2, "nn");
    CActorSession* world = args.World();
    // 0 stands in for the cell when there is no world.
    return args.PushInt(world ? CBuildOrderCalls(*world).GetRequestStartCell(args.Id(1), args.Int(2)) : 0);
}

int dkGetRequestEndCell(lua_State* L)
{
    CLuaArgs args(L, "dkGetRequestEndCell");
    args.Check(2, 2, "nn");
    CActorSession* world = args.World();
    return args.PushInt(world ? CBuildOrderCalls(*world).GetRequestEndCell(args.Id(1), args.Int(2)) : 0);
}

int dkSetRequestTempUnavailable(lua_State* L)
{
    CLuaArgs args(L, "dkSetRequestTempUnavailable");
    args.Check(3, 3, "nnb");
    CActorSession* world = args.World();
    // The first argument is a dungeon index, never a character id.
    if (world && args.PlayerDungeonAt(args.Dungeon(1)))
        CBuildOrderCalls(*world).SetRequestTempUnavailable(args.Dungeon(1), args.Int(2), args.Truth(3));
    return 0;
}

int dkSetAllTempUnavailable(lua_State* L)
{
    CLuaArgs args(L, "dkSetAllTempUnavailable");
    args.Check(2, 2, "nb");
    if (CActorSession* world = args.World())
        CBuildOrderCalls(*world).SetAllTempUnavailable(args.Dungeon(1), args.Truth(2));
    return 0;
}

int dkSetRequestWaitBomb(lua_State* L)
{
    CLuaArgs args(L, "dkSetRequestWaitBomb");
    args.Check(2, 2, "nn");
    CActorSession* world = args.World();
    // An index without a player dungeon leaves the orders untouched.
    if (world && args.PlayerDungeonAt(args.Dungeon(1)))
        CBuildOrderCalls(*world).SetRequestWaitBomb(args.Dungeon(1), args.Int(2));
    return 0;
}

int dkAddAvailableWorker(lua_State* L)
{
    CLuaArgs args(L, "dkAddAvailableWorker", "Bad arguments");
    args.Check(1, 1, "n");
    CActorSession* world = args.World();
    const CActorCharacter* worker = args.Character(1);
    if (!world || !worker)
        return 0;
    // The dungeon comes from the character itself, so a script can't list a worker under another
    // one; a character whose dungeon is no player dungeon is not listed.
    if (CActorPlayerDungeon* dungeon = args.PlayerDungeonAt(worker->GetDungeon()))
        dungeon->AddAvailableWorker(worker);
    return 0;
}
} // namespace Gnar::LuaBindings

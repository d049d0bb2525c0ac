// The script functions of items carried through transport orders, and loot. They run in the
// lockstep step and act alike on every peer: an order is found by its id in a player dungeon
// (or in its worker's parent dungeon); a missing order changes nothing and a query answers its
// default.
#include <cstdio>

#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Character/ActorWeapon.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/RandomDrop.h"
#include "Src/Lua/Bindings/LuaArgs.h"
#include "Src/Lua/Bindings/LuaBindings.h"
#include "Src/Lua/Bindings/LuaForwardParams.h"
#include "Src/Lua/LuaCoroutine.h"
#include "Src/Lua/LuaManager.h"
#include "Src/Request/Transport/TransportRequest.h"
#include "Src/WorldMap/WorldMap.h"

namespace Gnar::LuaBindings
{
namespace
{
constexpr const char* kBad = "Bad arguments";
// Jewels and contracts are carried as artifacts.
constexpr int32_t kJewels = 2;
constexpr int32_t kContract = 4;
constexpr int32_t kArtifact = 3;

// The order of the id at index in the player dungeon at dungeonIndex, or null.
CTransportRequest* RequestIn(const CLuaArgs& args, int dungeonIndex, int idIndex)
{
    CActorPlayerDungeon* dungeon = args.PlayerDungeonAt(args.Dungeon(dungeonIndex));
    return dungeon ? dungeon->GetTransportRequest(args.Int(idIndex)) : nullptr;
}

// The order of the id at index in the worker's parent dungeon, or null.
CTransportRequest* WorkerRequest(const CLuaArgs& args, const CActorCharacter& worker, int idIndex)
{
    CActorPlayerDungeon* dungeon = args.PlayerDungeonAt(worker.GetParentDungeon());
    return dungeon ? dungeon->GetTransportRequest(args.Int(idIndex)) : nullptr;
}

// The values of a loot roll as separate results.
int PushPack(lua_State* L, CLuaParamsInts& pack)
{
    if (pack.GetNumParams() == 0)
        return 0;
    pack.Push(L);
    return pack.GetNumParams();
}

// The player dungeon an order may be made in, after the messages of the others.
CActorPlayerDungeon* RequestDungeon(const CLuaArgs& args, uint8_t index)
{
    const CActorSession* world = args.World();
    if (!world)
        return nullptr;
    if (index == 0)
    {
        CLuaArgs::Message("You can't create a transport request in the central zone");
        return nullptr;
    }
    if (index > world->GetPlayerCount())
    {
        CLuaArgs::Message("Transport request can only be created in a player dungeon");
        return nullptr;
    }
    return args.PlayerDungeonAt(static_cast<int8_t>(index));
}
} // namespace

// (function, dungeon, item cell, angle, item kind, arguments...): a new order on the cell whose
// coroutine runs the function with (order id, arguments from the fifth, dungeon); answers the
// dungeon and the order id, nothing when no order was made or its script failed at once.
int dkCreateTransportRequest(lua_State* L)
{
    CLuaArgs args(L, "dkCreateTransportRequest", kBad);
    args.Check(4, -1, "snnn");
    if (args.Count() < 4)
        return args.PushNothing();
    const uint8_t index = args.DungeonByte(2);
    CActorPlayerDungeon* dungeon = RequestDungeon(args, index);
    CLuaManager* host = args.Host();
    if (!dungeon || !host)
        return args.PushNothing();
    auto* request = new CTransportRequest(args.World());
    const int32_t id = dungeon->TakeNextRequestId();
    request->SetId(id);
    dungeon->AddTransportRequest(request);
    request->Create(static_cast<int8_t>(index), args.Int(3), args.Int(4));
    const int32_t kind = args.Int(5);
    request->SetItemKind(kind == kJewels || kind == kContract ? kArtifact : kind);
    // The name as the coroutine keeps it, in a buffer of its own: the start copies it in.
    char name[CLuaCoroutine::kNameSize];
    std::snprintf(name, sizeof(name), "%s", args.Text(1, ""));
    CLuaForwardParams params(L, 5, args.Count());
    params.AddBefore(id);
    params.AddAfter(index);
    if (!host->StartCoroutine(name, &params, request->GetCoroutine()))
    {
        CLuaArgs::Message("dkCreateTransportRequest Crash!");
        return args.PushNothing();
    }
    args.PushInt(index);
    return 1 + args.PushInt(id);
}

int dkDestroyTransportRequest(lua_State* L)
{
    CLuaArgs args(L, "dkDestroyTransportRequest", "Bad Arguments.");
    args.Check(2, 2, "nn");
    if (CActorPlayerDungeon* dungeon = args.PlayerDungeonAt(args.Dungeon(1)))
        dungeon->DestroyTransportRequest(args.Int(2));
    return args.PushNothing();
}

// (worker, order): the worker takes an order that has none; whether it did.
int dkRegisterItemWorker(lua_State* L)
{
    CLuaArgs args(L, "dkRegisterItemWorker");
    args.Check(2, 2, "nn");
    const CActorCharacter* worker = args.Character(1);
    CTransportRequest* request = worker ? WorkerRequest(args, *worker, 2) : nullptr;
    if (!request || request->GetWorker() != 0)
        return args.PushBool(false);
    request->SetWorker(worker->GetId());
    return args.PushBool(true);
}

// (worker): the worker gives up every order of its parent dungeon it carries out.
int dkUnregisterItemWorker(lua_State* L)
{
    CLuaArgs args(L, "dkUnregisterItemWorker", kBad);
    args.Check(1, 1, "n");
    CActorCharacter* worker = args.Character(1);
    CActorPlayerDungeon* dungeon = worker ? args.PlayerDungeonAt(worker->GetParentDungeon()) : nullptr;
    if (!dungeon)
        return args.PushNothing();
    // By id: an order's script may change the list while it hears of the worker leaving.
    Common::TArray<int32_t> ids;
    for (const CTransportRequest* request : dungeon->GetTransportRequests())
        if (request->GetWorker() == worker->GetId())
            ids.Add(request->GetId());
    for (const int32_t id : ids)
        if (CTransportRequest* request = dungeon->GetTransportRequest(id))
            request->UnregisterWorker(worker);
    return args.PushNothing();
}

int dkGetItemWorker(lua_State* L)
{
    CLuaArgs args(L, "dkGetItemWorker");
    args.Check(2, 2, "nn");
    const CTransportRequest* request = RequestIn(args, 1, 2);
    return args.PushInt(request ? request->GetWorker() : 0);
}

// (worker, order, action): the order's script hears the action; the worker waits until it
// answers. Nothing, and no wait, for an id of no unit or no order.
int dkWaitRequestResume(lua_State* L)
{
    CLuaArgs args(L, "dkWaitRequestResume", kBad);
    args.Check(3, 3, "nnn");
    const CActorCharacter* worker = args.Character(1);
    if (!worker)
        return args.PushNothing();
    CTransportRequest* request = WorkerRequest(args, *worker, 2);
    if (!request)
    {
        CLuaArgs::Message("dkWaitRequestResume pRequest is Null! why?");
        return args.PushNothing();
    }
    if (CLuaCoroutine* caller = args.Caller())
        caller->SetWaitCount(caller->GetWaitCount() + 1);
    request->ResumeRequest(args.Int(3));
    return args.Suspend();
}

// dkGetPickUpCell and dkGetDropOffCell.
int dkGetPickUpCell(lua_State* L)
{
    CLuaArgs::Message("No longer Used!");
    (void)L;
    return 0;
}

// (worker, order): 1 when the worker took the item, else 0.
int dkPickUpItem(lua_State* L)
{
    CLuaArgs args(L, "dkPickUpItem", kBad);
    args.Check(2, 2, "nn");
    const CActorCharacter* worker = args.Character(1);
    CTransportRequest* request = worker ? WorkerRequest(args, *worker, 2) : nullptr;
    return args.PushFlag(request && request->PickUpItem(*worker));
}

// (worker, order, delivered): true (or a number other than 0) delivers the item at the order's
// drop-off cell and answers 1; false puts it down where the worker stands and answers 0.
int dkDropOffItem(lua_State* L)
{
    CLuaArgs args(L, "dkDropOffItem", kBad);
    args.Check(3, 3, "nnb");
    CActorCharacter* worker = args.Character(1);
    CTransportRequest* request = worker ? WorkerRequest(args, *worker, 2) : nullptr;
    if (!request)
        return args.PushFlag(false);
    const bool delivered = args.IsNumber(3) ? args.Number(3) != 0.0 : args.Truth(3);
    return args.PushFlag(request->DropOff(worker, delivered));
}

// (order, dungeon, cell): the order id comes first; the order is found in that dungeon.
int dkSetDropOffCell(lua_State* L)
{
    CLuaArgs args(L, "dkSetDropOffCell", kBad);
    args.Check(3, 3, "nnn");
    if (CTransportRequest* request = RequestIn(args, 2, 1))
        request->SetDropOffCell(args.Int(3), args.Dungeon(2));
    return args.PushNothing();
}

int dkGetTransportState(lua_State* L)
{
    CLuaArgs args(L, "dkGetTransportState", kBad);
    args.Check(2, 2, "nn");
    const CTransportRequest* request = RequestIn(args, 1, 2);
    return args.PushInt(request ? request->GetState() : TransportNone);
}

int dkSetTransportState(lua_State* L)
{
    CLuaArgs args(L, "dkSetTransportState", kBad);
    args.Check(3, 3, "nnn");
    if (CTransportRequest* request = RequestIn(args, 1, 2))
        request->SetState(args.Int(3));
    return args.PushNothing();
}

// (dungeon, order, seconds): the life in whole seconds.
int dkSetTransportLifeTime(lua_State* L)
{
    CLuaArgs args(L, "dkSetTransportLifeTime", kBad);
    args.Check(3, 3, "nnn");
    if (CTransportRequest* request = RequestIn(args, 1, 2))
        request->SetLife(static_cast<float>(args.Int(3)));
    return args.PushNothing();
}

int dkGetTransporterId(lua_State* L)
{
    CLuaArgs args(L, "dkGetTransporterId", kBad);
    args.Check(2, 2, "nn");
    const CTransportRequest* request = RequestIn(args, 1, 2);
    return args.PushInt(request ? request->GetWorker() : 0);
}

int dkSetRequestAvailability(lua_State* L)
{
    CLuaArgs args(L, "dkSetRequestAvailability", kBad);
    args.Check(3, 3, "nnb");
    if (CTransportRequest* request = RequestIn(args, 1, 2))
        request->SetAvailable(args.Truth(3));
    return args.PushNothing();
}

// (dungeon, order, character, value): the character holds the order's item; always 0.
int dkEquipTransportItem(lua_State* L)
{
    CLuaArgs args(L, "dkEquipTransportItem", kBad);
    args.Check(4, 4, "nnnn");
    const CActorCharacter* character = args.Character(3);
    if (CActorWeapon* hand = character ? character->GetHand(0) : nullptr)
        hand->EquipTransportObject(args.Dungeon(1), args.Int(2));
    return args.PushInt(0);
}

// (character): the loot of the dead unit, its values as separate results; none for an id that
// is no unit.
int dkCharacterDeathDrop(lua_State* L)
{
    CLuaArgs args(L, "dkCharacterDeathDrop");
    args.Check(1, 1, "n");
    CActorSession* world = args.World();
    const CActorCharacter* character = args.Character(1);
    if (!world || !character)
        return args.PushNothing();
    CLuaParamsInts pack = DropItem(world->GetDropTable(), *character, world->GetRandom());
    return PushPack(L, pack);
}

// (character, world-map point): the raid loot of the point's raid type and difficulty (-1 each
// past the last point), as separate results; none for an id that is no unit.
int dkRaidDrop(lua_State* L)
{
    CLuaArgs args(L, "dkRaidDrop", "Bad Arguments.");
    args.Check(2, 2, "nn");
    CActorSession* world = args.World();
    const CActorCharacter* character = args.Character(1);
    if (!world || !character)
        return args.PushNothing();
    const CWorldMap* map = world->GetWorldMap();
    const uint32_t point = static_cast<uint32_t>(args.Int(2));
    const bool listed = map && point < static_cast<uint32_t>(map->GetPointCount());
    const WorldMapPoint found = listed ? map->GetPoint(point) : WorldMapPoint{};
    CLuaParamsInts pack = RaidDrop(world->GetDropTable(), *world, character->GetParentDungeon(),
                                   listed ? found.raidType : -1, listed ? found.raidDifficulty : -1);
    return PushPack(L, pack);
}
} // namespace Gnar::LuaBindings

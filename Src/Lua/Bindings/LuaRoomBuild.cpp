// The room script functions on the road of a room order: build orders turned into rooms, the
// build timer, the craft queue the rooms work through and the repair of damaged rooms. They run
// in the lockstep step and act alike on every peer; they queue no command of their own.
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Dungeon/ActorCrafter.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Dungeon/Craft.h"
#include "Src/Actors/Room/ActorRoom.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Lua/Bindings/LuaArgs.h"
#include "Src/Lua/Bindings/LuaBindings.h"
#include "Src/Request/Build/BuildOrderCalls.h"
#include "Src/Request/Build/BuildOrderDungeon.h"
#include "Src/Request/Repair/RepairRequest.h"

namespace Gnar::LuaBindings
{
namespace
{
// The repair time of a room the game does not know.
constexpr float kUnknownRepairTime = 6.5f;

// The player dungeon of argument 1, or null (after the lookup's message).
CActorPlayerDungeon* PlayerDungeon(const CLuaArgs& args)
{
    return args.PlayerDungeonAt(args.Dungeon(1));
}

// The craft queue of the player dungeon of argument 1, or null.
CActorCrafter* Crafter(const CLuaArgs& args)
{
    // This lookup is made for its check and its message; the result itself is dropped. The queue
    // is then reached through the build order interface found under the same dungeon number, and
    // either step failing gives null.
    if (!PlayerDungeon(args))
        return nullptr;
    IBuildOrderDungeon* orders = FindBuildOrderDungeon(args.World(), args.Dungeon(1));
    return orders ? orders->GetOrderCrafter() : nullptr;
}

// The room of arguments 1 (dungeon) and 2 (room id), or null.
CActorRoom* Room(const CLuaArgs& args, const CActorDungeon* dungeon)
{
    // A null dungeon passes straight through, so callers can hand over a lookup's result untested.
    return dungeon ? dungeon->GetRoom(args.Id(2)) : nullptr;
}

// The player dungeon a character belongs to, or null.
CActorPlayerDungeon* OwningDungeon(const CLuaArgs& args, const CActorCharacter* character)
{
    CActorSession* world = args.World();
    if (!world || !character)
        return nullptr;
    // Player dungeons are numbered from 1 to the player count. With two players, 1 and 2 pass
    // while 0 and 3 give null. The range is tested here, so a unit of another dungeon ends quietly
    // instead of reaching the world's lookup with a number outside it.
    const int8_t dungeon = character->GetDungeon();
    return dungeon >= 1 && dungeon <= world->GetPlayerCount() ? world->GetPlayerDungeon(dungeon) : nullptr;
}
} // namespace

int dkGetUpdateBuildTime(lua_State* L)
{
    CLuaArgs args(L, "dkGetUpdateBuildTime", "Bad arguments");
    args.Check(2, 2, "nn");
    CActorSession* world = args.World();
    // The helper object below is built on a reference to the world, so the world has to be known
    // first. A script gets 0 as the time when there is no world or no such player dungeon.
    if (!world || !PlayerDungeon(args))
        return args.PushNumber(0.0);
    return args.PushNumber(CBuildOrderCalls(*world).UpdateBuildTime(args.Dungeon(1), args.Int(2)));
}

// Binds a unit to a repair request of the dungeon it belongs to. The request number is looked up
// in that dungeon alone, so a unit cannot take on another player's repair. True means that this
// call made the unit the request's worker.
int dkRegisterRepairWorker(lua_State* L)
{
    CLuaArgs args(L, "dkRegisterRepairWorker", "Bad arguments");
    args.Check(2, 2, "nn");
    CActorCharacter* worker = args.Character(1);
    CActorPlayerDungeon* dungeon = OwningDungeon(args, worker);
    CRepairRequest* request = dungeon ? dungeon->GetRepairRequest(args.Int(2)) : nullptr;
    if (!request)
        return args.PushBool(false);
    // The mark goes on before the worker test, so the room counts as under repair even when the
    // request already has its worker and the call answers false.
    if (CActorRoom* room = request->GetRoom())
        room->SetUnderRepair(true);
    // Worker id 0 stands for a free request. The first unit to register keeps it, and a second
    // call for the same unit also answers false.
    if (request->GetWorker() != 0)
        return args.PushBool(false);
    // The worker needs no null test here: without a unit there is no owning dungeon, and without a
    // dungeon no request.
    request->SetWorker(worker->GetId());
    return args.PushBool(true);
}

// Releases all the requests the unit holds and returns the id of the last one released, or -1 when
// it held none. With requests 4 and 9 in that list order the script gets 9.
int dkUnregisterRepairWorker(lua_State* L)
{
    CLuaArgs args(L, "dkUnregisterRepairWorker", "Bad arguments");
    args.Check(1, 1, "n");
    CActorCharacter* worker = args.Character(1);
    CActorPlayerDungeon* dungeon = OwningDungeon(args, worker);
    int32_t last = -1;
    if (!dungeon)
        return args.PushInt(last);
    // A copy: a release may hand the order on and change the list's owner's state.
    const Common::TArray<CRepairRequest*> requests = dungeon->GetRepairRequests();
    // The copied list holds pointers, so it keeps the iteration steady but not the requests
    // themselves; each must still exist when its turn comes.
    for (CRepairRequest* request : requests)
    {
        if (!request || request->GetWorker() != worker->GetId())
            continue;
        // The mark is cleared before the release. Done afterwards, it would wipe out a mark set
        // while the order was being handed on.
        if (CActorRoom* room = request->GetRoom())
            room->SetUnderRepair(false);
        request->UnregisterWorker();
        last = request->GetId();
    }
    return args.PushInt(last);
}

// Turns a request number into its room id. A missing dungeon, a missing request and a negative
// room id all come out as -1, while room id 0 is passed on as it is.
int dkGetRoomFromRepairRequest(lua_State* L)
{
    CLuaArgs args(L, "dkGetRoomFromRepairRequest", "Bad arguments");
    args.Check(2, 2, "nn");
    CActorPlayerDungeon* dungeon = PlayerDungeon(args);
    const CRepairRequest* request = dungeon ? dungeon->GetRepairRequest(args.Int(2)) : nullptr;
    if (!request || request->GetRoomId() < 0)
        return args.PushInt(-1);
    return args.PushInt(request->GetRoomId());
}

// Argument 1 is the unit whose own dungeon holds the request, not a dungeon number. A request
// without a worker is left as it is, and the script gets no result in either case.
int dkSetRepaired(lua_State* L)
{
    CLuaArgs args(L, "dkSetRepaired");
    args.Check(2, 2, "nn");
    CActorPlayerDungeon* dungeon = OwningDungeon(args, args.Character(1));
    CRepairRequest* request = dungeon ? dungeon->GetRepairRequest(args.Int(2)) : nullptr;
    if (!request || request->GetWorker() == 0)
        return 0;
    // The request is finished before the room is activated, so whatever the activation runs
    // already finds it finished.
    request->SetFinished(true);
    if (CActorRoom* room = request->GetRoom())
        room->Activate();
    return 0;
}

// Starts the room's gauge for a repair and returns the duration. The dungeon comes from the
// general lookup, so this is not limited to player dungeons. An unknown room starts no gauge, but
// the script still gets a usable time of 6.5.
int dkBeginRoomRepair(lua_State* L)
{
    CLuaArgs args(L, "dkBeginRoomRepair");
    args.Check(2, 2, "nn");
    CActorRoom* room = Room(args, args.DungeonAt(args.Dungeon(1)));
    if (!room)
        return args.PushNumber(kUnknownRepairTime);
    // Read once and used twice, so that the gauge and the script work from the same duration.
    const float seconds = room->GetRepairTime();
    room->StartGauge(1.0f, seconds);
    return args.PushNumber(seconds);
}

int dkBuildRoom(lua_State* L)
{
    CLuaArgs args(L, "dkBuildRoom");
    args.Check(2, 2, "nn");
    CActorSession* world = args.World();
    if (!world || !PlayerDungeon(args))
        return args.PushInt(0);
    // The result of the build call goes to the script unchanged; 0 is also the answer when the
    // world or the player dungeon is missing.
    return args.PushInt(CBuildOrderCalls(*world).BuildRoom(args.Dungeon(1), args.Int(2)));
}

// Queues a craft for a room. Arguments 3 and 4 are required, 5 to 7 may be left out. The room type
// is read from the room itself, so the script cannot name a type that does not fit the room id.
int dkAddCraft(lua_State* L)
{
    CLuaArgs args(L, "dkAddCraft", "Bad arguments");
    args.Check(4, 7, "nnnnnnn");
    CActorCrafter* crafter = Crafter(args);
    // Room id 0 is refused before any lookup. The world is used here without a test because this
    // branch is reached with a crafter in hand, which is found through the world.
    const CActorRoom* room =
        crafter && args.Id(2) != 0 ? Room(args, args.World()->GetDungeon(args.Dungeon(1))) : nullptr;
    if (!crafter || !room)
        return args.PushBool(false);
    return args.PushBool(crafter->AddCraft(room->GetRoomType(), room->GetId(), args.Int(3), args.Int(4),
                                           args.Int(5), args.Int(6), args.Int(7)));
}

// Hands the script five numbers in all cases: the kind, the recipe id and three extras. Scripts
// can therefore unpack a fixed count and test the first value.
int dkGetNextCraft(lua_State* L)
{
    CLuaArgs args(L, "dkGetNextCraft", "Bad arguments");
    args.Check(2, 2, "nn");
    CActorCrafter* crafter = Crafter(args);
    const CActorRoom* room = crafter ? Room(args, args.World()->GetDungeon(args.Dungeon(1))) : nullptr;
    const CCraft* order = crafter && room ? crafter->GetNextCraft(room->GetId()) : nullptr;
    if (!order)
    {
        // A kind of -1 tells the script that there is no order, whether the queue, the room or a
        // waiting craft is missing.
        const int32_t none[] = {-1, 0, 0, 0, 0};
        for (const int32_t value : none)
            args.PushInt(value);
        return 5;
    }
    // Lua receives the values in the order they are pushed, so this order has to match the one of
    // the empty answer above.
    args.PushInt(order->m_iKind);
    args.PushInt(order->m_iRecipeId);
    for (const int32_t extra : {order->m_iExtraA, order->m_iExtraB, order->m_iExtraC})
        args.PushInt(extra);
    return 5;
}

// Argument 2 goes to the queue as a plain number, without a room lookup. Nothing is returned,
// unlike dkReleaseCraft, which pushes 0.
int dkClearCraft(lua_State* L)
{
    CLuaArgs args(L, "dkClearCraft", "BadArguments");
    args.Check(2, 2, "nn");
    if (CActorCrafter* crafter = Crafter(args))
        crafter->RemoveCraft(args.Int(2));
    return 0;
}

int dkReleaseCraft(lua_State* L)
{
    CLuaArgs args(L, "dkReleaseCraft", "BadArguments");
    args.Check(2, 2, "nn");
    if (CActorCrafter* crafter = Crafter(args))
        crafter->ReleaseCraft(args.Int(2));
    return args.PushInt(0);
}

// The 0 returned is fixed and says nothing about whether a queue was found.
int dkSendCraftTimer(lua_State* L)
{
    CLuaArgs args(L, "dkSendCraftTimer", "BadArguments");
    args.Check(4, 4, "nnnb");
    if (CActorCrafter* crafter = Crafter(args))
        crafter->SendCraftTimer(args.Int(2), args.Int(3), args.Truth(4));
    return args.PushInt(0);
}

// The text comes first here, so the dungeon is argument 2. It is checked against the world's
// dungeons rather than the player dungeons, which dkBuildRoom asks for.
int dkAddRoomBuildRequest(lua_State* L)
{
    CLuaArgs args(L, "dkAddRoomBuildRequest", "BadArguments");
    args.Check(5, 5, "snnnb");
    CActorSession* world = args.World();
    if (!world || !args.DungeonAt(args.Dungeon(2)))
        return args.PushInt(0);
    return args.PushInt(CBuildOrderCalls(*world).AddRoomBuildRequest(
        args.Text(1, ""), args.Dungeon(2), args.Int(3), args.Int(4), args.Truth(5)));
}
} // namespace Gnar::LuaBindings

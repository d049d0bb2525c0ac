// The script functions of game information: players and their names, the dungeon shown, replay
// and campaign state, game time, difficulty, new teams, a shuffle drawn from the world's shared
// generator, and the scripts' own notices: a coroutine subscribes to a number, and a delivery
// hands the subscribers up to five integers and wakes those that wait in a yield.
#include <algorithm>

#include "Common/Assert.h"
#include "Common/Random.h"
#include "Common/Utils/SlotList.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Lua/Bindings/LuaArgs.h"
#include "Src/Lua/Bindings/LuaBindingContext.h"
#include "Src/Lua/Bindings/LuaBindings.h"
#include "Src/Lua/LuaCoroutine.h"
#include "Src/Lua/LuaManager.h"
#include "Src/Net/NetManager.h"
#include "Src/Net/PlayerSetup.h"

namespace Gnar::LuaBindings
{
namespace
{
constexpr const char* kInfoSuffix = "Bad arguments";
// The shuffle keeps this many values; every further one still draws its word.
constexpr int kPermutationSlots = 32;
constexpr int kMaxStackValues = 8000;
constexpr int kPlayerSlots = 4;

// The calling coroutine, or null after the message (the main state has none).
CLuaCoroutine* NoticeCaller(const CLuaArgs& args)
{
    CLuaCoroutine* caller = args.Caller();
    if (!caller)
        CLuaArgs::Message("NULL pointer");
    return caller;
}
} // namespace

int dkGetCellPos2D(lua_State*)
{
    Common::ShowAssert("function is no longer implemented... needs to be reworked.");
    return 0;
}
int dkGetNbPlayer(lua_State* L)
{
    CLuaArgs args(L, "dkGetNbPlayer");
    const CActorSession* world = args.World();
    return args.PushInt(world ? world->GetPlayerCount() : 0);
}
int dkGetDisplayedDungeonId(lua_State* L)
{
    CLuaArgs args(L, "dkGetDisplayedDungeonId");
    const CActorSession* world = args.World();
    return args.PushInt(world ? world->GetDisplayedDungeon() : 0);
}
int dkIsReplay(lua_State* L)
{
    CLuaArgs args(L, "dkIsReplay");
    const CActorSession* world = args.World();
    return args.PushBool(world && world->GetHost().IsReplayPlaying());
}
// (player 1 to 4): the name of the member in that player's slot; "" without one.
int dkGetPlayerName(lua_State* L)
{
    CLuaArgs args(L, "dkGetPlayerName");
    if (!args.Check(1, 1, "n"))
        return args.PushText("");
    const int32_t player = args.Int(1);
    if (player < 1 || player > kPlayerSlots)
    {
        CLuaArgs::Message("dkGetPlayerName: the player number is not 1 to 4");
        return args.PushText("");
    }
    CActorSession* world = args.World();
    const CLuaBindingContext* context = args.Context();
    const CNetManager* driver = context ? context->GetDriver() : nullptr;
    if (!world || !driver)
        return args.PushText("");
    const PlayerSetup& setup = world->GetHost().GetPlayerSetup(player - 1);
    return args.PushText(driver->GetPlayerName(setup.m_iMemberId).c_str());
}
// (v1 .. vn): the values in an order drawn from the shared generator, one word for each value
// from the second on, alike on every peer; at most 32 values come back.
int dkGetRandomPermutation(lua_State* L)
{
    CLuaArgs args(L, "dkGetRandomPermutation");
    const int count = args.Count();
    if (count + 5 <= kMaxStackValues)
        lua_checkstack(L, count + 5);
    CActorSession* world = args.World();
    Common::TSlotList<int32_t> order(kPermutationSlots);
    for (int i = 1; i <= count; ++i)
    {
        const int32_t value = args.Int(i);
        int position = 0;
        if (i > 1 && world)
            position = static_cast<int>(world->GetRandom().Rand32() % static_cast<uint32_t>(i));
        // A full list refuses the value ("Cannot add more elements"); its word was drawn.
        order.Insert(value, std::min(position, order.Count()));
    }
    for (int i = 0; i < order.Count(); ++i)
        lua_pushnumber(L, static_cast<lua_Number>(order.GetAt(i)));
    return order.Count();
}
// (notice): the calling coroutine hears deliveries of that notice.
int dkRegisterNotice(lua_State* L)
{
    CLuaArgs args(L, "dkRegisterNotice");
    if (!args.Check(1, 1, "n"))
        return 0;
    CActorSession* world = args.World();
    const CLuaCoroutine* caller = NoticeCaller(args);
    if (world && caller)
        world->RegisterNotice(args.Int(1), caller->GetId());
    return 0;
}
int dkUnregisterNotice(lua_State* L)
{
    CLuaArgs args(L, "dkUnregisterNotice");
    if (!args.Check(1, 1, "n"))
        return 0;
    CActorSession* world = args.World();
    const CLuaCoroutine* caller = NoticeCaller(args);
    if (world && caller)
        world->UnregisterNotice(args.Int(1), caller->GetId());
    return 0;
}
// (notice, up to five integers): every subscriber gets the integers and one wait less. One that
// waits in a yield with no wait left resumes now, before the deliverer goes on; one that runs
// (the deliverer, or a coroutine that resumed it) keeps them and resumes at its next update.
int dkDeliverNotice(lua_State* L)
{
    CLuaArgs args(L, "dkDeliverNotice");
    // Past the message only a notice that is no number stops it.
    if (!args.Check(1, CLuaCoroutine::kMaxValues + 1, "nnnnnn") && !args.IsNumber(1))
        return 0;
    CActorSession* world = args.World();
    CLuaManager* host = args.Host();
    if (!world || !host)
        return 0;
    int32_t values[CLuaCoroutine::kMaxValues] = {};
    const int32_t count = std::min(args.Count() - 1, CLuaCoroutine::kMaxValues);
    for (int32_t i = 0; i < count; ++i)
        values[i] = args.Int(i + 2);
    Common::TArray<int32_t> subscribers;
    world->GetNoticeSubscribers(args.Int(1), subscribers);
    for (const int32_t id : subscribers)
    {
        if (id >= host->GetCoroutines().Count())
            Common::ShowAssert("TArray Index out of range");
        // Looked up again for each: a subscriber resumed before may have ended another.
        CLuaCoroutine* subscriber = host->GetCoroutineById(id);
        if (!subscriber)
            continue;
        subscriber->SetPendingReturns(count, values);
        subscriber->SetWaitCount(subscriber->GetWaitCount() - 1);
        if (subscriber->GetWaitCount() > 0)
            continue;
        if (CLuaArgs::IsWaitingInYield(subscriber))
            subscriber->Resume();
        else
            subscriber->SetResumeFlag(true);
    }
    return 0;
}
// ([time-out]): the calling coroutine waits for a delivery, or for the time-out to run out.
int dkWaitForNotice(lua_State* L)
{
    CLuaArgs args(L, "dkWaitForNotice");
    CLuaCoroutine* caller = NoticeCaller(args);
    if (!caller)
        return 0;
    caller->SetWaitCount(caller->GetWaitCount() + 1);
    if (args.Count() == 1)
        caller->SetWaitTimer(args.Float(1));
    return args.Suspend();
}
int dkGetElapsedTime(lua_State* L)
{
    CLuaArgs args(L, "dkGetElapsedTime", kInfoSuffix);
    args.Check(0, 0, "");
    const CActorSession* world = args.World();
    return args.PushNumber(world ? world->GetGameTime() : 0.0f);
}
int dkCreateTeam(lua_State* L)
{
    CLuaArgs args(L, "dkCreateTeam", kInfoSuffix);
    args.Check(0, 0, "");
    CActorSession* world = args.World();
    return args.PushInt(world ? world->CreateTeam() : 0);
}
int dkIsCampaign(lua_State* L)
{
    CLuaArgs args(L, "dkIsCampaign", kInfoSuffix);
    args.Check(0, 0, "");
    const CActorSession* world = args.World();
    return args.PushBool(world && world->IsCampaign());
}
int dkGetBADiff(lua_State* L)
{
    CLuaArgs args(L, "dkGetBADiff", kInfoSuffix);
    args.Check(0, 0, "");
    const CActorSession* world = args.World();
    return args.PushInt(world ? world->GetDifficulty() : 0);
}
int dkGetGADiff(lua_State* L)
{
    CLuaArgs args(L, "dkGetGADiff", kInfoSuffix);
    args.Check(0, 0, "");
    const CActorSession* world = args.World();
    return args.PushInt(world ? world->GetDifficultyRank() : 0);
}
} // namespace Gnar::LuaBindings

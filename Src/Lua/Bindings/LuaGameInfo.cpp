// The script functions of game information: players, the dungeon shown, replay and campaign
// state, game time, difficulty, new teams and a shuffle drawn from the world's shared generator.
// The player names and the scripts' notices say once that they are not built yet and answer
// their default.
#include <algorithm>

#include "Common/Assert.h"
#include "Common/Random.h"
#include "Common/Utils/SlotList.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Lua/Bindings/LuaArgs.h"
#include "Src/Lua/Bindings/LuaBindingStub.h"
#include "Src/Lua/Bindings/LuaBindings.h"

namespace Gnar::LuaBindings
{
namespace
{
constexpr const char* kInfoSuffix = "Bad arguments";
// The shuffle keeps this many values; every further one still draws its word.
constexpr int kPermutationSlots = 32;
constexpr int kMaxStackValues = 8000;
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
int dkGetPlayerName(lua_State* L)
{
    return LuaStub(L, "dkGetPlayerName", "\"\"");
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
int dkRegisterNotice(lua_State* L)
{
    return LuaStub(L, "dkRegisterNotice", "");
}
int dkUnregisterNotice(lua_State* L)
{
    return LuaStub(L, "dkUnregisterNotice", "");
}
int dkDeliverNotice(lua_State* L)
{
    return LuaStub(L, "dkDeliverNotice", "");
}
int dkWaitForNotice(lua_State* L)
{
    return LuaStub(L, "dkWaitForNotice", "yield");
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

// The script functions that shape a scenario's flow, alike on every peer: child script threads,
// the cut scenes a player dungeon queues, the full cut scene played in a zone of its own, and
// the dialogs that hold a script until they end. Only the dialog's text and voice are shown on
// the addressed player's machine alone.
#include <cmath>
#include <string>

#include "Common/Assert.h"
#include "Common/Logger.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Dungeon/DungeonScenario.h"
#include "Src/Actors/Gui/ActorGui.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Lua/Bindings/LuaArgs.h"
#include "Src/Lua/Bindings/LuaBindings.h"
#include "Src/Lua/LuaCoroutine.h"
#include "Src/Lua/LuaManager.h"
#include "ZorGui/TextFormat.h"

namespace Gnar::LuaBindings
{
namespace
{
constexpr int kMaxThreadArguments = CLuaCoroutine::kMaxValues;
// A voice's length gives the dialog its time, with half a second to read the end.
constexpr float kVoiceReadingSeconds = 0.5f;
constexpr float kNoDuration = 0.0001f;

// Suspends the calling script thread. The main state cannot be suspended: it hears why, and the
// function returns.
int SuspendOrReturn(const CLuaArgs& args, const char* name)
{
    lua_State* L = args.State();
    const bool mainState = lua_pushthread(L) == 1;
    lua_pop(L, 1);
    if (!mainState)
        return args.Suspend();
    CLuaArgs::Message((std::string(name) + ": not called from a script thread, no wait").c_str());
    return 0;
}

// The id the cut-scene queue keeps for a caller: -1 for none (0 is a coroutine's real id).
int32_t QueueId(const CLuaCoroutine* caller)
{
    return caller ? caller->GetId() : CDungeonScenario::kNone;
}

// The scenario of a player dungeon the dialog functions address: the dungeon's own, or the first
// player's for every player (the dialog is registered alike on all of them).
CDungeonScenario* DialogScenario(const CLuaArgs& args, int8_t dungeon)
{
    const CActorPlayerDungeon* owner = args.PlayerDungeonAt(dungeon == -1 ? int8_t(1) : dungeon);
    return owner ? owner->GetScenario() : nullptr;
}

bool IsAddressed(const CActorSession& world, int8_t dungeon)
{
    return dungeon == -1 || dungeon == world.GetLocalDungeonIndex();
}
} // namespace

// (global function name, up to five arguments): a child of the calling coroutine started at
// once; its id, -1 when it failed, 0 for a wrong count of arguments.
int dkStartNewThread(lua_State* L)
{
    CLuaArgs args(L, "dkStartNewThread", kBadArguments);
    if (!args.CountIn(1, 1 + kMaxThreadArguments))
    {
        CLuaArgs::Message("dkStartNewThread: Bad arguments, max 5 arguments.");
        return args.PushInt(0);
    }
    if (!args.Check(1, 1 + kMaxThreadArguments, "s"))
        return args.PushInt(-1);
    CLuaCoroutine* caller = args.Caller();
    if (!caller)
    {
        CLuaArgs::Message("Invalid MotherCoroutine!");
        return args.PushInt(-1);
    }
    const std::string name = args.Text(1, "");
    return args.PushInt(caller->StartNewThread(name.c_str(), L));
}
// (child id): the calling coroutine's child stops; other ids change nothing.
int dkStopThread(lua_State* L)
{
    CLuaArgs args(L, "dkStopThread", kBadArguments);
    if (!args.Check(1, 1, "n"))
        return 0;
    if (CLuaCoroutine* caller = args.Caller())
        caller->StopThread(args.Int(1));
    return 0;
}
// (coroutine id): whether the script host's table holds a coroutine there.
int dkIsThreadAlive(lua_State* L)
{
    CLuaArgs args(L, "dkIsThreadAlive", kBadArguments);
    if (!args.Check(1, 1, "n"))
        return args.PushBool(false);
    const int32_t id = args.Int(1);
    const CLuaManager* host = args.Host();
    if (!host || id < 0)
        return args.PushBool(false);
    if (id >= host->GetCoroutines().Count())
    {
        CLuaArgs::Message("TArray Index out of range");
        return args.PushBool(false);
    }
    return args.PushBool(host->GetCoroutineById(id) != nullptr);
}
// (player dungeon, camera flag only as the second of exactly two): queued in the dungeon; it
// starts at once when none runs, else the caller waits for its turn.
int dkStartCutScene(lua_State* L)
{
    CLuaArgs args(L, "dkStartCutScene", kBadArguments);
    if (!args.Check(1, -1, "n"))
        return 0;
    const bool camera = args.Count() == 2 ? args.Truth(2) : true;
    CActorPlayerDungeon* dungeon = args.PlayerDungeonAt(args.Dungeon(1));
    if (!dungeon)
        return 0;
    CLuaCoroutine* caller = args.Caller();
    // A click's script ends, unless it is the one that runs now (it would be deleted under it).
    CDungeonScenario* scenario = dungeon->GetScenario();
    const CLuaCoroutine* click = scenario ? scenario->GetQuestCoroutine() : nullptr;
    if (click && !click->IsResuming())
        scenario->StopQuestScript();
    if (dungeon->StartCutScene(QueueId(caller), camera) || !caller)
        return 0;
    caller->SetWaitCount(caller->GetWaitCount() + 1);
    return SuspendOrReturn(args, "dkStartCutScene");
}
// (player dungeon): ends the caller's running cut scene; the next one queued starts.
int dkStopCutScene(lua_State* L)
{
    CLuaArgs args(L, "dkStopCutScene", kBadArguments);
    if (!args.Check(1, 1, "n"))
        return 0;
    if (CActorPlayerDungeon* dungeon = args.PlayerDungeonAt(args.Dungeon(1)))
        dungeon->StopCutScene(QueueId(args.Caller()));
    return 0;
}
// (zone name, zone function): the full cut scene starts at the world's next step; the screen
// fades in and the caller goes on at its next update.
int dkStartMegaCutScene(lua_State* L)
{
    CLuaArgs args(L, "dkStartMegaCutScene", kBadArguments);
    args.Check(2, 2, "ss");
    LogMessage(LOG_POS, "Preparing Mega CutScene");
    CActorSession* world = args.World();
    if (!world)
        return 0;
    world->RequestMegaCutScene(args.Text(1), args.Text(2));
    if (CActorGui* gui = world->GetHost().GetGuiActor())
        gui->SetFadeState(CActorGui::FadeToBlack);
    if (CLuaCoroutine* caller = args.Caller())
        caller->SetResumeFlag(true);
    return SuspendOrReturn(args, "dkStartMegaCutScene");
}
int dkStopMegaCutScene(lua_State* L)
{
    CLuaArgs args(L, "dkStopMegaCutScene", kBadArguments);
    if (CActorSession* world = args.World())
        world->StopMegaCutScene();
    return 0;
}
// (dungeon or -1, text key, seconds, talker, character, format text): the dialog is registered
// alike on every peer and holds the caller while it runs; its time comes from the arguments and
// the voice's file alone. The addressed player's machine shows the text and plays the voice.
int dkPlayDialog(lua_State* L)
{
    CLuaArgs args(L, "dkPlayDialog", kBadArguments);
    args.Check(2, -1, "nsnsns");
    CActorSession* world = args.World();
    if (!world)
        return 0;
    const int8_t dungeon = args.Dungeon(1);
    CDungeonScenario* scenario = DialogScenario(args, dungeon);
    if (!scenario)
        return 0;
    const char* key = args.Text(2, "");
    const char* format = args.IsPresent(6) ? args.Text(6, "") : nullptr;
    const CActorCharacter* talker = args.IsPresent(5) ? args.Character(5) : nullptr;
    ISessionHost& host = world->GetHost();
    float seconds = args.Float(3);
    if (!format && std::fabs(seconds) < kNoDuration)
    {
        const uint32_t lengthMs = host.GetVoiceLengthMs(key);
        seconds = lengthMs > 0 ? static_cast<float>(lengthMs) / 1000.0f + kVoiceReadingSeconds : 0.0f;
    }
    const bool addressed = IsAddressed(*world, dungeon);
    const int32_t voice = addressed && !format ? host.PlayDialogVoice(key, talker) : CDungeonScenario::kNone;
    const ZorGui::TextFormat::Argument value{format ? format : ""};
    CLuaCoroutine* caller = args.Caller();
    const bool waits = scenario->PlaySharedDialog(key, format ? &value : nullptr, format ? 1 : 0, seconds,
                                                  voice, caller, args.Text(4, ""), addressed);
    return waits ? SuspendOrReturn(args, "dkPlayDialog") : 0;
}
// (dungeon or -1): the dialog ends as its timer would, on every peer; a coroutine waiting on it
// goes on.
int dkHideDialog(lua_State* L)
{
    CLuaArgs args(L, "dkHideDialog", kBadArguments);
    if (!args.Check(1, 1, "n"))
        return 0;
    CActorSession* world = args.World();
    const int8_t dungeon = args.Dungeon(1);
    if (!world || (dungeon != -1 && !args.PlayerDungeonAt(dungeon)))
        return 0;
    const int8_t first = dungeon == -1 ? int8_t(1) : dungeon;
    const int8_t last = dungeon == -1 ? static_cast<int8_t>(world->GetPlayerCount()) : dungeon;
    for (int8_t player = first; player <= last; ++player)
    {
        const CActorPlayerDungeon* owner = world->GetPlayerDungeon(player);
        CDungeonScenario* scenario = owner ? owner->GetScenario() : nullptr;
        if (scenario && scenario->IsDialogActive())
            scenario->EndDialog();
        else if (scenario)
            scenario->HideDialog();
    }
    return 0;
}
} // namespace Gnar::LuaBindings

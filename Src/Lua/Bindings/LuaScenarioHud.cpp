// The script functions of the scenario HUD: the play screen's gameplay state, its side-bar
// buttons, in-game and big events, and info icons act only on the addressed player's screen and
// never reach the rules. Recorded game events and the quit request happen on every machine.
#include "Common/Logger.h"
#include "Src/Actors/Dungeon/DungeonAchievements.h"
#include "Src/Actors/Game/ActorGame.h"
#include "Src/Actors/Gui/ColourARGB.h"
#include "Src/Actors/Gui/ScenarioHud.h"
#include "Src/Actors/Gui/States/StateGuiPlay.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Game/GameNotice.h"
#include "Src/Lua/Bindings/LuaArgs.h"
#include "Src/Lua/Bindings/LuaBindingContext.h"
#include "Src/Lua/Bindings/LuaBindings.h"
#include "Src/Lua/Bindings/LuaScenarioScreen.h"

namespace Gnar::LuaBindings
{
namespace
{
// The event colours by ETextColor: black, white, red, green, blue, orange.
constexpr SColourARGB kTextColours[] = {
    {255, 0, 0, 0},   {255, 255, 255, 255}, {255, 255, 0, 0},
    {255, 0, 255, 0}, {255, 0, 0, 255},     {255, 218, 129, 24},
};
constexpr int32_t kTextColourCount = static_cast<int32_t>(sizeof(kTextColours) / sizeof(kTextColours[0]));

NoticeParams MakeNotice(int32_t value, int32_t id)
{
    NoticeParams params;
    params.m_iValue = value;
    params.m_iId = static_cast<int16_t>(id);
    return params;
}

bool IsGameplayState(int32_t state)
{
    return state >= CStateGuiPlay::kBasic && state <= CStateGuiPlay::kLastBaseState;
}

bool IsButton(int32_t button)
{
    return button >= 0 && button < CStateGuiPlay::kButtonCount;
}

// A value past its range: its message, nothing shown.
bool InRange(bool inside, const char* message)
{
    if (!inside)
        CLuaArgs::Message(message);
    return inside;
}

// The play screen of the addressed machine while it is current, else null.
CStateGuiPlay* AddressedPlayScreen(const CLuaArgs& args, bool everyPlayer)
{
    return IsAddressedHere(args, args.Dungeon(1), everyPlayer) ? CurrentPlayScreen(args) : nullptr;
}

// Adds an info icon through the add function of the addressed play screen: its id, -1 off it.
template <typename Add> int AddInfoIcon(const CLuaArgs& args, Add add)
{
    CStateGuiPlay* play = AddressedPlayScreen(args, true);
    return args.PushInt(play ? add(play->GetInfoIconManager()) : -1);
}
} // namespace

// (local dungeon, gameplay state 0 to 10, value): notice 3 on the local player's machine; the
// play screen follows it.
int dkGoToGameplayState(lua_State* L)
{
    CLuaArgs args(L, "dkGoToGameplayState", kBadArguments);
    if (!args.Check(2, 3, "nnn"))
        return 0;
    const int32_t state = args.Int(2);
    if (!InRange(IsGameplayState(state), "dkGoToGameplayState: the gameplay state is not 0 to 10") ||
        !IsAddressedHere(args, args.Dungeon(1), false))
        return 0;
    const int32_t value = static_cast<int16_t>(args.Int(3));
    args.World()->GetHost().DeliverNotice(NoticeGotoGameplayState, MakeNotice(state, value));
    return 0;
}
// (local dungeon): the gameplay state and the raid's flags byte; 0, 0 elsewhere.
int dkGetGameplayState(lua_State* L)
{
    CLuaArgs args(L, "dkGetGameplayState", kBadArguments);
    args.Check(1, 1, "n");
    const CStateGuiPlay* play = AddressedPlayScreen(args, false);
    const int32_t state = play ? play->GetGameplayState() : 0;
    args.PushInt(state);
    return 1 + args.PushInt(play && state == CStateGuiPlay::kRaid ? play->GetSubStateFlags(state) : 0);
}
// (dungeon or -1, button 0 to 5, flag): notice 6.
int dkSetGuiMenuEnable(lua_State* L)
{
    CLuaArgs args(L, "dkSetGuiMenuEnable", kBadArguments);
    if (!args.Check(3, 3, "nnb"))
        return 0;
    const int32_t button = args.Int(2);
    if (!InRange(IsButton(button), "dkSetGuiMenuEnable: the button is not 0 to 5") ||
        !IsAddressedHere(args, args.Dungeon(1), true))
        return 0;
    args.World()->GetHost().DeliverNotice(NoticeMenuButtonEnable, MakeNotice(button, args.Truth(3) ? 1 : 0));
    return 0;
}
// (dungeon or -1, button 0 to 5, flag): the button blinks, or none does.
int dkSetBlinkingMenu(lua_State* L)
{
    CLuaArgs args(L, "dkSetBlinkingMenu", kBadArguments);
    if (!args.Check(3, 3, "nnb"))
        return 0;
    const int32_t button = args.Int(2);
    if (!InRange(IsButton(button), "dkSetBlinkingMenu: the button is not 0 to 5"))
        return 0;
    if (CStateGuiPlay* play = AddressedPlayScreen(args, true))
        play->SetBlinkingButton(args.Truth(3) ? button : -1);
    return 0;
}
// (dungeon or -1, gameplay state)
int dkLockWhenState(lua_State* L)
{
    CLuaArgs args(L, "dkLockWhenState", kBadArguments);
    if (!args.Check(2, 2, "nn"))
        return 0;
    if (CStateGuiPlay* play = AddressedPlayScreen(args, true))
        play->SetLockWhenState(args.Int(2));
    return 0;
}
// (local dungeon, text key, colour 0 to 5, value, user data): a label of 10 s.
int dkAddEvent(lua_State* L)
{
    CLuaArgs args(L, "dkAddEvent", kBadArguments);
    if (!args.Check(5, 5, "nsnnn"))
        return 0;
    const int32_t colour = args.Int(3);
    if (!InRange(colour >= 0 && colour < kTextColourCount, "dkAddEvent: the colour is not 0 to 5") ||
        !IsAddressedHere(args, args.Dungeon(1), false))
        return 0;
    // The user data is the script's number, carried as it is.
    void* userData = reinterpret_cast<void*>(static_cast<intptr_t>(args.Int(5)));
    args.World()->GetHost().AddEventLabel(args.Text(2, ""), kTextColours[colour], args.Int(4), userData,
                                          true);
    return 0;
}
// (dungeon or -1, text key, force): a big event of 3 s; without force only into an empty queue.
int dkAddBigEvent(lua_State* L)
{
    CLuaArgs args(L, "dkAddBigEvent", kBadArguments);
    if (!args.Check(3, 3, "nsb"))
        return 0;
    CScenarioHud* hud = IsAddressedHere(args, args.Dungeon(1), true) ? LocalScenarioHud(args) : nullptr;
    if (hud)
        hud->AddBigEvent(args.Text(2, ""), args.Truth(3), false);
    return 0;
}
// (dungeon, achievement class, event type, amount, key, second key): on every machine.
int dkRecordEvent(lua_State* L)
{
    CLuaArgs args(L, "dkRecordEvent", kBadArguments);
    if (!args.Check(6, 6, "nnnnnn"))
        return 0;
    if (CActorSession* world = args.World())
        RecordGameEvent(*world, args.Int(2), args.Int(3), args.Dungeon(1), args.Int(4),
                        static_cast<uint32_t>(args.Int(5)), args.Int(6));
    return 0;
}
// The game actor's quit request, on every machine.
int dkQuitGame(lua_State* L)
{
    CLuaArgs args(L, "dkQuitGame", kBadArguments);
    LogMessage(LOG_POS, "dkQuitGame called");
    const CLuaBindingContext* context = args.Context();
    if (CActorGame* game = context ? context->GetGameActor() : nullptr)
        game->RequestQuit();
    return 0;
}
// (dungeon or -1, dungeon of the cell, cell, icon name)
int dkAddInfoIconOnCell(lua_State* L)
{
    CLuaArgs args(L, "dkAddInfoIconOnCell", kBadArguments);
    if (!args.Check(4, 4, "nnns"))
        return args.PushInt(-1);
    return AddInfoIcon(args, [&](CInfoIconManager& icons)
                       { return icons.AddScriptIconOnCell(args.Dungeon(2), args.Int(3), args.Text(4, "")); });
}
// (dungeon or -1, character, icon name)
int dkAddInfoIconOnCharacter(lua_State* L)
{
    CLuaArgs args(L, "dkAddInfoIconOnCharacter", kBadArguments);
    if (!args.Check(3, 3, "nns"))
        return args.PushInt(-1);
    return AddInfoIcon(args, [&](CInfoIconManager& icons)
                       { return icons.AddScriptIconOnCharacter(args.Id(2), args.Text(3, "")); });
}
// (dungeon or -1, dungeon of the prop, prop, icon name)
int dkAddInfoIconOnProp(lua_State* L)
{
    CLuaArgs args(L, "dkAddInfoIconOnProp", kBadArguments);
    if (!args.Check(4, 4, "nnns"))
        return args.PushInt(-1);
    return AddInfoIcon(args, [&](CInfoIconManager& icons)
                       { return icons.AddScriptIconOnProp(args.Dungeon(2), args.Id(3), args.Text(4, "")); });
}
// (dungeon or -1, icon id): an unknown id changes nothing.
int dkRemoveInfoIcon(lua_State* L)
{
    CLuaArgs args(L, "dkRemoveInfoIcon", kBadArguments);
    if (!args.Check(2, 2, "nn"))
        return 0;
    if (CStateGuiPlay* play = AddressedPlayScreen(args, true))
        play->GetInfoIconManager().RemoveScriptIcon(args.Int(2));
    return 0;
}
} // namespace Gnar::LuaBindings

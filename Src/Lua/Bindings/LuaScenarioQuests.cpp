// The script functions of quests and objectives. Quests are the addressed player's own: only the
// machine of that player (every machine for -1) changes the quest list of its local dungeon, and
// nothing of it reaches the rules. The banner of a new quest shows on every machine.
#include <cstring>
#include <string>

#include "Common/Logger.h"

#include "Src/Actors/Dungeon/DungeonScenario.h"
#include "Src/Actors/Dungeon/Quest.h"
#include "Src/Actors/Dungeon/QuestObjective.h"
#include "Src/Actors/Gui/ScenarioHud.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Database/Sheets/DataSheet_Config.h"
#include "Src/Database/Sheets/DataSheet_TeamColor.h"
#include "Src/Lua/Bindings/LuaArgs.h"
#include "Src/Lua/Bindings/LuaBindingContext.h"
#include "Src/Lua/Bindings/LuaBindings.h"
#include "Src/Lua/Bindings/LuaScenarioScreen.h"
#include "Src/Net/NetManager.h"
#include "Src/Net/PlayerSetup.h"

namespace Gnar::LuaBindings
{
namespace
{
constexpr const char* kNewQuest = "voiceactedmess:newquest.description";
constexpr const char* kNewObjective = "voiceactedmess:newobjective.description";
constexpr int kPlayerSlots = 4;

// A text argument for a field of size characters with its end: one past it is cut there, and
// the cut is logged.
const char* FieldText(const CLuaArgs& args, int index, int32_t size, const char* function)
{
    const char* text = args.Text(index, "");
    if (std::strlen(text) >= static_cast<size_t>(size))
        LogMessage(LOG_POS, "%s: argument %d is longer than %d characters, cut", function, index, size - 1);
    return text;
}

// The quests of this machine when the call addresses it (every machine for -1), else null.
CDungeonScenario* AddressedQuests(const CLuaArgs& args)
{
    return IsAddressedHere(args, args.Dungeon(1), true) ? LocalScenario(args) : nullptr;
}

// Entry index + 1 of the configuration's player colours; white outside the list.
void PlayerColour(const CActorSession& world, int32_t index, uint8_t colour[3])
{
    colour[0] = colour[1] = colour[2] = 255;
    const CDataSheet_Config* config = world.GetConfig();
    const int32_t entry = index + 1;
    if (!config || entry < 0 || entry >= config->TeamColors.Count())
        return;
    const CDataSheet_TeamColor* record = config->TeamColors.GetAt(entry);
    if (!record)
        return;
    const uint32_t word = record->GetColor();
    colour[0] = static_cast<uint8_t>(word >> 16);
    colour[1] = static_cast<uint8_t>(word >> 8);
    colour[2] = static_cast<uint8_t>(word);
}
} // namespace

// (dungeon or -1, type, name key, click function only as the fourth of exactly four): the new
// quest's id here, -1 elsewhere or for a second main quest; the banner everywhere.
int dkStartQuest(lua_State* L)
{
    CLuaArgs args(L, "dkStartQuest", kBadArguments);
    args.Check(3, 4, "nnss");
    int32_t id = CDungeonScenario::kNone;
    if (CDungeonScenario* quests = AddressedQuests(args))
        id = quests->StartQuest(
            args.Int(2), FieldText(args, 3, CQuest::kTitleLength, "dkStartQuest"),
            args.Count() == 4 ? FieldText(args, 4, CQuest::kFunctionLength, "dkStartQuest") : "");
    if (CScenarioHud* hud = LocalScenarioHud(args))
        hud->AddBigEvent(kNewQuest, true, id == 1);
    return args.PushInt(id);
}
// (dungeon or -1, quest id)
int dkStopQuest(lua_State* L)
{
    CLuaArgs args(L, "dkStopQuest", kBadArguments);
    if (!args.Check(2, 2, "nn"))
        return 0;
    if (CDungeonScenario* quests = AddressedQuests(args))
        quests->StopQuest(args.Int(2));
    return 0;
}
// (dungeon or -1, quest id, player 1 to the player count): a line with the player's name in the
// player's colour; its id.
int dkAddPlayerToQuest(lua_State* L)
{
    CLuaArgs args(L, "dkAddPlayerToQuest", kBadArguments);
    if (!args.Check(3, 3, "nnn"))
        return args.PushInt(CDungeonScenario::kNone);
    CDungeonScenario* quests = AddressedQuests(args);
    if (!quests)
        return args.PushInt(CDungeonScenario::kNone);
    CActorSession& world = *args.World();
    const int32_t player = args.Int(3);
    if (player < 1 || player > world.GetPlayerCount() || player > kPlayerSlots)
    {
        CLuaArgs::Message("dkAddPlayerToQuest: the player number is not one of the game's players");
        return args.PushInt(CDungeonScenario::kNone);
    }
    const PlayerSetup& setup = world.GetHost().GetPlayerSetup(player - 1);
    const CLuaBindingContext* context = args.Context();
    const CNetManager* driver = context ? context->GetDriver() : nullptr;
    const std::string name = driver ? driver->GetPlayerName(setup.m_iMemberId) : std::string();
    uint8_t colour[3];
    PlayerColour(world, setup.m_uTeamColour, colour);
    return args.PushInt(quests->AddPlayerToQuest(args.Int(2), name.c_str(), colour));
}
// (dungeon or -1, quest id, text, description, click function only as the fifth of exactly
// five): its id; the objective's banner only into an empty queue.
int dkAddQuestObjective(lua_State* L)
{
    CLuaArgs args(L, "dkAddQuestObjective", kBadArguments);
    if (!args.Check(3, 5, "nnsss"))
        return args.PushInt(CDungeonScenario::kNone);
    CDungeonScenario* quests = AddressedQuests(args);
    if (!quests)
        return args.PushInt(CDungeonScenario::kNone);
    const char* function = "dkAddQuestObjective";
    const int32_t id = quests->AddQuestObjective(
        args.Int(2), FieldText(args, 3, CQuestObjective::kTextLength, function),
        FieldText(args, 4, CQuestObjective::kTextLength, function),
        args.Count() == 5 ? FieldText(args, 5, CQuest::kFunctionLength, function) : "");
    if (CScenarioHud* hud = LocalScenarioHud(args))
        hud->AddBigEvent(kNewObjective, false, false);
    return args.PushInt(id);
}
// (dungeon or -1, quest id, line id, text)
int dkUpdateQuestObjective(lua_State* L)
{
    CLuaArgs args(L, "dkUpdateQuestObjective", kBadArguments);
    if (!args.Check(4, 4, "nnns"))
        return 0;
    if (CDungeonScenario* quests = AddressedQuests(args))
        quests->UpdateQuestObjective(
            args.Int(2), args.Int(3),
            FieldText(args, 4, CQuestObjective::kTextLength, "dkUpdateQuestObjective"));
    return 0;
}
// (dungeon or -1, quest id, line id, counter text)
int dkSetObjectiveCounter(lua_State* L)
{
    CLuaArgs args(L, "dkSetObjectiveCounter", kBadArguments);
    if (!args.Check(4, 4, "nnns"))
        return 0;
    if (CDungeonScenario* quests = AddressedQuests(args))
        quests->SetObjectiveCounter(
            args.Int(2), args.Int(3),
            FieldText(args, 4, CQuestObjective::kCounterLength, "dkSetObjectiveCounter"));
    return 0;
}
// (dungeon or -1, quest id, line id)
int dkRemoveQuestObjective(lua_State* L)
{
    CLuaArgs args(L, "dkRemoveQuestObjective", kBadArguments);
    if (!args.Check(3, 3, "nnn"))
        return 0;
    if (CDungeonScenario* quests = AddressedQuests(args))
        quests->RemoveQuestObjective(args.Int(2), args.Int(3));
    return 0;
}
} // namespace Gnar::LuaBindings

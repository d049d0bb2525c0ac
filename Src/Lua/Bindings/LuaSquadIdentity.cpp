// The script functions of squads: identity, members, AI and actions. They change squads in the
// lockstep step and act alike on every peer; an id of no squad (negative, past the table or an
// empty slot) changes nothing and a query answers its default.
#include <cstdio>

#include "Common/Assert.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Squad/ActorSquad.h"
#include "Src/Lua/Bindings/LuaArgs.h"
#include "Src/Lua/Bindings/LuaBindings.h"
#include "Src/Lua/Bindings/LuaForwardParams.h"
#include "Src/Lua/LuaCoroutine.h"
#include "Src/Lua/LuaManager.h"
#include "lauxlib.h"

namespace Gnar::LuaBindings
{
namespace
{
// Squad flags are the low 16 bits of the argument.
uint32_t FlagsOf(const CLuaArgs& args, int index)
{
    return static_cast<uint32_t>(args.Int(index)) & 0xFFFFu;
}

// The squad of a one-argument query, after its checks.
// The leader and the members that exist, the leader first.
Common::TArray<CActorCharacter*> SquadCharacters(const CActorSquad& squad)
{
    Common::TArray<CActorCharacter*> characters;
    squad.GetMembers(characters);
    return characters;
}

// A function name as a coroutine keeps it: at most 31 characters.
void CutName(const char* name, char (&out)[CLuaCoroutine::kNameSize])
{
    std::snprintf(out, sizeof(out), "%s", name ? name : "");
}
} // namespace

// (dungeon): a new squad of the dungeon in the first free slot; its id, -1 when none was made.
int dkCreateSquad(lua_State* L)
{
    CLuaArgs args(L, "dkCreateSquad");
    args.Check(1, 1, "n");
    CActorSession* world = args.World();
    const int8_t dungeon = args.Dungeon(1);
    // A squad belongs to a dungeon of the game: any other index makes none.
    if (world && !world->GetDungeon(dungeon))
        return luaL_error(L, "dkCreateSquad: argument 1 names no dungeon (%d)", dungeon);
    const CActorSquad* squad = world ? world->CreateSquad(dungeon, -1) : nullptr;
    return args.PushInt(squad ? squad->GetSquadId() : -1);
}

int dkIsSquadValid(lua_State* L)
{
    CLuaArgs args(L, "dkIsSquadValid");
    return args.PushBool(QuerySquad(args) != nullptr);
}

int dkGetSquadLeader(lua_State* L)
{
    CLuaArgs args(L, "dkGetSquadLeader");
    const CActorSquad* squad = QuerySquad(args);
    const CActorCharacter* leader = squad ? squad->GetLeaderCharacter() : nullptr;
    return args.PushInt(leader ? leader->GetId() : 0);
}

// No squad: no result at all.
int dkGetSquadCurrentCell(lua_State* L)
{
    CLuaArgs args(L, "dkGetSquadCurrentCell");
    const CActorSquad* squad = QuerySquad(args);
    return squad ? args.PushInt(squad->GetCurrentCellId()) : args.PushNothing();
}

int dkGetSquadParentDungeon(lua_State* L)
{
    CLuaArgs args(L, "dkGetSquadParentDungeon");
    const CActorSquad* squad = QuerySquad(args);
    return args.PushInt(squad ? squad->GetParentDungeon() : 0);
}

int dkGetSquadTeam(lua_State* L)
{
    CLuaArgs args(L, "dkGetSquadTeam");
    const CActorSquad* squad = QuerySquad(args);
    if (!squad)
        return args.PushInt(0);
    const CActorCharacter* leader = squad->GetLeaderCharacter();
    if (!leader)
    {
        CLuaArgs::Message("Calling GetTeam with no leader....");
        return args.PushInt(0);
    }
    return args.PushInt(leader->GetTeam());
}

int dkGetSquadDungeon(lua_State* L)
{
    CLuaArgs args(L, "dkGetSquadDungeon");
    const CActorSquad* squad = QuerySquad(args);
    return args.PushInt(squad ? squad->GetCurrentDungeonId() : 0);
}

int dkGetSquadLevel(lua_State* L)
{
    CLuaArgs args(L, "dkGetSquadLevel");
    const CActorSquad* squad = QuerySquad(args);
    return args.PushInt(squad ? squad->GetLevel() : 0);
}

int dkGetSquadScanRange(lua_State* L)
{
    CLuaArgs args(L, "dkGetSquadScanRange");
    const CActorSquad* squad = QuerySquad(args);
    return args.PushNumber(squad ? squad->GetScanRange() : 0.0);
}

int dkGetSquadXP(lua_State* L)
{
    CLuaArgs args(L, "dkGetSquadXP");
    const CActorSquad* squad = QuerySquad(args);
    return args.PushInt(squad ? squad->GetXP() : 0);
}

int dkGetSquadBaseMark(lua_State* L)
{
    CLuaArgs args(L, "dkGetSquadBaseMark");
    const CActorSquad* squad = QuerySquad(args);
    return args.PushInt(squad ? squad->GetBaseMark() : 0);
}

// (character, squad): a negative squad id takes the character out of its squad; another joins
// the squad of that id when there is one.
int dkSetCharacterSquad(lua_State* L)
{
    CLuaArgs args(L, "dkSetCharacterSquad");
    args.Check(2, 2, "nn");
    CActorCharacter* character = args.Character(1);
    if (!character)
        return args.PushNothing();
    if (args.SquadId(2) < 0)
    {
        if (CActorSquad* current = character->GetSquad())
            current->RemoveMember(*character);
        return args.PushNothing();
    }
    if (CActorSquad* squad = args.Squad(2))
        squad->AddMember(*character);
    return args.PushNothing();
}

int dkGetCharacterSquad(lua_State* L)
{
    CLuaArgs args(L, "dkGetCharacterSquad");
    args.Check(1, 1, "n");
    const CActorCharacter* character = args.Character(1);
    const CActorSquad* squad = character ? character->GetSquad() : nullptr;
    return args.PushInt(squad ? squad->GetSquadId() : -1);
}

// The leader first, then the members in order, the dead among them.
int dkGetSquadMembers(lua_State* L)
{
    CLuaArgs args(L, "dkGetSquadMembers");
    const CActorSquad* squad = QuerySquad(args);
    if (!squad)
        return args.PushEmptyTable();
    Common::TArray<int32_t> ids;
    for (const CActorCharacter* character : SquadCharacters(*squad))
        ids.Add(character->GetId());
    return args.PushIntTable(ids.begin(), ids.Count());
}

int dkGetSquadMembersCount(lua_State* L)
{
    CLuaArgs args(L, "dkGetSquadMembersCount");
    const CActorSquad* squad = QuerySquad(args);
    return args.PushInt(squad ? squad->GetAliveCount() : 0);
}

int dkSetSquadFlag(lua_State* L)
{
    CLuaArgs args(L, "dkSetSquadFlag");
    args.Check(2, 2, "nn");
    if (CActorSquad* squad = args.Squad(1))
        squad->SetStatus(squad->GetStatus() | FlagsOf(args, 2));
    return args.PushNothing();
}

int dkRemoveSquadFlag(lua_State* L)
{
    CLuaArgs args(L, "dkRemoveSquadFlag");
    args.Check(2, 2, "nn");
    if (CActorSquad* squad = args.Squad(1))
        squad->SetStatus(squad->GetStatus() & ~FlagsOf(args, 2));
    return args.PushNothing();
}

int dkHasSquadFlag(lua_State* L)
{
    CLuaArgs args(L, "dkHasSquadFlag");
    args.Check(2, 2, "nn");
    const CActorSquad* squad = args.Squad(1);
    return args.PushBool(squad && (squad->GetStatus() & FlagsOf(args, 2)) != 0);
}

// (squad, function): the squad's AI starts again on the function, with the squad id.
int dkSetSquadAI(lua_State* L)
{
    CLuaArgs args(L, "dkSetSquadAI");
    args.Check(2, 2, "ns");
    CActorSquad* squad = args.Squad(1);
    if (!squad)
        return args.PushNothing();
    char name[CLuaCoroutine::kNameSize];
    CutName(args.Text(2, ""), name);
    squad->SetAI(name);
    return args.PushNothing();
}

int dkPauseSquadAI(lua_State* L)
{
    CLuaArgs args(L, "dkPauseSquadAI");
    if (CActorSquad* squad = QuerySquad(args))
        squad->SetAIRunning(false);
    return args.PushNothing();
}

int dkResumeSquadAI(lua_State* L)
{
    CLuaArgs args(L, "dkResumeSquadAI");
    if (CActorSquad* squad = QuerySquad(args))
        squad->SetAIRunning(true);
    return args.PushNothing();
}

int dkPauseSquadMembersAI(lua_State* L)
{
    CLuaArgs args(L, "dkPauseSquadMembersAI");
    if (const CActorSquad* squad = QuerySquad(args))
        for (CActorCharacter* character : SquadCharacters(*squad))
            character->PauseAI();
    return args.PushNothing();
}

int dkResumeSquadMembersAI(lua_State* L)
{
    CLuaArgs args(L, "dkResumeSquadMembersAI");
    if (const CActorSquad* squad = QuerySquad(args))
        for (CActorCharacter* character : SquadCharacters(*squad))
            character->StartAI();
    return args.PushNothing();
}

// Living characters with an AI think at their next update: a running AI's wait ends, a
// stopped one starts.
int dkSquadForceAIUpdate(lua_State* L)
{
    CLuaArgs args(L, "dkSquadForceAIUpdate");
    const CActorSquad* squad = QuerySquad(args);
    if (!squad)
        return args.PushNothing();
    for (CActorCharacter* character : SquadCharacters(*squad))
    {
        if (character->HasStatus(ECharacterStatus::Dead) || !character->GetAI())
            continue;
        if (character->IsAIRunning())
            character->GetAI()->SetWaitTimer(0.0f);
        else
            character->StartAI();
    }
    return args.PushNothing();
}

// The innermost running action's name; nil without action; "" without squad.
int dkGetSquadAction(lua_State* L)
{
    CLuaArgs args(L, "dkGetSquadAction");
    const CActorSquad* squad = QuerySquad(args);
    if (!squad)
        return args.PushText("");
    CLuaCoroutine* action = squad->GetAction();
    return args.PushText(action ? action->GetActiveChild()->GetName() : nullptr);
}

// (squad, action, cancel): the default action; the current one is cancelled unless a third
// argument is false.
int dkSetDefaultSquadAction(lua_State* L)
{
    CLuaArgs args(L, "dkSetDefaultSquadAction");
    args.Check(2, 3, "ns");
    CActorSquad* squad = args.Squad(1);
    if (!squad)
        return args.PushNothing();
    squad->SetDefaultAction(args.Text(2, ""));
    const bool cancel = args.Count() == 3 ? args.Truth(3) : true;
    if (cancel)
        squad->CancelCurrentAction();
    return args.PushNothing();
}

int dkGetDefaultSquadAction(lua_State* L)
{
    CLuaArgs args(L, "dkGetDefaultSquadAction");
    const CActorSquad* squad = QuerySquad(args);
    return args.PushText(squad ? squad->GetDefaultAction() : nullptr);
}

int dkGetNextSquadAction(lua_State* L)
{
    CLuaArgs args(L, "dkGetNextSquadAction");
    return args.PushFlag(QuerySquad(args) != nullptr);
}

// (cancel, skill, hand-back count, squad, arguments...): the skill runs as the squad's action
// or under its innermost one, with the squad id and the further arguments; the caller waits
// until it ends and takes that many of its values. Without a squad the caller goes on at its
// next update.
int dkLaunchSquadSkill(lua_State* L)
{
    CLuaArgs args(L, "dkLaunchSquadSkill", "Bad arguments");
    args.Check(4, -1, "bsnn");
    CActorSquad* squad = args.Count() >= 4 ? args.Squad(4) : nullptr;
    CLuaManager* host = args.Host();
    if (!squad || !host)
    {
        if (CLuaCoroutine* caller = args.Caller())
            caller->SetResumeFlag(true);
        return args.Suspend();
    }
    if (args.Truth(1))
        squad->CancelCurrentAction();
    CLuaCoroutine* skill = squad->PrepareActionThread();
    skill->SetResultsForParent(args.Int(3), skill->GetValues());
    char name[CLuaCoroutine::kNameSize];
    CutName(args.Text(2, ""), name);
    skill->SetName(name);
    CLuaForwardParams params(L, 4, args.Count());
    if (!host->StartCoroutine(name, &params, skill))
    {
        CLuaArgs::Message("dkLaunchSquadSkill Crash!");
        return args.PushNothing();
    }
    return args.Suspend();
}

int dkIsSquadMoving(lua_State* L)
{
    CLuaArgs args(L, "dkIsSquadMoving");
    const CActorSquad* squad = QuerySquad(args);
    return args.PushBool(squad && squad->IsSquadMoving());
}

// The zone to explore next from the zone of the leader's cell (cell 0 without a leader).
int dkGetExploreZone(lua_State* L)
{
    CLuaArgs args(L, "dkGetExploreZone");
    CActorSquad* squad = QuerySquad(args);
    return args.PushInt(squad ? squad->GetExploreZone(squad->GetCurrentCellId()) : 0);
}
} // namespace Gnar::LuaBindings

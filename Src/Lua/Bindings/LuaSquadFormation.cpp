// The script functions of squads: formation, targets, aggro, raids and pets. They change squads
// in the lockstep step and act alike on every peer; an id of no squad changes nothing and a
// query answers its default.
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Actors/Squad/ActorSquad.h"
#include "Src/Actors/Squad/SquadPet.h"
#include "Src/Game/GameNotice.h"
#include "Src/Lua/Bindings/LuaArgs.h"
#include "Src/Lua/Bindings/LuaBindings.h"

namespace Gnar::LuaBindings
{
namespace
{
constexpr const char* kRaidReturn = "SquadRaidReturn";

// The place of a character in its squad: 0 for the leader or a stranger, k + 1 for member k.
int32_t FormationPos(const CActorSquad& squad, const CActorCharacter& character)
{
    const int32_t member = squad.GetMemberIds().Find(character.GetId());
    return member >= 0 ? member + 1 : 0;
}

// A room id of the argument's low 16 bits.
int16_t RoomOf(const CLuaArgs& args, int index)
{
    return static_cast<int16_t>(args.Id(index));
}
} // namespace

// (squad, dungeon, cell): the formation is laid out around the cell.
int dkSetSquadFormationCell(lua_State* L)
{
    CLuaArgs args(L, "dkSetSquadFormationCell");
    args.Check(3, 3, "nnn");
    if (CActorSquad* squad = args.Squad(1))
        squad->SetFormationCell(args.Dungeon(2), args.Int(3));
    return args.PushNothing();
}

int dkGetSquadFormationCell(lua_State* L)
{
    CLuaArgs args(L, "dkGetSquadFormationCell");
    const CActorSquad* squad = QuerySquad(args);
    args.PushInt(squad ? squad->GetFormationDungeon() : 0);
    return 1 + args.PushInt(squad ? squad->GetFormationCell() : 0);
}

// (squad, character): the formation dungeon and the character's slot cell.
int dkGetCharSquadFormationCell(lua_State* L)
{
    CLuaArgs args(L, "dkGetCharSquadFormationCell");
    args.Check(2, 2, "nn");
    const CActorSquad* squad = args.Squad(1);
    const CActorCharacter* character = args.Character(2);
    const bool found = squad && character;
    args.PushInt(found ? squad->GetFormationDungeon() : 0);
    return 1 + args.PushInt(found ? squad->GetFormationCell(*character) : 0);
}

int dkGetSquadFormationPos(lua_State* L)
{
    CLuaArgs args(L, "dkGetSquadFormationPos");
    args.Check(2, 2, "nn");
    const CActorSquad* squad = args.Squad(1);
    const CActorCharacter* character = args.Character(2);
    return args.PushInt(squad && character ? FormationPos(*squad, *character) : 0);
}

// Membership is not asked: only whether the character stands in formation.
int dkIsInSquadFormation(lua_State* L)
{
    CLuaArgs args(L, "dkIsInSquadFormation");
    args.Check(2, 2, "nn");
    const CActorSquad* squad = args.Squad(1);
    const CActorCharacter* character = args.Character(2);
    return args.PushBool(squad && character && !character->HasStatus(ECharacterStatus::NotInFormation));
}

int dkIsSquadInFormation(lua_State* L)
{
    CLuaArgs args(L, "dkIsSquadInFormation");
    const CActorSquad* squad = QuerySquad(args);
    return args.PushBool(squad && squad->IsInFormation());
}

int dkGetSquadAttackCharacter(lua_State* L)
{
    CLuaArgs args(L, "dkGetSquadAttackCharacter");
    const CActorSquad* squad = QuerySquad(args);
    return args.PushInt(squad ? squad->GetAttackCharacter() : 0);
}

int dkSetSquadAttackCharacter(lua_State* L)
{
    CLuaArgs args(L, "dkSetSquadAttackCharacter");
    args.Check(2, 2, "nn");
    if (CActorSquad* squad = args.Squad(1))
        squad->SetAttackCharacter(args.Id(2));
    return args.PushNothing();
}

int dkSetSquadTargetRoom(lua_State* L)
{
    CLuaArgs args(L, "dkSetSquadTargetRoom");
    args.Check(2, 2, "nn");
    if (CActorSquad* squad = args.Squad(1))
        squad->SetTargetRoom(RoomOf(args, 2));
    return args.PushNothing();
}

int dkGetSquadTargetRoom(lua_State* L)
{
    CLuaArgs args(L, "dkGetSquadTargetRoom");
    const CActorSquad* squad = QuerySquad(args);
    return args.PushInt(squad ? squad->GetTargetRoom() : 0);
}

// A room explored again is listed again.
int dkSquadAddExploredRoom(lua_State* L)
{
    CLuaArgs args(L, "dkSquadAddExploredRoom");
    args.Check(2, 2, "nn");
    if (CActorSquad* squad = args.Squad(1))
        squad->GetExploredRooms().Add(RoomOf(args, 2));
    return args.PushNothing();
}

// The interests left, which then drop by one.
int dkGetSquadInterestsLeft(lua_State* L)
{
    CLuaArgs args(L, "dkGetSquadInterestsLeft");
    CActorSquad* squad = QuerySquad(args);
    return args.PushInt(squad ? squad->TakeInterest() : 0);
}

// (character, enemy): on the character's squad, enemy 0 empties the aggro list, another leaves
// it. Both ids drop their fraction.
int dkClearAggro(lua_State* L)
{
    CLuaArgs args(L, "dkClearAggro");
    args.Check(2, 2, "nn");
    CActorSession* world = args.World();
    const auto id = [&](int index)
    { return static_cast<uint16_t>(static_cast<uint32_t>(args.TruncatedInt(index))); };
    const CActorCharacter* character = world ? world->GetCharacterById(id(1)) : nullptr;
    if (CActorSquad* squad = character ? character->GetSquad() : nullptr)
        squad->ClearAggro(id(2));
    return args.PushNothing();
}

// (squad, character): the enemy the character should attack, 0 for none.
int dkGetSquadMostAggro(lua_State* L)
{
    CLuaArgs args(L, "dkGetSquadMostAggro");
    args.Check(2, 2, "nn");
    if (args.SquadId(1) < 0)
    {
        CLuaArgs::Message("Invalid squad ID!");
        return args.PushInt(0);
    }
    CActorSquad* squad = args.Squad(1);
    CActorCharacter* character = args.Character(2);
    return args.PushInt(squad && character ? squad->GetMostAggroCharacter(*character) : 0);
}

int dkGetSquadEnemies(lua_State* L)
{
    CLuaArgs args(L, "dkGetSquadEnemies");
    const CActorSquad* squad = QuerySquad(args);
    if (!squad)
        return args.PushEmptyTable();
    Common::TArray<int32_t> ids;
    for (const CActorSquad::SAggro& entry : squad->GetAggro())
        ids.Add(entry.first);
    return args.PushIntTable(ids.begin(), ids.Count());
}

int dkSetSquadLeaveCell(lua_State* L)
{
    CLuaArgs args(L, "dkSetSquadLeaveCell");
    args.Check(2, 2, "nn");
    if (CActorSquad* squad = args.Squad(1))
        squad->SetLeaveCell(args.Int(2));
    return args.PushNothing();
}

int dkGetSquadLeaveCell(lua_State* L)
{
    CLuaArgs args(L, "dkGetSquadLeaveCell");
    const CActorSquad* squad = QuerySquad(args);
    return args.PushInt(squad ? squad->GetLeaveCell() : 0);
}

// (squad, reputation type, amount): the type is only checked.
int dkAdjustDestructionRep(lua_State* L)
{
    CLuaArgs args(L, "dkAdjustDestructionRep");
    args.Check(3, 3, "nnn");
    if (CActorSquad* squad = args.Squad(1))
        squad->AdjustDestructionRep(args.Int(3));
    return args.PushNothing();
}

int dkGetDestructionRep(lua_State* L)
{
    CLuaArgs args(L, "dkGetDestructionRep");
    args.Check(2, 2, "nn");
    const CActorSquad* squad = args.Squad(1);
    return args.PushInt(squad ? squad->GetDestructionRep() : 0);
}

int dkGetSquadRaidId(lua_State* L)
{
    CLuaArgs args(L, "dkGetSquadRaidId");
    const CActorSquad* squad = QuerySquad(args);
    return args.PushInt(squad ? squad->GetRaidId() : 0);
}

// (dungeon, squad): notice 17 with the dungeon byte and the squad id.
int dkSquadEnterDungeon(lua_State* L)
{
    CLuaArgs args(L, "dkSquadEnterDungeon");
    args.Check(2, 2, "nn");
    CActorSession* world = args.World();
    if (!world)
        return args.PushNothing();
    NoticeParams params;
    params.m_iValue = args.DungeonByte(1);
    params.m_iId = args.SquadId(2);
    world->GetHost().DeliverNotice(NoticeSquadEnteredDungeon, params);
    return args.PushNothing();
}

int dkSetSquadRaidWin(lua_State* L)
{
    CLuaArgs args(L, "dkSetSquadRaidWin");
    if (CActorSquad* squad = QuerySquad(args))
        squad->SetRaidWon(true);
    return args.PushNothing();
}

int dkGetSquadRaidWin(lua_State* L)
{
    CLuaArgs args(L, "dkGetSquadRaidWin");
    const CActorSquad* squad = QuerySquad(args);
    return args.PushBool(squad && squad->GetRaidWon());
}

// (squad, value): the current action ends and the squad walks back from its raid.
int dkReturnFromRaid(lua_State* L)
{
    CLuaArgs args(L, "dkReturnFromRaid");
    args.Check(2, 2, "nn");
    if (CActorSquad* squad = args.Squad(1))
        squad->AddThread(kRaidReturn, true);
    return args.PushNothing();
}

int dkSetSquadPet(lua_State* L)
{
    CLuaArgs args(L, "dkSetSquadPet");
    args.Check(2, 2, "ns");
    if (CActorSquad* squad = args.Squad(1))
        squad->SetPet(args.Text(2));
    return args.PushNothing();
}

// (squad, dungeon, cell): the dungeon may come as a text; the cell is not checked.
int dkTeleportSquadPet(lua_State* L)
{
    CLuaArgs args(L, "dkTeleportSquadPet");
    args.Check(3, 3, "ns");
    const CActorSquad* squad = args.Squad(1);
    if (CSquadPet* pet = squad ? squad->GetPet() : nullptr)
        pet->Teleport(args.Dungeon(2), args.Int(3));
    return args.PushNothing();
}
} // namespace Gnar::LuaBindings

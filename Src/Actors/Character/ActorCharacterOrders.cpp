// How a unit is told what to do: the player's click orders (an attack, a guard of the lord, the
// use of a prop, a move or a room use, for the unit or its squad), the command skills of its
// menu, the behaviours of its sheet, the room it leaves, and the decision its AI asks for among
// its interests. Every order ends in an action coroutine of the unit or its squad. Simulation:
// alike on every peer.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "Common/Assert.h"
#include "Common/Crc32.h"
#include "Common/Logger.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Character/DungeonLordModel.h"
#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Dungeon/DungeonProps.h"
#include "Src/Actors/Room/ActorRoom.h"
#include "Src/Actors/Room/RoomTypes.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Squad/ActorSquad.h"
#include "Src/Database/Sheets/DataSheet_Prop.h"
#include "Src/Lua/LuaCoroutine.h"
#include "Src/Lua/LuaParams.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Navigation/ZonePath.h"

namespace Gnar
{
namespace
{
constexpr const char* kSquadCombat = "SquadCombat";
constexpr const char* kSquadCombatProp = "SquadCombatProp";
constexpr const char* kSquadGuardLord = "SquadGuardDL";
constexpr const char* kSquadRoomUse = "SquadRoomUse";
constexpr const char* kSkillAttack = "SkillAttack";
constexpr const char* kSkillGuardLord = "SkillGuardDL";
constexpr const char* kGoOrder = "GoOrder";
constexpr const char* kOnAttacked = "OnAttacked";
// A neighbour farther than this (squared cells) is never the patrol cell of a move order.
constexpr int32_t kFarCell = 100000;
// The highest interest number. GetNextDecision sizes its weight table one larger so that an
// interest is its own index and slot 0 stays unused.
constexpr int32_t kInterests = 13;

// The command skills of the unit's menu, by command number 1 to 7.
constexpr const char* kCommandSkills[] = {"GoEat",     "GoDrink", "GoTrain",    "GoGamble",
                                          "GoTorture", "GoPray",  "GoSacrifice"};

// The weights the decision gives each interest that holds.
constexpr int32_t kWeightAttack = 75;
constexpr int32_t kWeightPatrol = 20;
constexpr int32_t kWeightGuard = 20;
constexpr int32_t kWeightLeave = 50;
constexpr int32_t kWeightDeactivation = 100;
constexpr int32_t kWeightGuardLord = 20;
// The Patrol skill's second argument.
constexpr int32_t kPatrolMode = 3;

// What keeps a unit from being a target of the Attack interest.
constexpr uint32_t kNoTarget = ECharacterStatus::Limbo | ECharacterStatus::Dead |
                               ECharacterStatus::NonAttackable | ECharacterStatus::Neutral |
                               ECharacterStatus::Dying | ECharacterStatus::Prisoner;

bool IsInterest(int32_t interest)
{
    // Guards the weight table as well: a value outside 1 to 13 must not be used as an index.
    return interest >= 1 && interest <= kInterests;
}

int32_t CellDistanceSquared(const CNavCell& a, const CNavCell& b)
{
    // The square is enough for comparing distances and needs no root: 3 cells across and 4 down
    // give 25.
    const int32_t dx = a.m_iX - b.m_iX;
    const int32_t dy = a.m_iY - b.m_iY;
    return dx * dx + dy * dy;
}

// A room a squad ordered into may use: active, for monsters, with user places, no sacrifice
// room, and with its worker when it needs one to work.
bool IsUsableBySquad(const CActorRoom& room)
{
    if (!room.IsActive() || room.IsWorkerUser() || room.GetUserCapacity() == 0 ||
        room.GetRoomType() == RoomSacrifice)
        return false;
    // Only a room that has interaction enabled and also requires a worker is refused for lacking
    // one. If either condition is false, an empty worker place does not matter.
    return !(room.IsInteractionEnabled() && room.IsWorkerRequired()) || room.GetWorker() != 0;
}
} // namespace

// Click orders.

void CActorCharacter::SetCombatOrdered(const SClickOrder& order)
{
    m_session.Trace("Character::SetCombatOrdered", m_uId);
    // Nothing is changed for a unit that cannot be ordered, so its present action and flags go on
    // untouched.
    if (GetKind() == ECharacterType::NPC || HasStatus(ECharacterStatus::CannotOrderMask))
        return;
    // Each order starts with the flag cleared. OrderTarget and OrderCell set it again where they
    // need it.
    m_uStatus &= ~static_cast<uint32_t>(ECharacterStatus::CombatOrdered);
    // The order is read as a target first, then a prop, then a cell, and the first that fits is
    // used. An id that finds no unit falls through to the next kinds.
    if (CActorCharacter* target = order.m_uTargetId ? m_session.GetCharacterById(order.m_uTargetId) : nullptr)
    {
        OrderTarget(order, *target);
        return;
    }
    // A prop counts only if its sheet has a text in Text2, because OrderProp starts the coroutine
    // of that name. Otherwise the click is treated as an order to the cell.
    const CDataSheet_Prop* propSheet = order.m_pProp ? order.m_pProp->GetSheet() : nullptr;
    if (propSheet && propSheet->Text2.Get() && *propSheet->Text2.Get())
    {
        OrderProp(order, *order.m_pProp);
        return;
    }
    OrderCell(order);
}

void CActorCharacter::OrderTarget(const SClickOrder& order, CActorCharacter& target)
{
    // Workers are never sent against or to another unit, and a unit cannot be its own target.
    if (&target == this || GetKind() == ECharacterType::Worker)
        return;
    CActorSquad* squad = GetSquad();
    if (target.m_iTeam == m_iTeam)
    {
        // A unit of its own side is only guarded when it is the dungeon's lord.
        if (target.GetKind() != ECharacterType::Avatar || target.m_iParentDungeon != m_iParentDungeon)
            return;
        if (squad)
        {
            // The default is replaced before the running action is cancelled, so guarding is
            // already the squad's default when that action ends.
            squad->SetDefaultAction(kSquadGuardLord);
            squad->CancelCurrentAction();
            return;
        }
        // Beyond starting the coroutine, this makes GetNextDecision double the weight of guarding,
        // for a unit that has that interest among its own.
        m_iDefaultInterest = EInterest::GuardDL;
        TLuaParams<int32_t, int32_t> params(m_uId, target.m_uId);
        AddThread(kSkillGuardLord, params, true);
        return;
    }
    // In a fight only the target is exchanged. No new coroutine is started, and a squad's own
    // target and status stay as they are.
    if (HasStatus(ECharacterStatus::Fighting))
    {
        m_kCombatTarget = {STarget::Character, target.m_uId};
        LogMessage(LOG_POS, "SetCombatOrdered Target = %d", target.m_uId);
    }
    else
    {
        // A target without a cell gives -1. The former patrol cell is then kept, and the squad's
        // formation cell is not moved either.
        const int32_t cell = target.GetCurrentCellIndex();
        if (cell >= 0)
            m_iPatrolCell = cell;
        if (squad)
        {
            if (cell >= 0)
                squad->SetFormationCell(order.m_iDungeon, cell);
            // The squad is given its target before the coroutine that acts on it is started.
            squad->SetAttackCharacter(target.m_uId);
            squad->AddThread(kSquadCombat, true);
            squad->SetStatus(squad->GetStatus() | ESquadStatus::Ordered | ESquadStatus::CombatOrdered);
            return;
        }
        m_uStatus |= ECharacterStatus::Ordered;
        TLuaParams<int32_t, int32_t> params(m_uId, target.m_uId);
        AddThread(kSkillAttack, params, true);
    }
    // Reached by a fighting unit that changed its target and by a lone unit that starts to attack.
    // For a squad member the order flags belong to the squad.
    if (!squad)
        m_uStatus |= ECharacterStatus::CombatOrdered;
}

void CActorCharacter::OrderProp(const SClickOrder& order, CDungeonProps& prop)
{
    // This also refuses the prop the unit already has as its target, so clicking it again does not
    // restart the action.
    if (!CanUseDungeonProp(prop))
        return;
    if (CActorSquad* squad = GetSquad())
    {
        squad->SetFormationCell(order.m_iDungeon, prop.GetCell());
        // The prop's id takes the same place as a character's id; the coroutine started next is
        // the one for props.
        squad->SetAttackCharacter(prop.GetId());
        squad->AddThread(kSquadCombatProp, true);
        squad->SetStatus(squad->GetStatus() | ESquadStatus::Ordered);
        return;
    }
    m_kCombatTarget = {STarget::Prop, prop.GetId()};
    TLuaParams<int32_t, int32_t, int32_t> params(m_uId, prop.GetId(), prop.GetUseValue());
    // The sheet cannot be null here, since CanUseDungeonProp refuses a prop without one. Text2
    // must be filled, which SetCombatOrdered checks before it calls this.
    AddThread(prop.GetSheet()->Text2.Get(), params, true);
}

bool CActorCharacter::CanUseDungeonProp(const CDungeonProps& prop) const
{
    if (!prop.IsActive())
        return false;
    const int32_t kind = GetKind();
    // Every prop shuts out one of two kinds: workers if it excludes them, monsters if it does not.
    if (kind == (prop.ExcludesWorkers() ? ECharacterType::Worker : ECharacterType::Monster))
        return false;
    // A missing sheet reads as 0 and ends in the default, which refuses. Values 1 and 2 accept
    // whoever passed the test above, 3 only the avatar and 4 only a worker.
    switch (prop.GetSheet() ? prop.GetSheet()->Integer2 : 0)
    {
    case 1:
    case 2:
        break;
    case 3:
        if (kind != ECharacterType::Avatar)
            return false;
        break;
    case 4:
        if (kind != ECharacterType::Worker)
            return false;
        break;
    default:
        return false;
    }
    return !(m_kCombatTarget == STarget{STarget::Prop, prop.GetId()});
}

bool CActorCharacter::IsWideEnough(const CNavCell& cell) const
{
    // The wall distance is scaled by 100 to compare it with the radius. A radius of 150 does not
    // fit at distance 1 (100) but does at distance 2 (200).
    return cell.IsNavigable() && m_kData.m_fRadius <= static_cast<float>(cell.m_uWallDistance) * 100.0f;
}

int32_t CActorCharacter::FindOrderCell(const CNavMap& grid, const CNavCell& cell) const
{
    if (IsWideEnough(cell))
        return grid.GetCellIndex(cell);
    // The nearest wide neighbour to where the unit stands; the first of equals.
    Common::TArray<CNavCell*> neighbours;
    grid.GetNeighbours4(neighbours, cell);
    // A result of 0 means that no cell was found, which is how OrderCell reads it.
    int32_t best = 0;
    int32_t bestDistance = kFarCell;
    for (const CNavCell* neighbour : neighbours)
    {
        // Distances are measured from the unit's own cell, so a unit without a cell finds no
        // neighbour at all.
        if (!neighbour || !IsWideEnough(*neighbour) || !m_pCell)
            continue;
        // For a unit at (5, 5) and a narrow cell at (8, 5), the neighbour (7, 5) scores 4, (8, 4)
        // and (8, 6) score 10, and (9, 5) scores 16. The side facing the unit wins.
        const int32_t distance = CellDistanceSquared(*neighbour, *m_pCell);
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = grid.GetCellIndex(*neighbour);
        }
    }
    return best;
}

void CActorCharacter::OrderCell(const SClickOrder& order)
{
    // The grid is that of the dungeon named in the order, which need not be the one the unit
    // stands in.
    const CActorDungeon* dungeon = m_session.GetDungeon(order.m_iDungeon);
    const CNavMap* grid = dungeon ? dungeon->GetGrid() : nullptr;
    if (!order.m_pCell || !grid)
        return;
    // When no cell is wide enough the patrol cell stays as it was, and the rest of the order goes
    // on with that one.
    if (const int32_t cell = FindOrderCell(*grid, *order.m_pCell))
        m_iPatrolCell = cell;
    // The lord's move voice is heard by the local player alone.
    if (m_pLordModel)
        m_pLordModel->PlayVoice(DLVoice_Move);
    CActorSquad* squad = GetSquad();
    if (squad && !HasStatus(ECharacterStatus::Fighting | ECharacterStatus::CombatOrdered))
    {
        OrderSquadToCell(order, *squad, m_iPatrolCell);
        return;
    }
    // A move order ends the guarding of the lord. Left in place, the doubled weight in
    // GetNextDecision would keep favouring a return to him.
    if (m_iDefaultInterest == EInterest::GuardDL)
        m_iDefaultInterest = EInterest::Guard;
    if (HasStatus(ECharacterStatus::Fighting))
    {
        m_uStatus |= ECharacterStatus::CombatOrdered;
        LogMessage(LOG_POS, "Combat Order");
    }
    // A unit that already has this room as its target does not start over. Its patrol cell has
    // been updated all the same.
    if (order.m_pRoom && m_kCombatTarget == STarget{STarget::Room, order.m_pRoom->GetId()})
        return;
    // A room id of -1 tells the coroutine that the order is for the bare cell.
    TLuaParams<int32_t, int32_t, int32_t, int32_t> params(m_uId, order.m_iDungeon, m_iPatrolCell,
                                                          order.m_pRoom ? order.m_pRoom->GetId() : -1);
    AddThread(kGoOrder, params, true);
}

void CActorCharacter::OrderSquadToCell(const SClickOrder& order, CActorSquad& squad, int32_t patrolCell)
{
    CActorDungeon* dungeon = m_session.GetDungeon(order.m_iDungeon);
    const CNavMap* grid = dungeon ? dungeon->GetGrid() : nullptr;
    const CNavCell* cell = grid ? grid->GetCell(patrolCell) : nullptr;
    CActorRoom* room =
        cell && cell->m_iZone > 0 ? dungeon->GetRoom(static_cast<uint16_t>(cell->m_iZone)) : nullptr;
    // The room the squad already uses: nothing to do.
    if (room && room->GetId() == squad.GetTargetRoom())
        return;
    // The names are compared by content, as equal text need not share one address. This is the
    // squad's counterpart of the change from GuardDL to Guard in OrderCell.
    if (std::strcmp(squad.GetDefaultAction(), kSquadGuardLord) == 0)
        squad.SetDefaultAction(CActorSquad::kDefaultAction);
    squad.CancelCurrentAction();
    squad.SetFormationCell(order.m_iDungeon, patrolCell);
    // Target and room of the former order are cleared first. The room stays 0 unless the test
    // below accepts the new one.
    squad.SetAttackCharacter(0);
    squad.SetTargetRoom(0);
    squad.SetPatrolCell(patrolCell);
    squad.SetStatus(squad.GetStatus() | ESquadStatus::Ordered);
    // Without a usable room no coroutine is started here: the formation cell, the patrol cell and
    // the Ordered status carry the move.
    if (room && IsUsableBySquad(*room))
    {
        // Set before the coroutine starts, and also what lets the next click on the same room
        // return early.
        squad.SetTargetRoom(static_cast<int16_t>(room->GetId()));
        squad.AddThread(kSquadRoomUse, true);
    }
}

// Command skills and behaviours.

void CActorCharacter::LaunchSkill(int32_t command)
{
    m_session.Trace("Character::LaunchSkill", static_cast<float>(command));
    if (IsGone())
        return;
    // The upper limit comes from the table itself, so a skill added there is accepted without a
    // change here.
    if (command < 1 || command > static_cast<int32_t>(std::size(kCommandSkills)))
    {
        Common::ShowAssert("LaunchSkill ECommand case not in switch");
        return;
    }
    TLuaParams<int32_t, int32_t> params(m_iParentDungeon, m_uId);
    // Commands count from 1 and the table from 0: command 3 takes entry 2, "GoTrain". The parent
    // dungeon comes first in the arguments, where the click orders put the unit.
    AddThread(kCommandSkills[command - 1], params, false);
}

// Returns 1 when an action was started, 0 when the unit is not free or already runs it, and -1
// when its sheet has no behaviour of that name.
int32_t CActorCharacter::RunBehaviour(const char* name, int32_t argument)
{
    if (HasStatus(ECharacterStatus::CannotOrderMask) || GetKind() == ECharacterType::NPC)
        return 0;
    CActorSquad* squad = GetSquad();
    if (squad && (squad->GetStatus() & (ESquadStatus::GoingWorldMap | ESquadStatus::ReturningWorldMap)) != 0)
        return 0;
    const char* behaviour = name ? name : "";
    constexpr uint32_t kBusy = ECharacterStatus::Fighting | ECharacterStatus::FightingProp |
                               ECharacterStatus::Striking | ECharacterStatus::CombatOrdered;
    // Being attacked does not interrupt a unit that is already fighting or under a combat order.
    // Other behaviours are not held back by this.
    if (std::strcmp(behaviour, kOnAttacked) == 0 && HasStatus(kBusy))
        return 0;
    // From here on the unit gives up its order and its room, even if the lookup below ends in -1
    // or 0.
    m_uStatus &= ~static_cast<uint32_t>(ECharacterStatus::Ordered | ECharacterStatus::FightingProp);
    ReleaseRoomUse();
    if (squad)
    {
        // In a squad the behaviour's name no longer matters: the whole squad goes into combat,
        // with the argument as the 16-bit id of its target.
        squad->SetAttackCharacter(static_cast<uint16_t>(argument));
        squad->AddThread(kSquadCombat, true);
        squad->SetStatus(squad->GetStatus() & ~static_cast<uint32_t>(ESquadStatus::Ordered));
        return 1;
    }
    // Behaviours are keyed by a checksum of their name, so this seed must match the one used when
    // the table was filled.
    const std::string* function =
        m_kData.m_kBehaviours.Find(Common::Crc32Strings(behaviour, nullptr, 0xFFFFFFFFu));
    if (!function)
        return -1;
    // The function that is already running is left alone instead of being started from its
    // beginning.
    if (m_pAction && *function == m_pAction->GetName())
        return 0;
    // The function is copied: the action's end may run scripts.
    const std::string start = *function;
    TLuaParams<int32_t, int32_t> params(m_uId, argument);
    AddThread(start.c_str(), params, true);
    return 1;
}

void CActorCharacter::ReleaseRoomUse()
{
    // Only workers and monsters hold places in rooms, so other kinds have nothing to release.
    const bool worker = GetKind() == ECharacterType::Worker;
    if (!worker && GetKind() != ECharacterType::Monster)
        return;
    // A worker works in a room of where it stands; a monster uses a room of its own dungeon.
    const CActorDungeon* dungeon = m_session.GetDungeon(worker ? m_iCurrentDungeon : m_iParentDungeon);
    if (!dungeon)
        return;
    // In id order, alike on every peer.
    for (const auto& entry : dungeon->GetRooms())
    {
        CActorRoom* room = entry.value;
        if (!room)
            continue;
        if (worker && room->GetWorker() == m_uId)
        {
            room->UnregisterWorker();
            return;
        }
        // The search ends at the first room that reports a removal, so one call frees one place at
        // most.
        if (!worker && room->RemoveUser(m_uId))
            return;
    }
}

// Interests and decisions.

void CActorCharacter::AddInterest(int32_t interest)
{
    // Duplicates and numbers out of range are dropped silently.
    if (IsInterest(interest) && m_aInterests.Find(interest) < 0)
        m_aInterests.Add(interest);
}

int32_t CActorCharacter::GetPatrolCell()
{
    // Zero stands for a patrol cell not chosen yet, and the unit's present cell is then taken and
    // kept. Without a cell the -1 becomes 0, so the next call tries again.
    if (m_iPatrolCell == 0)
        m_iPatrolCell = std::max(GetCurrentCellIndex(), 0);
    return m_iPatrolCell;
}

// Weighs the unit's interests, picks the heaviest and writes its skill to name. The result is the
// number of arguments filled in. The caller provides kDecisionNameSize characters and room for two
// arguments.
int32_t CActorCharacter::GetNextDecision(char* name, int32_t* arguments)
{
    int32_t weights[kInterests + 1] = {};
    uint16_t enemy = 0;
    uint16_t room = 0;
    for (const int32_t interest : m_aInterests)
    {
        switch (interest)
        {
        case EInterest::Attack:
        {
            CNavMap* grid = GetGrid();
            // The break leaves only the switch: Attack keeps its weight of 0 and the remaining
            // interests are still weighed.
            if (!grid || HasStatus(ECharacterStatus::Neutral | ECharacterStatus::NonAttackable))
                break;
            Common::TArray<CActorCharacter*> around;
            grid->GetCharactersInRangeOf(this, m_kData.m_fScanRange, around);
            // The last reachable enemy of the collection is the target.
            for (const CActorCharacter* other : around)
            {
                if (!other || other->m_iTeam == m_iTeam || other->HasStatus(kNoTarget))
                    continue;
                // The path search comes after the simple tests, so it is run only for units that
                // could be a target at all.
                if (!FindZonePathAcrossDungeons(0, m_iCurrentDungeon, m_iZone, other->m_iCurrentDungeon,
                                                other->m_iZone, nullptr, false))
                    continue;
                // The weight is set, not added up, so three enemies in range count no more than
                // one.
                weights[EInterest::Attack] = kWeightAttack;
                enemy = other->m_uId;
            }
            break;
        }
        case EInterest::Patrol:
            weights[EInterest::Patrol] = kWeightPatrol;
            break;
        case EInterest::Guard:
            weights[EInterest::Guard] = kWeightGuard;
            break;
        case EInterest::Leave:
            weights[EInterest::Leave] = kWeightLeave;
            break;
        case EInterest::Deactivation:
            // One active room besides the entrance is enough for the weight. With several, the
            // last in the collection becomes the argument.
            if (const CActorDungeon* dungeon = m_session.GetDungeon(m_iCurrentDungeon))
                for (const auto& entry : dungeon->GetRooms())
                    if (entry.value && entry.value->IsActive() && entry.value->GetRoomType() != RoomEntrance)
                    {
                        weights[EInterest::Deactivation] = kWeightDeactivation;
                        room = entry.value->GetId();
                    }
            break;
        case EInterest::GuardDL:
            // The weight needs a player dungeon as parent, which is why the GuardDL case further
            // down can use that pointer without a test.
            if (GetParentPlayerDungeon())
                weights[EInterest::GuardDL] = kWeightGuardLord;
            break;
        // Known but given no weight, so it can never win the decision.
        case EInterest::StealGold:
            break;
        default:
            Common::ShowAssert("Should not be here! case of EInterest not in switch");
            break;
        }
    }
    // Doubling only strengthens an interest that already holds, since 0 stays 0. A default of
    // Guard rises from 20 to 40, ahead of Patrol at 20 but behind Leave at 50; a default of Attack
    // reaches 150 and passes Deactivation at 100.
    if (IsInterest(m_iDefaultInterest))
        weights[m_iDefaultInterest] *= 2;
    int32_t winner = 0;
    // Only a strictly greater weight replaces the winner, so the lower interest number wins a tie.
    for (int32_t interest = 1; interest <= kInterests; ++interest)
        if (weights[interest] > 0 && (winner == 0 || weights[interest] > weights[winner]))
            winner = interest;
    // If no interest holds, the caller gets an empty name and a count of 0.
    name[0] = '\0';
    const auto write = [name](const char* skill) { std::snprintf(name, kDecisionNameSize, "%s", skill); };
    switch (winner)
    {
    case EInterest::Attack:
        write("SkillAttack");
        arguments[0] = enemy;
        return 1;
    case EInterest::Patrol:
        write("SkillPatrol");
        arguments[0] = GetPatrolCell();
        arguments[1] = kPatrolMode;
        return 2;
    case EInterest::Guard:
        write("SkillGuard");
        return 0;
    case EInterest::Leave:
        write("SkillLeave");
        arguments[0] = m_iLeaveValue;
        return 1;
    case EInterest::Deactivation:
        write("SkillDeactivateRoom");
        arguments[0] = room;
        return 1;
    case EInterest::GuardDL:
        write("SkillGuardDL");
        arguments[0] = GetParentPlayerDungeon()->GetAvatarId();
        return 1;
    default:
        return 0;
    }
}

void CActorCharacter::AttachToRoomProp(int8_t dungeon, int16_t roomId, int32_t group, int32_t item,
                                       const char* bone)
{
    // The assert only reports the second attachment; the new one then replaces the old.
    if (m_bAttachedToRoomProp)
        Common::ShowAssert("Character already attached to a room prop");
    m_bAttachedToRoomProp = true;
    m_kRoomPropAttachment.m_iDungeon = dungeon;
    m_kRoomPropAttachment.m_iRoomId = roomId;
    m_kRoomPropAttachment.m_iGroup = group;
    m_kRoomPropAttachment.m_iItem = item;
    // The bone's name is copied, so the caller's string need not outlive the call. A null becomes
    // an empty name, and one too long for the buffer is cut and still terminated.
    std::snprintf(m_kRoomPropAttachment.m_szBone, sizeof(m_kRoomPropAttachment.m_szBone), "%s",
                  bone ? bone : "");
}
} // namespace Gnar

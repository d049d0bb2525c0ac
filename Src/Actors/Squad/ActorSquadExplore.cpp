// How a hero squad explores a player dungeon zone by zone, using or destroying the rooms it
// finds; the destruction reputation that sends it home; the patrol cell and the pet.
#include "Common/Assert.h"
#include "Common/Logger.h"
#include "Common/Random.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Dungeon/DungeonEconomy.h"
#include "Src/Actors/Room/ActorRoom.h"
#include "Src/Actors/Room/RoomTypes.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Actors/Squad/ActorSquad.h"
#include "Src/Actors/Squad/SquadPet.h"
#include "Src/Database/GetSheet.h"
#include "Src/Database/Sheets/DataSheet_SquadPet.h"
#include "Src/Navigation/NavCell.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Navigation/NavZone.h"
#include "Src/Navigation/ZonePath.h"

namespace Gnar
{
namespace
{
// Script functions run as squad actions. The first two are started by StartRoomAction, while the
// leave action is installed as the default action.
constexpr const char* kRoomUseAction = "SquadRoomUse";
constexpr const char* kRoomDestructionAction = "SquadRoomDestruction";
constexpr const char* kLeaveAction = "SquadLeave";
// A zone picked at random this many times in a row counts as explored.
constexpr int32_t kPicksToExplore = 3;
// How far (in zones) a hero squad goes out of its way for a monster den or a brewery.
constexpr int32_t kMonsterDenReach = 15;
constexpr int32_t kBreweryReach = 10;

bool Holds(const Common::TArray<int16_t>& list, int16_t value)
{
    return list.Find(value) >= 0;
}

bool HasArtifacts(const CActorDungeon& dungeon)
{
    // Only a player dungeon has the economy asked here; for another kind of dungeon the cast
    // yields null and the answer is false.
    const auto* player = dynamic_cast<const CActorPlayerDungeon*>(&dungeon);
    return player && player->GetEconomy().GetItem(ItemArtifact) > 0;
}

bool HasStandingDeactivation(const CActorRoom& room)
{
    // One flag still at zero is enough. A room with no flags at all has nothing standing and gives
    // false.
    for (const uint8_t destroyed : room.GetDestroyedFlags())
        if (!destroyed)
            return true;
    return false;
}
} // namespace

CActorDungeon* CActorSquad::GetLeaderDungeon() const
{
    // Looked up again on each call, and the callers test the result for null before they use it.
    return m_session.GetDungeon(GetCurrentDungeonId());
}

bool CActorSquad::StartRoomAction(const CActorRoom& room, int16_t& out, bool destroy)
{
    // The target room and the interest count are set before the action starts, so its script can
    // read them. The result is true even if AddThread starts nothing, for example without a
    // leader: it means that a room was chosen.
    m_iTargetRoom = static_cast<int16_t>(room.GetId());
    out = static_cast<int16_t>(room.GetId());
    if (destroy)
        m_iInterestsLeft = room.GetInterestCount(InterestDeactivation);
    AddThread(destroy ? kRoomDestructionAction : kRoomUseAction, false);
    return true;
}

// Decides what the squad does with the room of a zone, the zone number serving as the room id.
// True means the search is over and out holds the room. Zones of zero or less, rooms without
// reputation and a negative destruction allowance are refused.
bool CActorSquad::TryZone(int16_t zone, int16_t& out)
{
    const CActorDungeon* dungeon = GetLeaderDungeon();
    const CActorRoom* room = dungeon && zone > 0 ? dungeon->GetRoom(static_cast<uint16_t>(zone)) : nullptr;
    if (!room || room->GetReputation() == 0 || m_iDestructionRepLeft < 0)
        return false;
    if (!room->IsActive())
    {
        // The squad goes to pull the room's last points down, and looks on all the same.
        if (HasStandingDeactivation(*room))
            StartRoomAction(*room, out, true);
        return false;
    }
    // Usable means a free hero place and, where the room requires a worker, one present. With 2 of
    // 3 places taken and a worker there, an unexplored room is used; with 3 of 3 taken it goes on
    // to the destruction checks.
    const bool heroPlace = room->GetHeroUserCount() < room->GetHeroUserCapacity();
    const bool needsWorker = room->IsInteractionEnabled() && room->IsWorkerRequired();
    const bool usable = heroPlace && (!needsWorker || room->GetWorker() != 0);
    if (usable && !Holds(m_aExploredRooms, zone))
        return StartRoomAction(*room, out, false);
    // Two kinds of room are spared when they cannot be used: a brewery with a worker, and a
    // treasure room while the dungeon holds artifacts. Other active rooms that get this far are
    // marked for destruction.
    if (room->GetRoomType() == RoomBrewery && room->GetWorker() != 0)
        return false;
    if (room->GetRoomType() == RoomTreasure && HasArtifacts(*dungeon))
        return false;
    return StartRoomAction(*room, out, true);
}

// Searches outwards from one zone: first the rooms in its open, unexplored neighbours, then the
// rooms one zone beyond those, and last a neighbour picked at random to walk to. False means no
// open, unexplored neighbour is left.
bool CActorSquad::TryNeighbourZones(int16_t zone, int16_t& out)
{
    const CActorDungeon* dungeon = GetLeaderDungeon();
    const CNavMap* grid = dungeon ? dungeon->GetGrid() : nullptr;
    const CNavZone* from =
        grid && zone >= 0 && zone < grid->GetZoneCount() ? grid->GetZones()[zone] : nullptr;
    if (!from)
        return false;
    Common::TArray<int16_t> candidates;
    for (const int16_t neighbour : from->m_aNeighbours)
    {
        const CNavZone* next =
            neighbour >= 0 && neighbour < grid->GetZoneCount() ? grid->GetZones()[neighbour] : nullptr;
        if (next && next->m_bOpen && !Holds(m_aExploredZones, neighbour))
            candidates.Add(neighbour);
    }
    if (candidates.Count() == 0)
        return false;
    for (const int16_t candidate : candidates)
        if (TryZone(candidate, out))
            return true;
    // The zones beyond are not tested for being open or explored; TryZone judges them by their
    // room alone.
    for (const int16_t candidate : candidates)
        for (const int16_t beyond : grid->GetZones()[candidate]->m_aNeighbours)
            if (TryZone(beyond, out))
                return true;
    // With a single candidate no random number is drawn. The generator belongs to the session, so
    // drawing more or fewer here would shift the results of later draws.
    const int32_t index =
        candidates.Count() == 1
            ? 0
            : static_cast<int32_t>(m_session.GetRandom().Rand32() % uint32_t(candidates.Count()));
    const int16_t pick = candidates[index];
    out = pick;
    // The count is of the picks in a row, this one included.
    m_iRepeatCount = pick == m_iLastNeighbourZone ? m_iRepeatCount + 1 : 1;
    // Picking zone 7 three times running counts 1, 2, 3 and marks it explored, after which it is
    // no longer a candidate. A different pick in between starts the count at 1 again.
    if (m_iRepeatCount >= kPicksToExplore)
    {
        m_aExploredZones.Add(pick);
        m_iRepeatCount = 0;
    }
    m_iLastNeighbourZone = pick;
    LogMessage(LOG_POS, "Neighbour Zone = %d", pick);
    return true;
}

// Chooses where the squad goes next from a cell. It tries an attended monster den or brewery
// within reach, then the zone it stands in, then the neighbours of explored zones. It returns 0
// when nothing is found or the cell lies outside the grid.
int16_t CActorSquad::GetExploreZone(int32_t cell)
{
    CActorDungeon* dungeon = GetLeaderDungeon();
    const CNavMap* grid = dungeon ? dungeon->GetGrid() : nullptr;
    if (!grid || cell < 0 || cell >= grid->GetCellCount())
    {
        Common::ShowAssert("index out of range");
        return 0;
    }
    const int16_t zone = grid->GetCells()[cell].m_iZone;
    // Marking the current zone explored keeps it from being a neighbour candidate, but its room
    // can still be used or destroyed, since TryZone looks at explored rooms and not at explored
    // zones.
    if (!Holds(m_aExploredZones, zone))
        m_aExploredZones.Add(zone);
    int16_t out = zone;
    const CActorCharacter* leader = GetLeaderCharacter();
    struct SDetour
    {
        int32_t m_iType;
        int32_t m_iReach;
    };
    // The den is listed first and so takes precedence over the brewery when both qualify.
    for (const SDetour detour :
         {SDetour{RoomMonsterDen, kMonsterDenReach}, SDetour{RoomBrewery, kBreweryReach}})
    {
        const CActorRoom* room = dungeon->GetClosestRoom(detour.m_iType, leader);
        if (!room)
            continue;
        const int16_t target = static_cast<int16_t>(room->GetId());
        Common::TArray<CNavZone*> path;
        const bool near = FindZonePathAcrossDungeons(0, dungeon->GetIndex(), zone, dungeon->GetIndex(),
                                                     target, &path, false) &&
                          path.Count() <= detour.m_iReach;
        // A den has to have a user and a brewery a worker to be worth the detour. An active
        // brewery that passes is either used or left alone, because TryZone spares one with a
        // worker.
        const bool attended =
            detour.m_iType == RoomMonsterDen ? room->GetUserCount() > 0 : room->GetWorker() != 0;
        if (near && attended && TryZone(target, out))
            return out;
    }
    if (TryZone(zone, out))
        return out;
    // Runs from the most recently added zone backwards, so the squad carries on from its latest
    // ground before it returns to older branches.
    for (int32_t i = m_aExploredZones.Count() - 1; i >= 0 && out == zone; --i)
        if (TryNeighbourZones(m_aExploredZones[i], out))
            return out;
    return 0;
}

void CActorSquad::AdjustDestructionRep(int32_t amount)
{
    const CActorCharacter* leader = GetLeaderCharacter();
    if (!leader || leader->GetKind() != ECharacterType::Hero)
        return;
    // Only a hero leader inside a player's dungeon, index 1 up to the player count, uses up the
    // allowance.
    const int8_t dungeon = leader->GetDungeon();
    if (dungeon < 1 || dungeon > m_session.GetPlayerCount())
        return;
    // A positive amount lowers what is left. From 10, an amount of 4 leaves 6; a further 8 gives
    // -2, which is stored as 0 while the log shows -2, and the squad's default action becomes
    // leaving.
    const int32_t left = m_iDestructionRepLeft - amount;
    m_iDestructionRepLeft = left > 0 ? left : 0;
    if (left > 0)
        return;
    LogMessage(LOG_POS, "Time for Squad To Leave!, RepsLeft = %d", left);
    SetDefaultAction(kLeaveAction);
}

void CActorSquad::SetPatrolCell(int32_t cell)
{
    ForEach(
        [&](CActorCharacter& character)
        {
            if (!character.IsGone())
                character.SetInterestCell(cell);
        });
}

void CActorSquad::SetPet(const char* name)
{
    // The old pet and its skill go first, so a null name simply removes the pet.
    m_pPet.reset();
    ReplaceSkill(nullptr, PetSkill);
    if (!name)
        return;
    // A name of no pet sheet still makes a pet: it follows the leader's cells unseen.
    m_pPet = std::make_unique<CSquadPet>(m_session);
    // Create runs with m_pPet already assigned and is handed the squad, so the pet can reach its
    // owner.
    m_pPet->Create(name, this);
}
} // namespace Gnar

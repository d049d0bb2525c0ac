// The script functions of characters: position, movement and paths. Path requests go to the path
// finder of the active cut-scene zone while one runs, else to the world's; random, patrol and
// flight cells are drawn from the shared generator, so every peer walks alike.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Common/Math/FixedVector3.h"
#include "Common/Random.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Character/CharacterDistance.h"
#include "Src/Actors/Character/CombatStats.h"
#include "Src/Actors/Dungeon/ActorCutSceneZone.h"
#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Squad/ActorSquad.h"
#include "Src/Lua/Bindings/LuaArgs.h"
#include "Src/Lua/Bindings/LuaBindings.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Navigation/NavZone.h"
#include "Src/Navigation/PathFindRequest.h"
#include "Src/Navigation/PathFinder.h"

namespace Gnar::LuaBindings
{
namespace
{
// World units, handed back when a character or cell is missing, so that a script testing for
// something near sees it as very far off instead of at distance 0.
constexpr double kAbsentDistance = 1000000.0;
// RandomCell and OppositeCell give up with cell 0 after this many misses, which bounds both the
// time spent and the values taken from the shared generator.
constexpr int kCellDraws = 10;
// A patrol walk goes on while its draw in 0..100 stays at or below this.
constexpr uint32_t kPatrolGoOn = 50;
// Both ends count, so 51 of the 101 possible values (0 to 50) let the patrol go on.
constexpr uint32_t kPatrolDraw = 100;
// Values handed back by the next move.
constexpr int32_t kMoveMove = 0;
// Goes out with the target dungeon and cell 0, because the cells there come from a new request.
constexpr int32_t kMoveChangeDungeon = 1;
// Goes out with dungeon 0 and cell 0. It covers a finished walk, a failed search and one still
// under way, so a script tells them apart with dkGetPathStatus.
constexpr int32_t kMoveStop = 2;
// dkFillPath makes room on the script stack for the path when it is not too long.
constexpr int32_t kMaxStackRoom = 8000;

// May be null, and callers check for it. While a zone is active its own finder is the answer even
// when null, without falling back to the world's.
CPathFinder* PathFinderOf(const CActorSession& world)
{
    const CActorCutSceneZone* zone = world.GetActiveCutSceneZone();
    return zone ? zone->GetPathFinder() : world.GetPathFinder();
}

// A uniform value in min..max of the shared generator; an empty range gives min after its message.
int32_t DrawRange(Common::CRandom& random, int32_t maximum, int32_t minimum)
{
    // Takes nothing from the generator. With a radius of -3 around column 10, RandomCell asks for
    // 13..7 and gets 13.
    if (maximum < minimum)
    {
        CLuaArgs::Message("rand32 range invalid, returning min");
        return minimum;
    }
    // The generator takes the maximum first and works unsigned, so a negative minimum would turn
    // into a huge number. Callers therefore raise it to 0 before the draw.
    return static_cast<int32_t>(
        random.Rand32Range(static_cast<uint32_t>(maximum), static_cast<uint32_t>(minimum)));
}

// Puts a drawn column or row inside the grid, 0 to size - 1. The size must be at least 1, since
// std::clamp needs its low bound not above its high one.
int32_t Clamp(int32_t value, int32_t size)
{
    return std::clamp(value, 0, size - 1);
}

// A script's radius or distance in cells, kept far beyond any grid yet where sums of cell
// coordinates cannot overflow.
int32_t CellReach(int32_t cells)
{
    // 1,048,576 cells either way. A negative reach keeps its sign and ends up in DrawRange as an
    // empty range.
    constexpr int32_t kMaxReach = 1 << 20;
    return std::clamp(cells, -kMaxReach, kMaxReach);
}

// A character that stands on no cell has a negative index. It counts as cell 0 here, so that path
// requests start from a usable index.
int32_t CurrentCell(const CActorCharacter& character)
{
    return std::max(character.GetCurrentCellIndex(), 0);
}

// The horizontal distance in world units from a character to a position, as the rules measure.
float DistanceTo(const CActorCharacter& character, const Common::FixedVector3& position)
{
    // The subtraction stays in fixed point and only the difference becomes float. The height is
    // left out.
    const Common::FixedVector3 difference = position.Subtract(character.GetPosition());
    const float dx = Common::FixedVector3::ToWorld(difference.x);
    const float dy = Common::FixedVector3::ToWorld(difference.y);
    return std::sqrt(dx * dx + dy * dy);
}

// Submits the character's request from a start cell of a dungeon towards the goal.
void Submit(CPathFinder& finder, const CActorCharacter& character, CPathFindRequest& request,
            float wallWeight, int32_t dungeon, int32_t start, int32_t targetDungeon, int32_t goal)
{
    finder.SubmitRequest(character.GetId(), dungeon, &request, wallWeight, start, targetDungeon, goal);
}

// Any other state counts as a search still under way. A failed search is done too, and its path
// may still hold cells.
bool IsDone(const CPathFindRequest& request)
{
    return request.m_eState == EPathFindState::Success || request.m_eState == EPathFindState::Failed;
}

// Pushes type, dungeon and cell in the order scripts unpack them. The 3 tells Lua how many results
// there are, so callers must return it unchanged.
int PushMove(const CLuaArgs& args, int32_t type, int32_t dungeon, int32_t cell)
{
    args.PushInt(type);
    args.PushInt(dungeon);
    args.PushInt(cell);
    return 3;
}

// The next move of a character's request (see dkGetNextMoveCell).
int NextMove(const CLuaArgs& args, CActorSession& world, CActorCharacter& character,
             CPathFindRequest& request)
{
    // Three cases in order: cells left to walk, a finished leg that ends at a gateway to another
    // dungeon, and everything else, which stops. Each call gives at most one step, so the request
    // itself holds the progress of the walk.
    CPathFinder* finder = PathFinderOf(world);
    const float radius = character.GetData().m_fRadius;
    if (!request.m_aPath.IsEmpty())
    {
        // The cells belong to the grid of m_iDungeon and mean nothing elsewhere. A character that
        // has changed dungeon since gets a new search from where it stands, to the same goal, and
        // is told to stop meanwhile.
        if (character.GetCurrentDungeon() != request.m_iDungeon)
        {
            if (finder)
                Submit(*finder, character, request, radius, character.GetCurrentDungeon(),
                       CurrentCell(character), request.m_iTargetDungeon, request.m_iGoalCell);
            return PushMove(args, kMoveStop, 0, 0);
        }
        // The path lies goal first, so the next step is at the end and taking it off moves no
        // other element. An array of 30, 20, 10 is walked as 10, 20, 30.
        const CNavCell* cell = request.m_aPath[request.m_aPath.Count() - 1];
        request.m_aPath.RemoveAt(request.m_aPath.Count() - 1);
        const CNavMap* grid = world.GetDungeonGrid(request.m_iDungeon);
        return PushMove(args, kMoveMove, request.m_iDungeon, grid && cell ? grid->GetCellIndex(*cell) : 0);
    }
    // The path is empty here. Unless the search succeeded and its goal lies in another dungeon,
    // there is nothing further to do.
    if (request.m_eState != EPathFindState::Success || request.m_iDungeon == request.m_iTargetDungeon)
        return PushMove(args, kMoveStop, 0, 0);
    // Kept in a local because Submit gets the request for writing, and the value is still needed
    // for the answer.
    const int32_t target = request.m_iTargetDungeon;
    const CActorDungeon* targetDungeon = world.GetDungeon(target);
    // The second leg starts in the target dungeon, at its gateway cell for the dungeon being left,
    // so its path is searched while the script moves the character across.
    if (finder && targetDungeon)
        Submit(*finder, character, request, radius, target, targetDungeon->GetGatewayCell(request.m_iDungeon),
               target, request.m_iGoalCell);
    return PushMove(args, kMoveChangeDungeon, target, 0);
}

// The centre of the cell of the character's current dungeon, or false.
bool CellCentre(const CActorCharacter& character, int32_t index, Common::FixedVector3& centre)
{
    // The index is read in the grid of the dungeon the character is in now. On false the centre is
    // left as it was.
    const CNavMap* grid = character.GetGrid();
    const CNavCell* cell = grid ? grid->GetCell(index) : nullptr;
    if (!cell)
        return false;
    centre = grid->GetCellPosition(*cell);
    return true;
}

// Draws from the square of cells around the centre until one passes the mask; 0 if none does.
int32_t RandomCell(const CNavMap& grid, const CNavCell& centre, int32_t radius, uint16_t mask,
                   Common::CRandom& random)
{
    radius = CellReach(radius);
    for (int draw = 0; draw < kCellDraws; ++draw)
    {
        // The low side is cut before the draw and the high side after it, so the last column
        // gathers all draws beyond it. With width 50, centre 48 and radius 5 the draw is 43..53,
        // and 49 to 53 all give 49.
        const int32_t x = Clamp(DrawRange(random, centre.m_iX + radius, std::max(0, centre.m_iX - radius)),
                                grid.GetWidth());
        // Column before row, both on every try: swapping or skipping a draw would change every
        // later value of the shared generator.
        const int32_t y = Clamp(DrawRange(random, centre.m_iY + radius, std::max(0, centre.m_iY - radius)),
                                grid.GetHeight());
        const CNavCell* cell = grid.GetCellAt(x, y);
        if (cell && cell->HasFlags(mask))
            return grid.GetCellIndex(*cell);
    }
    return 0;
}

// Walks at random from zone to neighbouring zone and gives the centre cell of the last zone
// reached.
int32_t PatrolCell(const CNavMap& grid, const CNavCell& from, int32_t steps, Common::CRandom& random)
{
    const CNavZone* start = grid.GetZone(from.m_iZone);
    if (!start)
        return 0;
    const CNavZone* zone = start;
    // The answer when steps is 0 or less, or when no open neighbour is ever found.
    int32_t result = start->m_iCentreCell;
    for (int32_t step = 0; step < steps; ++step)
    {
        Common::TArray<const CNavZone*> open;
        for (const int16_t index : zone->m_aNeighbours)
        {
            const CNavZone* neighbour =
                index >= 0 && index < grid.GetZoneCount() ? grid.GetZone(index) : nullptr;
            // The starting zone is left out so that a patrol does not end where it began. Other
            // zones may be visited twice.
            if (neighbour && neighbour->m_bOpen && index != start->m_iIndex)
                open.Add(neighbour);
        }
        // With no open neighbour the walk stays put, but the step counts and the draw below still
        // happens.
        if (!open.IsEmpty())
        {
            zone = open[DrawRange(random, open.Count() - 1, 0)];
            result = zone->m_iCentreCell;
        }
        // Drawn after each step, the last one included, so the first step is certain if steps is
        // above 0, and the second follows in 51 cases of 101.
        if (random.Rand32Range(kPatrolDraw, 0) > kPatrolGoOn)
            break;
    }
    return result;
}

// Picks a flight cell from a box that starts at the character's own row or column and reaches away
// from the other character.
int32_t OppositeCell(const CActorCharacter& character, const CNavCell& own, const CNavCell& other,
                     int32_t distance, Common::CRandom& random)
{
    const CNavMap* grid = character.GetGrid();
    if (!grid)
        return 0;
    distance = CellReach(distance);
    // Half is rounded up: a distance of 5 gives 3 cells to each side.
    const int32_t x = own.m_iX, y = own.m_iY, half = (distance + 1) / 2;
    int32_t columns[2], rows[2];
    // The box stretches along the axis on which the two are further apart. From (20, 20) with the
    // other at (22, 10) and distance 6, columns are 17..23 and rows 20..26, away from row 10.
    if (std::abs(x - other.m_iX) < std::abs(y - other.m_iY))
    {
        columns[0] = x - half, columns[1] = x + half;
        rows[0] = other.m_iY < y ? y : y - distance;
        rows[1] = other.m_iY < y ? y + distance : y;
    }
    else
    {
        // Equal gaps come here too. With the other at (30, 20), rows are 17..23 and columns
        // 14..20. Two characters on one cell give the side of the lower columns.
        rows[0] = y - half, rows[1] = y + half;
        columns[0] = other.m_iX < x ? x : x - distance;
        columns[1] = other.m_iX < x ? x + distance : x;
    }
    const float radius = character.GetData().m_fRadius;
    for (int draw = 0; draw < kCellDraws; ++draw)
    {
        const int32_t cx = Clamp(DrawRange(random, columns[1], std::max(0, columns[0])), grid->GetWidth());
        const int32_t cy = Clamp(DrawRange(random, rows[1], std::max(0, rows[0])), grid->GetHeight());
        const CNavCell* cell = grid->GetCellAt(cx, cy);
        // The cell must leave room for the body: each unit of wall distance counts as 100 world
        // units, so a radius of 150 needs a wall distance of 2 or more.
        if (cell && cell->IsNavigable() && radius <= float(cell->m_uWallDistance) * 100.0f)
            return grid->GetCellIndex(*cell);
    }
    return 0;
}

} // namespace

int dkGetCurrentZone(lua_State* L)
{
    return ReadCharacter(L, "dkGetCurrentZone", "Bad Arguments",
                         [](const CLuaArgs& args, const CActorCharacter* c)
                         { return args.PushInt(c ? c->GetZone() : 0); });
}

// Gives 0 for a missing character and for one on no cell, as well as for cell 0 itself.
int dkGetCurrentCell(lua_State* L)
{
    return ReadCharacter(L, "dkGetCurrentCell", "Bad Arguments",
                         [](const CLuaArgs& args, const CActorCharacter* c)
                         { return args.PushInt(c ? CurrentCell(*c) : 0); });
}

int dkGetPos2D(lua_State* L)
{
    return ReadCharacter(L, "dkGetPos2D", "Bad Arguments",
                         [](const CLuaArgs& args, const CActorCharacter* c)
                         {
                             const Common::FixedVector3 position =
                                 c ? c->GetPosition() : Common::FixedVector3();
                             args.PushNumber(Common::FixedVector3::ToWorld(position.x));
                             args.PushNumber(Common::FixedVector3::ToWorld(position.y));
                             return 2;
                         });
}

// Starts or redirects the character's search. The result is 0 in every case, so scripts follow the
// search with dkGetPathStatus or dkHasMove.
int dkRequestPath(lua_State* L)
{
    CLuaArgs args(L, "dkRequestPath");
    args.Check(3, 3, "nnn");
    CActorSession* world = args.World();
    CActorCharacter* character = args.Character(1);
    CPathFinder* finder = world ? PathFinderOf(*world) : nullptr;
    if (!character || !finder)
        return args.PushInt(0);
    const int8_t target = args.Dungeon(2);
    const int32_t goal = args.Int(3);
    const float radius = character->GetData().m_fRadius;
    const CActorSquad* squad = character->GetSquad();
    CPathFindRequest* request = character->GetPathRequest();
    // A request still waiting in the queue is submitted again with the new goal, which spares a
    // second allocation.
    if (request && finder->GetQueue().Find(request) >= 0)
    {
        Submit(*finder, *character, *request, squad ? 0.0f : radius, character->GetCurrentDungeon(),
               CurrentCell(*character), target, goal);
        return args.PushInt(0);
    }
    // The old request is given up before a new one is taken, so a character holds one at a time.
    finder->CancelRequest(request);
    request = finder->AllocateRequest();
    // A request of the free list may still hold the path it was given last.
    request->m_aPath.RemoveAll();
    // With more than one squad member alive the wall weight is 0, otherwise it is the character's
    // radius.
    Submit(*finder, *character, *request, squad && squad->GetAliveCount() > 1 ? 0.0f : radius,
           character->GetCurrentDungeon(), CurrentCell(*character), target, goal);
    // Until here the character still points to the cancelled request, so nothing that reads
    // GetPathRequest belongs between the two.
    character->SetPathRequest(request);
    return args.PushInt(0);
}

// True while the search runs or cells remain to be walked.
int dkHasMove(lua_State* L)
{
    return ReadCharacter(L, "dkHasMove", kBadArguments,
                         [](const CLuaArgs& args, const CActorCharacter* c)
                         {
                             const CPathFindRequest* request = c ? c->GetPathRequest() : nullptr;
                             return args.PushBool(request &&
                                                  (!IsDone(*request) || !request->m_aPath.IsEmpty()));
                         });
}

// Without a request the answer is Success. Scripts get the enum's number, so reordering
// EPathFindState would change what they see.
int dkGetPathStatus(lua_State* L)
{
    return ReadCharacter(L, "dkGetPathStatus", kBadArguments,
                         [](const CLuaArgs& args, const CActorCharacter* c)
                         {
                             const CPathFindRequest* request = c ? c->GetPathRequest() : nullptr;
                             const EPathFindState state =
                                 request ? request->m_eState : EPathFindState::Success;
                             return args.PushInt(static_cast<int32_t>(state));
                         });
}

// Hands over the whole path at once and ends the request, where dkGetNextMoveCell gives it cell by
// cell.
int dkFillPath(lua_State* L)
{
    CLuaArgs args(L, "dkFillPath", kBadArguments);
    args.Check(1, 1, "n");
    CActorSession* world = args.World();
    CActorCharacter* character = args.Character(1);
    CPathFindRequest* request = character ? character->GetPathRequest() : nullptr;
    // Without a character or a request the path is empty.
    if (!request)
        return args.PushEmptyTable();
    // Only a message: the cells found so far are still returned and the request is still ended.
    if (!IsDone(*request))
        CLuaArgs::Message("Getting a Path != Success || Failed");
    const int32_t count = request->m_aPath.Count();
    // Two slots for each cell, so paths of up to 4000 cells get the extra room.
    if (count * 2 <= kMaxStackRoom)
        lua_checkstack(L, count * 2);
    const CNavMap* grid = world->GetDungeonGrid(request->m_iDungeon);
    // Filled before the request is cancelled, since its path must not be read afterwards. Of 4
    // entries the start, at index 3, is skipped and three remain; a lone entry is kept, and an
    // empty path gives an empty table.
    Common::TArray<int32_t> cells;
    // Goal first in the request; the table runs from the cell after the start to the goal.
    for (int32_t i = count == 1 ? 0 : count - 2; i >= 0; --i)
    {
        const CNavCell* cell = request->m_aPath[i];
        cells.Add(grid && cell ? grid->GetCellIndex(*cell) : 0);
    }
    if (CPathFinder* finder = PathFinderOf(*world))
        finder->CancelRequest(request);
    // Otherwise the character would keep pointing to a request that the finder may give to another
    // one.
    character->SetPathRequest(nullptr);
    return args.PushIntTable(cells.Data(), cells.Count());
}

int dkGetNextMoveCell(lua_State* L)
{
    CLuaArgs args(L, "dkGetNextMoveCell", kBadArguments);
    args.Check(1, 1, "n");
    CActorSession* world = args.World();
    CActorCharacter* character = args.Character(1);
    CPathFindRequest* request = character ? character->GetPathRequest() : nullptr;
    if (!request)
        return PushMove(args, kMoveStop, 0, 0);
    return NextMove(args, *world, *character, *request);
}

int dkStopCharacterMove(lua_State* L)
{
    CLuaArgs args(L, "dkStopCharacterMove", kBadArguments);
    args.Check(1, 1, "n");
    CActorCharacter* character = args.Character(1);
    // A busy character keeps its movement.
    if (character && !character->HasStatus(ECharacterStatus::Busy))
        character->StopMove();
    return 0;
}

int dkGetRandomCell(lua_State* L)
{
    CLuaArgs args(L, "dkGetRandomCell");
    args.Check(4, 4, "nnnn");
    CActorSession* world = args.World();
    const CActorDungeon* dungeon = args.DungeonAt(args.Dungeon(1));
    const CNavMap* grid = dungeon ? dungeon->GetGrid() : nullptr;
    const CNavCell* cell = grid ? grid->GetCell(args.Int(2)) : nullptr;
    if (!cell)
        return args.PushInt(0);
    // Only the low 16 bits count, the width of the cell flags: 65537 becomes 1.
    const auto mask = static_cast<uint16_t>(static_cast<uint32_t>(args.Int(4)) & 0xFFFFu);
    return args.PushInt(RandomCell(*grid, *cell, args.Int(3), mask, world->GetRandom()));
}

// The walk starts from the cell in the second argument, read in the character's current grid; the
// character's own position plays no part.
int dkGetPatrolCell(lua_State* L)
{
    CLuaArgs args(L, "dkGetPatrolCell");
    args.Check(3, 3, "nnn");
    CActorSession* world = args.World();
    const CActorCharacter* character = args.Character(1);
    const CNavMap* grid = character ? character->GetGrid() : nullptr;
    const CNavCell* cell = grid ? grid->GetCell(args.Int(2)) : nullptr;
    if (!cell)
        return args.PushInt(0);
    return args.PushInt(PatrolCell(*grid, *cell, args.Int(3), world->GetRandom()));
}

int dkGetOppositeDirectionCell(lua_State* L)
{
    CLuaArgs args(L, "dkGetOppositeDirectionCell");
    args.Check(3, 3, "nnn");
    CActorSession* world = args.World();
    const CActorCharacter* character = args.Character(1);
    const CActorCharacter* other = args.Character(2);
    const CNavCell* own = character ? character->GetCurrentCell() : nullptr;
    const CNavCell* away = other ? other->GetCurrentCell() : nullptr;
    // Both must stand on a cell, as the direction of flight comes from comparing the two.
    if (!own || !away)
        return args.PushInt(0);
    return args.PushInt(OppositeCell(*character, *own, *away, args.Int(3), world->GetRandom()));
}

int dkSetNextWaypoint(lua_State* L)
{
    CLuaArgs args(L, "dkSetNextWaypoint");
    args.Check(2, 2, "nn");
    if (CActorCharacter* character = args.Character(1))
        character->SetTargetCell(args.Int(2));
    return 0;
}

int dkSetDirectionCell(lua_State* L)
{
    CLuaArgs args(L, "dkSetDirectionCell");
    // A failed check alone does not end the call; the argument count must be outside 2..3 as well.
    if (!args.Check(2, 3, "nn") && !args.CountIn(2, 3))
        return 0;
    CActorCharacter* character = args.Character(1);
    Common::FixedVector3 centre;
    if (!character || !CellCentre(*character, args.Int(2), centre))
        return 0;
    const Common::FixedVector3 difference = centre.Subtract(character->GetPosition());
    const float x = Common::FixedVector3::ToWorld(difference.x);
    const float y = Common::FixedVector3::ToWorld(difference.y);
    // A true third argument sets the facing instead of the direction. The vector is the plain
    // difference in world units, not scaled to length 1.
    if (args.Count() == 3 && args.Truth(3))
        character->SetFacing(x, y);
    else
        character->SetDirection(x, y);
    return 0;
}

int dkSetDirectionChar(lua_State* L)
{
    CLuaArgs args(L, "dkSetDirectionChar");
    args.Check(2, 2, "nn");
    CActorCharacter* character = args.Character(1);
    const CActorCharacter* other = args.Character(2);
    if (!character || !other)
        return 0;
    const Common::FixedVector3 difference = other->GetPosition().Subtract(character->GetPosition());
    character->SetDirection(Common::FixedVector3::ToWorld(difference.x),
                            Common::FixedVector3::ToWorld(difference.y));
    return 0;
}

int dkSetHeight(lua_State* L)
{
    CLuaArgs args(L, "dkSetHeight");
    args.Check(2, 2, "nn");
    if (CActorCharacter* character = args.Character(1))
    {
        // Starts from the current position so that x and y keep their exact fixed-point values.
        Common::FixedVector3 position = character->GetPosition();
        position.z = Common::FixedVector3::FromWorld(args.Float(2));
        character->SetPosition(position, false);
    }
    return 0;
}

int dkTeleport(lua_State* L)
{
    CLuaArgs args(L, "dkTeleport", kBadArguments);
    args.Check(3, 3, "nnb");
    CActorCharacter* character = args.Character(1);
    Common::FixedVector3 centre;
    // Exactly three arguments are required, or nothing happens. The cell belongs to the
    // character's current dungeon, so this does not move it to another one.
    if (args.Count() != 3 || !character || !CellCentre(*character, args.Int(2), centre))
        return 0;
    if (args.Truth(3))
        character->CancelCurrentAction();
    character->SetPosition(centre, true);
    if (CCombatStats* stats = character->GetCombatStats())
        stats->ClearAggro();
    // Read only now, so that flag changes made by the calls above are kept. CombatOrdered goes and
    // FreshlyTeleported comes in a single write.
    const uint32_t status =
        character->GetStateFlags() & ~static_cast<uint32_t>(ECharacterStatus::CombatOrdered);
    character->SetStateFlags(status | ECharacterStatus::FreshlyTeleported);
    return 0;
}

int dkGetRadius(lua_State* L)
{
    return ReadCharacter(L, "dkGetRadius", kBadArguments,
                         [](const CLuaArgs& args, const CActorCharacter* c)
                         { return args.PushNumber(c ? c->GetData().m_fRadius : 0.0f); });
}

int dkGetDistBetween(lua_State* L)
{
    CLuaArgs args(L, "dkGetDistBetween", kBadArguments);
    args.Check(2, 2, "nn");
    const CActorCharacter* first = args.Character(1);
    const CActorCharacter* second = args.Character(2);
    if (!first || !second)
        return args.PushNumber(kAbsentDistance);
    return args.PushNumber(GetCharacterDistance(*first, *second));
}

int dkGetCharacterCellDist(lua_State* L)
{
    CLuaArgs args(L, "dkGetCharacterCellDist", kBadArguments);
    args.Check(3, 3, "nnn");
    const CActorCharacter* character = args.Character(1);
    if (!character)
        return args.PushNumber(kAbsentDistance);
    // The dungeon argument only selects the grid that turns the index into a position; the
    // character's own dungeon is not compared.
    const CActorDungeon* dungeon = args.DungeonAt(args.Dungeon(2));
    const CNavMap* grid = dungeon ? dungeon->GetGrid() : nullptr;
    const CNavCell* cell = grid ? grid->GetCell(args.Int(3)) : nullptr;
    if (!cell)
        return args.PushNumber(kAbsentDistance);
    return args.PushNumber(DistanceTo(*character, grid->GetCellPosition(*cell)));
}

int dkIsOnCell(lua_State* L)
{
    CLuaArgs args(L, "dkIsOnCell", kBadArguments);
    args.Check(3, 3, "nnn");
    const CActorCharacter* character = args.Character(1);
    // Compares the raw index, unlike dkGetCurrentCell: a character on no cell is not on cell 0
    // here.
    return args.PushBool(character && character->GetCurrentDungeon() == args.Dungeon(2) &&
                         character->GetCurrentCellIndex() == args.Int(3));
}
} // namespace Gnar::LuaBindings

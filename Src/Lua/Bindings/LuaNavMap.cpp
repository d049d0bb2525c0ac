// The script functions of navigation: cells, zones, ranges and paths of a dungeon grid. They read
// and write lockstep state; the only draw (a random zone) comes from the shared generator.
#include <cstdlib>

#include "Common/Logger.h"
#include "Common/Random.h"
#include "Common/Utils/Array.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Lua/Bindings/LuaArgs.h"
#include "Src/Lua/Bindings/LuaBindings.h"
#include "Src/Navigation/CellDistance.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Navigation/NavZone.h"
#include "Src/Navigation/NavigationWorld.h"
#include "Src/Navigation/ZonePath.h"

namespace Gnar::LuaBindings
{
namespace
{
// Limbo, Dead, Hidden, NonAttackable, Neutral, Dying, Prisoner: never listed around a cell.
constexpr uint32_t kNotAroundMask = 0xD80038u;
// Ties the literal to the named statuses at build time. The seven bits set, 3, 4, 5, 19, 20, 22
// and 23, must stay the ones the names give, so a status that moves to another bit stops the build
// here.
static_assert(kNotAroundMask == (ECharacterStatus::DeadMask | ECharacterStatus::Hidden |
                                 ECharacterStatus::NonAttackable | ECharacterStatus::Neutral),
              "the statuses left out around a cell");
// The cells a free-cell search looks at along each axis, and the directions in their order.
constexpr int32_t kFreeCellSteps[] = {2, 4, 6};
// The order counts: dkGetAvailableCellsForPos walks the directions in turn and stops once it has
// enough cells, so a new order changes which cells a script gets.
constexpr int32_t kFreeCellDirections[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
// An attempt can draw from the shared generator, so this limit also bounds the draws. It must be
// the same on every peer.
constexpr int kRandomZoneAttempts = 10;
// A cell at least this far from the walls is a hall's middle.
constexpr uint8_t kHallWallDistance = 2;
// The least number of entries dkGetAvailableCellDiag hands back once it has found a cell.
constexpr int kDiagonalEntries = 4;

// The grid of a dungeon index ("TArray Index out of range" outside the world's dungeons).
CNavMap* GridOf(const CLuaArgs& args, int8_t dungeon)
{
    const CActorDungeon* found = args.DungeonAt(dungeon);
    return found ? found->GetGrid() : nullptr;
}

// The cell of an index of the dungeon's grid ("index out of range" outside it).
CNavCell* CellOf(const CLuaArgs& args, int8_t dungeon, int32_t cell)
{
    const CNavMap* grid = GridOf(args, dungeon);
    return grid ? grid->GetCell(cell) : nullptr;
}

// A zone by index ("TArray Index out of range" past the list); null for an empty slot too.
CNavZone* ZoneOf(const CNavMap& grid, int32_t zone)
{
    return grid.GetZone(zone);
}

// Keeps the order and the duplicates of the list. The grid must be the one the cells came from,
// since it works out their indexes.
int PushCells(const CLuaArgs& args, const CNavMap& grid, const Common::TArray<CNavCell*>& cells)
{
    Common::TArray<int32_t> indexes;
    for (const CNavCell* cell : cells)
        indexes.Add(grid.GetCellIndex(*cell));
    return args.PushIntTable(indexes.Data(), indexes.Count());
}

// Narrows the id to a signed 16-bit zone index: 65535 becomes -1, while 300 stays 300.
int32_t ZoneArgument(const CLuaArgs& args, int index)
{
    return static_cast<int16_t>(args.Id(index));
}

bool IsRoomZone(const CActorDungeon& dungeon, int32_t zone)
{
    // Rooms are kept under their zone's index as an unsigned 16-bit key. Both tests in the return
    // are needed: Find may give no entry, and an entry may hold a null room.
    const auto* room = dungeon.GetRooms().Find(static_cast<uint16_t>(zone));
    return room && *room;
}

// Sets or clears flag bits of a cell.
void ChangeFlags(lua_State* L, const char* name, bool set)
{
    // A failed check does not end the call here; only a missing grid or cell does, and then no
    // flag changes.
    CLuaArgs args(L, name);
    args.Check(3, 3, "nnn");
    CNavMap* grid = GridOf(args, args.Dungeon(1));
    // The script names the cell by index, but the grid changes flags by coordinates, so the cell
    // is looked up just to read its position.
    const CNavCell* cell = grid ? grid->GetCell(args.Int(2)) : nullptr;
    if (!cell)
        return;
    // Only the low 16 bits count: 0x12345 changes the bits of 0x2345, and -1 changes all sixteen.
    const auto bits = static_cast<uint16_t>(static_cast<uint32_t>(args.Int(3)) & 0xFFFFu);
    // The two grid calls order their arguments differently: SetCellFlags takes the bits last,
    // ClearCellFlags takes them first.
    if (set)
        grid->SetCellFlags(cell->m_iX, cell->m_iY, bits);
    else
        grid->ClearCellFlags(bits, cell->m_iX, cell->m_iY);
}

// The centre cell of a random zone that is no room, 0 after ten failed attempts.
int32_t RandomZoneNode(const CActorDungeon& dungeon, const CNavMap& grid, Common::CRandom& random)
{
    for (int attempt = 0; attempt < kRandomZoneAttempts; ++attempt)
    {
        const int32_t count = grid.GetZoneCount();
        // With five zones the bounds of the draw are 4 and 1. With fewer than two zones nothing is
        // drawn and zone 1 is tried, which the count test below turns down each time, so the
        // answer is 0. Otherwise each attempt costs one call to the generator, also when its zone
        // is refused, so peers must agree on zones, centres and rooms to stay in step.
        const int32_t zone = count < 2 ? 1 : int32_t(random.Rand32Range(uint32_t(count - 1), 1u));
        const CNavZone* found = ZoneOf(grid, zone);
        if (zone >= count)
            continue;
        if (!found)
        {
            CLuaArgs::Message("No zone ??");
            continue;
        }
        const int32_t centre = found->m_iCentreCell;
        const CNavCell* cell = grid.GetCell(centre);
        if (!cell)
            continue;
        // A centre cell that belongs to another zone would send the script to the wrong place, so
        // the zone is logged and the attempt is spent.
        if (cell->m_iZone != zone)
        {
            LogMessage(LOG_POS, "Dungeon %d: NavZone %d has a center cell %d out of it!", dungeon.GetIndex(),
                       zone, centre);
            continue;
        }
        // Comes last, so a zone with a bad centre is reported even when it is a room.
        if (IsRoomZone(dungeon, zone))
            continue;
        return centre;
    }
    return 0;
}

// The parent dungeon every character listed in the zone shares, -1 when they differ or none.
int32_t DungeonOwningZone(const CActorSession& world, const CNavZone& zone)
{
    // Stays -1 for a zone that lists nobody. Unlike TeamOwningZone, this rule looks at neither the
    // state nor the kind of a character.
    int32_t owner = -1;
    for (int32_t i = 0; i < zone.m_aCharacters.Count(); ++i)
    {
        const CActorCharacter* character = world.GetCharacterById(zone.m_aCharacters[i]);
        if (!character)
            continue;
        if (i == 0)
            owner = character->GetParentDungeon();
        else if (character->GetParentDungeon() != owner)
            return -1;
    }
    return owner;
}

// The team every living non-NPC character listed in the zone shares, -1 when they differ or none.
int32_t TeamOwningZone(const CActorSession& world, const CNavZone& zone)
{
    int32_t team = -1;
    // Marks that a first character has counted. The team cannot tell this itself, and the first id
    // of the list may be one that is skipped.
    bool found = false;
    for (const uint16_t id : zone.m_aCharacters)
    {
        const CActorCharacter* character = world.GetCharacterById(id);
        // Skipped characters neither set the team nor break it: a gone unit of team 1 beside two
        // living ones of team 2 gives 2. Living units of teams 2 and 3 give -1.
        if (!character || character->IsGone() || character->GetKind() == ECharacterType::NPC)
            continue;
        if (!found)
        {
            found = true;
            team = character->GetTeam();
        }
        else if (character->GetTeam() != team)
            return -1;
    }
    return team;
}

// A zone owner read by one of the two rules, pushed sign-extended from its byte.
int OwningZone(lua_State* L, const char* name, int32_t (*owner)(const CActorSession&, const CNavZone&))
{
    CLuaArgs args(L, name, kBadArguments);
    args.Check(2, 2, "nn");
    // The zone lists only character ids, so the owner rules need the world to find the characters.
    const CActorSession* world = args.World();
    const CNavMap* grid = GridOf(args, args.Dungeon(1));
    const CNavZone* zone = grid ? ZoneOf(*grid, ZoneArgument(args, 2)) : nullptr;
    if (!world || !zone)
        return args.PushInt(-1);
    // The cast keeps the low byte with its sign: -1 stays -1, and 200 would come out as -56.
    return args.PushInt(static_cast<int8_t>(owner(*world, *zone)));
}
} // namespace

int dkIsNavigable(lua_State* L)
{
    CLuaArgs args(L, "dkIsNavigable");
    args.Check(2, 2, "nn");
    const int32_t index = args.Int(2);
    // Index 0 and negative ones answer false before the lookup, so they raise no message about the
    // index. Cell 0 is thus never navigable to a script, whatever its cell says.
    if (index < 1)
        return args.PushBool(false);
    const CNavCell* cell = CellOf(args, args.Dungeon(1), index);
    return args.PushBool(cell && cell->IsNavigable());
}

int dkSetNavMapFlag(lua_State* L)
{
    ChangeFlags(L, "dkSetNavMapFlag", true);
    return 0;
}

int dkRemoveNavMapFlag(lua_State* L)
{
    ChangeFlags(L, "dkRemoveNavMapFlag", false);
    return 0;
}

// (dungeon, cell, dungeon, cell): each cell has its own dungeon, so the two may lie in different
// grids. The answer is 0 when either is missing, and the second is not looked up once the first
// has failed.
int dkGetDistBetweenCells(lua_State* L)
{
    CLuaArgs args(L, "dkGetDistBetweenCells", kBadArguments);
    args.Check(4, 4, "nnnn");
    const CNavCell* first = CellOf(args, args.Dungeon(1), args.Int(2));
    const CNavCell* second = first ? CellOf(args, args.Dungeon(3), args.Int(4)) : nullptr;
    if (!second)
        return args.PushNumber(0.0);
    return args.PushNumber(GetCellDistance(*first, *second));
}

int dkGetCellsInRange(lua_State* L)
{
    CLuaArgs args(L, "dkGetCellsInRange", kBadArguments);
    args.Check(3, 3, "nnn");
    const CNavMap* grid = GridOf(args, args.Dungeon(1));
    const CNavCell* cell = grid ? grid->GetCell(args.Int(2)) : nullptr;
    if (!cell)
        return args.PushEmptyTable();
    Common::TArray<CNavCell*> cells;
    // The range is divided as an integer, so the rest is dropped: 250 gives 2, and anything from 0
    // to 99 gives 0.
    grid->GetCellsInSquare(args.Int(3) / 100, cells, cell->m_iX, cell->m_iY);
    return PushCells(args, *grid, cells);
}

int dkGetCharactersInRange(lua_State* L)
{
    CLuaArgs args(L, "dkGetCharactersInRange", kBadArguments);
    // The count has no upper limit here because the fourth argument may be left out.
    args.Check(3, -1, "nnn");
    CNavMap* grid = GridOf(args, args.Dungeon(1));
    const CNavCell* cell = grid ? grid->GetCell(args.Int(2)) : nullptr;
    if (!cell)
        return args.PushEmptyTable();
    // The fourth argument is read only when exactly four came; with any other count the flag is
    // true.
    const bool openOnly = args.Count() == 4 ? args.Truth(4) : true;
    Common::TArray<CActorCharacter*> found;
    // The range goes in as given, not divided by 100 as in dkGetCellsInRange.
    grid->GetCharactersInRange(*cell, args.Float(3), found, openOnly);
    Common::TArray<int32_t> ids;
    // The status filter belongs to this function: the grid's list may still hold units that
    // scripts must not see around a cell.
    for (const CActorCharacter* character : found)
        if (character && !character->HasStatus(kNotAroundMask))
            ids.Add(character->GetId());
    return args.PushIntTable(ids.Data(), ids.Count());
}

int dkGetAvailableCellsForPos(lua_State* L)
{
    CLuaArgs args(L, "dkGetAvailableCellsForPos", kBadArguments);
    args.Check(3, 3, "nnn");
    const CNavMap* grid = GridOf(args, args.Dungeon(1));
    CNavCell* cell = grid ? grid->GetCell(args.Int(2)) : nullptr;
    if (!cell || !cell->IsNavigable())
        return args.PushEmptyTable();
    const int32_t wanted = args.Int(3);
    Common::TArray<CNavCell*> cells;
    // The start cell is the first entry and counts towards the wanted number, so a wanted number
    // of 1 or less returns it alone.
    cells.Add(cell);
    for (const auto& direction : kFreeCellDirections)
    {
        // Tested once for each direction, not for each cell, so the table may exceed the wanted
        // number. With 2 wanted and open ground, the first direction adds three cells and four
        // come back. The most is 13, the start cell and four directions of three.
        if (cells.Count() >= wanted)
            break;
        for (const int32_t step : kFreeCellSteps)
        {
            const int32_t x = cell->m_iX + direction[0] * step;
            const int32_t y = cell->m_iY + direction[1] * step;
            // The first blocked step ends its direction, so no cell further along it is offered.
            // The bounds test must come first, as GetCellAt is called with the same coordinates.
            // The cells between the steps, such as the one at distance 1, are not looked at.
            if (!grid->IsInside(x, y) || !grid->GetCellAt(x, y)->IsNavigable())
                break;
            cells.Add(grid->GetCellAt(x, y));
        }
    }
    return PushCells(args, *grid, cells);
}

int dkGetAvailableCellDiag(lua_State* L)
{
    CLuaArgs args(L, "dkGetAvailableCellDiag", kBadArguments);
    args.Check(2, 2, "nn");
    const CNavMap* grid = GridOf(args, args.Dungeon(1));
    CNavCell* cell = grid ? grid->GetCell(args.Int(2)) : nullptr;
    if (!cell)
        return args.PushEmptyTable();
    Common::TArray<CNavCell*> cells;
    grid->GetAvailableCellsDiag(cell->m_iX, cell->m_iY, cells);
    if (cells.IsEmpty())
    {
        CLuaArgs::Message("No valid cells");
        return args.PushEmptyTable();
    }
    // Fills up with the start cell itself: three cells found become four entries, the last being
    // the start cell. Four or more stay as they are.
    while (cells.Count() < kDiagonalEntries)
        cells.Add(cell);
    return PushCells(args, *grid, cells);
}

int dkGetRandomZoneNode(lua_State* L)
{
    CLuaArgs args(L, "dkGetRandomZoneNode", kBadArguments);
    args.Check(1, 1, "n");
    CActorSession* world = args.World();
    const CActorDungeon* dungeon = args.DungeonAt(args.Dungeon(1));
    const CNavMap* grid = dungeon ? dungeon->GetGrid() : nullptr;
    // A missing world is reported with the same dungeon message as a missing grid.
    if (!world || !grid)
    {
        CLuaArgs::Message("dkGetRandomZoneNode: dungeonId error");
        return args.PushInt(0);
    }
    return args.PushInt(RandomZoneNode(*dungeon, *grid, world->GetRandom()));
}

int dkGetZoneFromCell(lua_State* L)
{
    CLuaArgs args(L, "dkGetZoneFromCell", kBadArguments);
    args.Check(2, 2, "nn");
    const CNavCell* cell = CellOf(args, args.Dungeon(1), args.Int(2));
    // Cells with no zone of their own answer whatever the cell stores; 0 is answered here only for
    // a missing cell.
    return args.PushInt(cell ? cell->m_iZone : 0);
}

int dkGetRoomFromCell(lua_State* L)
{
    CLuaArgs args(L, "dkGetRoomFromCell", kBadArguments);
    args.Check(2, 2, "nn");
    const CActorDungeon* dungeon = args.DungeonAt(args.Dungeon(1));
    const CNavMap* grid = dungeon ? dungeon->GetGrid() : nullptr;
    const CNavCell* cell = grid ? grid->GetCell(args.Int(2)) : nullptr;
    // A cell implies that the dungeon was found, so it can be dereferenced here. The room's id for
    // scripts is its zone index, and a cell in a zone without a room answers 0.
    if (!cell || !IsRoomZone(*dungeon, cell->m_iZone))
        return args.PushInt(0);
    return args.PushInt(cell->m_iZone);
}

int dkGetAdjacentZones(lua_State* L)
{
    CLuaArgs args(L, "dkGetAdjacentZones", kBadArguments);
    args.Check(2, 2, "nn");
    const CNavMap* grid = GridOf(args, args.Dungeon(1));
    const CNavCell* cell = grid ? grid->GetCell(args.Int(2)) : nullptr;
    const CNavZone* zone = cell ? ZoneOf(*grid, cell->m_iZone) : nullptr;
    if (!zone)
        return args.PushEmptyTable();
    // A zone without neighbours gives the same empty table as a missing cell or zone; only the
    // message tells them apart.
    if (zone->m_aNeighbours.IsEmpty())
    {
        CLuaArgs::Message("Zone with no neighbour??");
        return args.PushEmptyTable();
    }
    Common::TArray<int32_t> zones;
    for (const int16_t neighbour : zone->m_aNeighbours)
        zones.Add(neighbour);
    return args.PushIntTable(zones.Data(), zones.Count());
}

int dkGetZoneCenterCell(lua_State* L)
{
    CLuaArgs args(L, "dkGetZoneCenterCell", kBadArguments);
    args.Check(2, 2, "nn");
    const CNavMap* grid = GridOf(args, args.Dungeon(1));
    const CNavZone* zone = grid ? ZoneOf(*grid, ZoneArgument(args, 2)) : nullptr;
    return args.PushInt(zone ? zone->m_iCentreCell : 0);
}

int dkGetDungeonOwningZone(lua_State* L)
{
    return OwningZone(L, "dkGetDungeonOwningZone", DungeonOwningZone);
}

int dkGetTeamOwningZone(lua_State* L)
{
    return OwningZone(L, "dkGetTeamOwningZone", TeamOwningZone);
}

int dkRequestZonePath(lua_State* L)
{
    CLuaArgs args(L, "dkRequestZonePath", kBadArguments);
    args.Check(5, 5, "nnnnb");
    CActorSession* world = args.World();
    // Only a real boolean true asks for the count. The number 1 does not, so such a script gets
    // one result.
    const bool countWanted = args.IsBoolean(5) && args.Truth(5);
    bool found = false;
    Common::TArray<CNavZone*> zones;
    if (world)
    {
        // The zone searches read the grids of the world that runs this script.
        SetNavigationWorld(world);
        // Must follow SetNavigationWorld, since the search reads its grids from the world set
        // there.
        found = FindZonePathAcrossDungeons(0, args.Int(1), args.Int(2), args.DungeonByte(3), args.Int(4),
                                           &zones, false);
    }
    args.PushBool(found);
    if (!countWanted)
        return 1;
    // Pushed after the found flag, so a script receives the flag first and the number of zones
    // second. The return value must match the number of pushes.
    args.PushInt(zones.Count());
    return 2;
}

int dkGetHallCenterCell(lua_State* L)
{
    CLuaArgs args(L, "dkGetHallCenterCell", kBadArguments);
    args.Check(2, 2, "nn");
    const CNavMap* grid = GridOf(args, args.Dungeon(1));
    const CNavCell* cell = grid ? grid->GetCell(args.Int(2)) : nullptr;
    if (!cell)
        return args.PushInt(0);
    // A cell already far enough from the walls is its own answer, and no neighbour is looked at.
    if (cell->m_uWallDistance >= kHallWallDistance)
        return args.PushInt(grid->GetCellIndex(*cell));
    Common::TArray<CNavCell*> around;
    grid->GetCellsInSquare(1, around, cell->m_iX, cell->m_iY);
    const CNavCell* best = cell;
    // The loop does not stop at the first match, so the last fitting neighbour in the grid's order
    // wins. When none fits, the cell asked about comes back.
    for (const CNavCell* neighbour : around)
        if (neighbour->m_uWallDistance >= kHallWallDistance)
            best = neighbour;
    return args.PushInt(grid->GetCellIndex(*best));
}
} // namespace Gnar::LuaBindings

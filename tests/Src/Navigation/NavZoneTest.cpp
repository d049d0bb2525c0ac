// Navigation zones: linking as cells are assigned, zone searches within and across dungeons
// (closed zones, the fog filter) and the range walk that collects characters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Src/Navigation/NavMap.h"
#include "Src/Navigation/NavTestWorld.h"
#include "Src/Navigation/NavZone.h"
#include "Src/Navigation/ZonePath.h"

using namespace Gnar;

namespace
{
// Assigns each digit cell of the text (same size as the grid) to that zone, in index
// order, adding zones up to the largest digit; each zone's centre is its first cell.
void AssignZones(CNavMap& grid, const std::string& zones)
{
    // Without the line breaks a digit's position equals its cell's index.
    std::string digits;
    for (const char c : zones)
        if (c != '\n')
            digits += c;
    // A failed ASSERT leaves only this helper; the calling test runs on with the zones unassigned.
    ASSERT_EQ(int32_t(digits.size()), grid.GetCellCount());
    int16_t highest = 0;
    for (const char c : digits)
        if (c >= '1' && c <= '9')
            highest = std::max<int16_t>(highest, int16_t(c - '0'));
    // Zone numbers are indexes, so the highest digit 4 needs a count of 5, zone 0 included.
    while (grid.GetZoneCount() <= highest)
        grid.AddZone();
    std::vector<bool> centred(size_t(highest + 1), false);
    for (int32_t i = 0; i < int32_t(digits.size()); ++i)
    {
        // A 0 leaves the cell's zone as it was instead of clearing it, so several calls can build
        // up one layout in a chosen order.
        if (digits[size_t(i)] < '1' || digits[size_t(i)] > '9')
            continue;
        const int16_t zone = int16_t(digits[size_t(i)] - '0');
        // Linking happens inside this call and looks at cells that already have a zone, so the
        // index order of the loop decides the order of the neighbour lists.
        grid.SetCellZone(*grid.GetCell(i), zone);
        if (!centred[size_t(zone)])
            grid.GetZone(zone)->m_iCentreCell = i;
        centred[size_t(zone)] = true;
    }
}

std::vector<int> Indexes(const Common::TArray<CNavZone*>& zones)
{
    std::vector<int> indexes;
    for (const CNavZone* zone : zones)
        indexes.push_back(zone->m_iIndex);
    return indexes;
}

// The order of linking is kept, and the tests compare it.
std::vector<int> Neighbours(const CNavZone& zone)
{
    return std::vector<int>(zone.m_aNeighbours.begin(), zone.m_aNeighbours.end());
}

// Zones 1-2 and 4-3 side by side, 1-4 and 2-3 above each other.
const char* const kSquare = "....\n....\n....\n....\n";
const char* const kSquareZones = "1122\n1122\n4433\n4433\n";
} // namespace

TEST(NavZoneTest, CellsLinkTheirZoneWithTheirNeighboursZonesOnce)
{
    auto grid = NavTest::MakeGrid(kSquare);
    AssignZones(*grid, kSquareZones);
    EXPECT_EQ(Neighbours(*grid->GetZone(1)), (std::vector<int>{2, 4}));
    EXPECT_EQ(Neighbours(*grid->GetZone(2)), (std::vector<int>{1, 3}));
    // Cell (2, 2) is the first of zone 3. It links with zone 4 on its left before zone 2 above it,
    // hence 4 comes first.
    EXPECT_EQ(Neighbours(*grid->GetZone(3)), (std::vector<int>{4, 2}));
    EXPECT_EQ(Neighbours(*grid->GetZone(4)), (std::vector<int>{1, 3}));
    EXPECT_TRUE(grid->GetZone(0)->m_aNeighbours.IsEmpty()) << "zone 0 links nothing";
    EXPECT_EQ(grid->GetCellAt(3, 3)->m_iZone, 3);
}

TEST(NavZoneTest, ZonesTouchingOnlyThroughColumnsOrRowsZeroAndOneStayUnlinked)
{
    // Column 0 first, then column 1: a cell of column 1 never looks left.
    auto columns = NavTest::MakeGrid("...\n...\n");
    AssignZones(*columns, "100\n100\n");
    // The zeros keep column 0 in zone 1, so the zones now lie side by side as 120 in both rows and
    // still have no link.
    AssignZones(*columns, "020\n020\n");
    EXPECT_TRUE(columns->GetZone(1)->m_aNeighbours.IsEmpty());
    EXPECT_TRUE(columns->GetZone(2)->m_aNeighbours.IsEmpty());

    auto rows = NavTest::MakeGrid("..\n..\n..\n");
    AssignZones(*rows, "11\n00\n00\n");
    AssignZones(*rows, "00\n22\n00\n");
    EXPECT_TRUE(rows->GetZone(1)->m_aNeighbours.IsEmpty());
    // Cell (0, 2) finds zone 2 above it and links, which rows 0 and 1 did not do.
    AssignZones(*rows, "00\n00\n33\n");
    EXPECT_EQ(Neighbours(*rows->GetZone(3)), (std::vector<int>{2})) << "row 2 looks up";
}

TEST(NavZoneTest, ZoneSearchFindsAPathOverOpenZones)
{
    NavTest::CTestWorld world;
    CNavMap& grid = world.AddDungeon(1, kSquare);
    AssignZones(grid, kSquareZones);
    Common::TArray<CNavZone*> list;
    // Puts an entry in the list first, so that an empty list afterwards proves the search cleared
    // it.
    list.Add(grid.GetZone(2));
    EXPECT_TRUE(FindZonePath(0, 1, 3, 3, &list, false));
    EXPECT_TRUE(list.IsEmpty()) << "start = goal: true with an empty list";

    EXPECT_TRUE(FindZonePath(0, 1, 1, 3, &list, false));
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list[0]->m_iIndex, 3) << "goal first, start left out";
    // Routes 1-2-3 and 1-4-3 are equally long, so either zone is accepted in the middle.
    EXPECT_TRUE(list[1]->m_iIndex == 2 || list[1]->m_iIndex == 4);

    // With zone 2 shut, 1-4-3 is the only route left and the result can be checked exactly.
    grid.GetZone(2)->m_bOpen = false;
    EXPECT_TRUE(FindZonePath(0, 1, 1, 3, &list, false));
    EXPECT_EQ(Indexes(list), (std::vector<int>{3, 4})) << "closed zones are never crossed";
    grid.GetZone(4)->m_bOpen = false;
    EXPECT_FALSE(FindZonePath(0, 1, 1, 3, &list, false));
    EXPECT_EQ(Indexes(list), (std::vector<int>{3, 4})) << "a failed search leaves the list alone";
    // The list is optional; without it the search still reports whether there is a path.
    EXPECT_TRUE(FindZonePath(0, 1, 1, 3, nullptr, false) == false);

    EXPECT_FALSE(FindZonePath(0, 1, 1, 2, &list, false)) << "a closed goal";
    // Zone 2 is still closed from above. The last argument lets the search end in a closed goal.
    EXPECT_TRUE(FindZonePath(0, 1, 1, 2, &list, true));
    EXPECT_EQ(Indexes(list), (std::vector<int>{2}));
    // Zone 3 itself is open, but both ways to it lead through a closed zone, which the last
    // argument does not excuse.
    EXPECT_FALSE(FindZonePath(0, 1, 1, 3, &list, true)) << "only the goal may be closed";
    EXPECT_FALSE(FindZonePath(0, 7, 1, 3, &list, true)) << "no such dungeon";
}

TEST(NavZoneTest, InTheCentralZoneAPlayersFogHidesZones)
{
    // Zones 1 and 4 on the left half, 2 and 3 on the right; centres at x 50 and 850.
    const std::string floor = "................\n................\n................\n................\n";
    const std::string zones = "1111111122222222\n1111111122222222\n4444444433333333\n4444444433333333\n";
    NavTest::CTestWorld world;
    // Dungeon 0 is the one the fog applies to; the first argument of each search is the player
    // whose fog counts.
    CNavMap& central = world.AddDungeon(0, floor);
    AssignZones(central, zones);
    CPlayerFogOfWar& fog = world.AddFog(1, 0.0f, 0.0f, 1600.0f, 400.0f);
    // AddFog does not set this, so the test can switch the fog off and on while the player's
    // record stays.
    world.m_bFogCreated = true;

    EXPECT_FALSE(FindZonePath(1, 0, 1, 3, nullptr, false)) << "everything unexplored";
    EXPECT_TRUE(FindZonePath(0, 0, 1, 3, nullptr, false)) << "no fog player";
    EXPECT_TRUE(FindZonePath(2, 0, 1, 3, nullptr, false)) << "a player without a record";
    world.m_bFogCreated = false;
    EXPECT_TRUE(FindZonePath(1, 0, 1, 3, nullptr, false)) << "no fog created";
    world.m_bFogCreated = true;

    // Explore around (1200, 150): the centres of zones 2 and 3 come out of the fog.
    fog.AddCircle(1200.0f, 150.0f, 100.0f);
    fog.FinishRebuild();
    Common::TArray<CNavZone*> list;
    EXPECT_TRUE(FindZonePath(1, 0, 1, 3, &list, false));
    // Zone 4 is still hidden, so the route through zone 2 is forced and the list is exact.
    EXPECT_EQ(Indexes(list), (std::vector<int>{3, 2}));
    EXPECT_FALSE(FindZonePath(1, 0, 2, 4, &list, false)) << "zone 4 is still in fog";

    CNavMap& other = world.AddDungeon(1, floor);
    AssignZones(other, zones);
    // The same player and the same pair of zones failed in dungeon 0 just above, so only the
    // dungeon makes the difference.
    EXPECT_TRUE(FindZonePath(1, 1, 2, 4, nullptr, false)) << "fog only filters the central zone";
}

TEST(NavZoneTest, SearchesAcrossDungeonsGoThroughTheGateways)
{
    NavTest::CTestWorld world;
    Common::TArray<CNavZone*> list;
    // The world has no dungeon yet, which shows that zone 0 is answered before any grid is looked
    // up.
    EXPECT_TRUE(FindZonePathAcrossDungeons(0, 1, 0, 2, 3, &list, false)) << "start zone 0: no search at all";

    CNavMap& west = world.AddDungeon(1, kSquare);
    AssignZones(west, kSquareZones);
    CNavMap& east = world.AddDungeon(2, kSquare);
    AssignZones(east, kSquareZones);
    EXPECT_FALSE(FindZonePathAcrossDungeons(0, 1, 1, 2, 3, &list, false)) << "no gateway yet";
    // Index 15 is cell (3, 3) of the 4 by 4 grid.
    world.SetGateway(1, 2, 15); // in zone 3 of the west
    world.SetGateway(2, 1, 0);  // in zone 1 of the east
    // The first leg runs in the west from zone 1 to zone 3, where the gateway lies; the second
    // starts in the east at the cell of the gateway back, zone 1, and goes to zone 2.
    EXPECT_TRUE(FindZonePathAcrossDungeons(0, 1, 1, 2, 2, &list, false));
    EXPECT_EQ(Indexes(list), (std::vector<int>{2})) << "the list keeps the last leg";
    EXPECT_TRUE(FindZonePathAcrossDungeons(0, 1, 1, 1, 2, &list, false));
    EXPECT_EQ(Indexes(list), (std::vector<int>{2})) << "within one dungeon";

    east.GetZone(2)->m_bOpen = false;
    east.GetZone(4)->m_bOpen = false;
    // The west leg still works; in the east zone 3 can no longer be reached from arrival zone 1.
    EXPECT_FALSE(FindZonePathAcrossDungeons(0, 1, 1, 2, 3, &list, false));
    west.GetZone(2)->m_bOpen = false;
    west.GetZone(4)->m_bOpen = false;
    // The goal is now the arrival zone itself, so the second leg would be trivial and the failure
    // can only come from the west.
    EXPECT_FALSE(FindZonePathAcrossDungeons(0, 1, 1, 2, 1, &list, false)) << "the first leg fails";
    // A grid of 16 cells has no index 99. Zone 2 of the west is opened again so that the first leg
    // succeeds and only the arrival can fail.
    world.SetGateway(2, 1, 99);
    west.GetZone(2)->m_bOpen = true;
    EXPECT_FALSE(FindZonePathAcrossDungeons(0, 1, 1, 2, 1, &list, false)) << "the arrival cell is missing";
}

TEST(NavZoneTest, RangeWalksCollectEachZoneOnceWithinTheRange)
{
    NavTest::CTestWorld world;
    CNavMap& grid = world.AddDungeon(1, kSquare);
    AssignZones(grid, kSquareZones);
    // Comes after AssignZones because a character is listed in the zone its cell has at this
    // moment.
    world.AddCharacter(1, 1, 0, 0);
    world.AddCharacter(2, 1, 3, 0);
    world.AddCharacter(3, 1, 3, 3);
    world.AddCharacter(4, 1, 2, 3);
    // Stands at (1, 1), near the start of the walks, yet appears in none of the expected lists
    // because of this flag.
    world.AddCharacter(5, 1, 1, 1).m_uStateFlags = 0x800000; // gone
    world.AddCharacter(6, 1, 0, 3);

    Common::TArray<CActorCharacter*> found;
    grid.GetCharactersInRange(*grid.GetCellAt(0, 0), 1000.0f, found, false);
    // The walk goes deep first: zone 1, its first neighbour 2, from there 3 with characters 3 and
    // 4, then 4 with character 6.
    EXPECT_EQ(NavTest::Ids(found), (std::vector<uint16_t>{1, 2, 3, 4, 6}))
        << "zone 3 is linked twice, walked once";

    found.RemoveAll();
    // Cells are 100 apart: characters 2 and 6 are 300 away and pass, character 4 at (2, 3) is
    // about 361 away and character 3 about 424.
    grid.GetCharactersInRange(*grid.GetCellAt(0, 0), 320.0f, found, false);
    EXPECT_EQ(NavTest::Ids(found), (std::vector<uint16_t>{1, 2, 6})) << "each character by its own distance";

    found.RemoveAll();
    grid.GetZone(2)->m_bOpen = false;
    grid.GetCharactersInRange(*grid.GetCellAt(0, 0), 1000.0f, found, true);
    // Zone 1 now leads only to zone 4, so character 6 comes before 3 and 4.
    EXPECT_EQ(NavTest::Ids(found), (std::vector<uint16_t>{1, 6, 3, 4}))
        << "closed zone 2 left out, 3 reached by 4";

    found.RemoveAll();
    grid.GetCharactersInRange(*grid.GetCellAt(0, 0), 100.0f, found, false);
    // The centre of zone 2 is cell (2, 0), 200 away, and that of zone 4 is (0, 2), also 200 away.
    EXPECT_EQ(NavTest::Ids(found), (std::vector<uint16_t>{1})) << "zone 2's centre lies beyond: not entered";

    found.RemoveAll();
    // Kept to show that the call below does not begin a new walk of its own.
    const int32_t stamp = grid.GetVisitStamp();
    grid.CollectInZoneRange(*grid.GetCellAt(3, 3), *grid.GetZone(4), 1000.0f, 1000.0f, found, false);
    // Characters 1, 3 and 4 are also within 1000 of the cell, but their zones are not entered from
    // zone 4.
    EXPECT_EQ(NavTest::Ids(found), (std::vector<uint16_t>{6})) << "a centre beyond the range: that zone only";
    EXPECT_EQ(grid.GetVisitStamp(), stamp);

    found.RemoveAll();
    grid.GetCharactersInRangeOf(world.FindCharacter(3), 150.0f, found);
    // The walk starts from the character's own cell and includes the character itself: 3 is at
    // distance 0 and 4 at 100.
    EXPECT_EQ(NavTest::Ids(found), (std::vector<uint16_t>{3, 4}));
}

// The grid's save format, cell references and cell lists, and the reader's refusal of
// damaged streams.
#include <gtest/gtest.h>

#include <random>

#include "Common/Serialization/SerialTestSupport.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Navigation/NavTestWorld.h"
#include "Src/Navigation/NavZone.h"
#include "Src/Navigation/SerializeCellRef.h"

using namespace Gnar;
using SerialTest::Bytes;

namespace
{
// A 2 x 1 grid: floor, then a wall of tile 25, both in zone 0.
constexpr int32_t kNoNeighbour = 1 << 20;

// Zone 0 lists the given neighbour, or none.
Bytes TwoCellGridBytes(int32_t width = 2, int32_t height = 1, int16_t secondZone = 0,
                       int32_t neighbour = kNoNeighbour)
{
    // The sizes are cast to unsigned, so a height of -1 goes in as 0xFFFFFFFF. Two cells follow
    // whatever sizes are passed; with the default arguments the stream is 68 bytes long.
    Bytes bytes = SerialTest::Stream({{uint32_t(width), 4}, {uint32_t(height), 4}});
    SerialTest::Put32(bytes, 1);  // one zone
    SerialTest::Put64(bytes, 1);  // its buffer id
    SerialTest::Put64(bytes, 2);  // zone 0's object id
    SerialTest::Put(bytes, 0, 2); // index
    SerialTest::Put32(bytes, 0);  // no characters
    SerialTest::Put64(bytes, 0);
    // The marker 1 << 20 does not fit in 16 bits, so each index the two-byte field can hold,
    // negative ones included, stays free for a test to pass.
    const bool listed = neighbour != kNoNeighbour;
    SerialTest::Put32(bytes, listed ? 1 : 0); // neighbours
    // A list with an entry carries a nonzero buffer id, an empty one carries 0 after its zero
    // count.
    SerialTest::Put64(bytes, listed ? 9 : 0);
    if (listed)
        SerialTest::Put(bytes, uint16_t(neighbour), 2);
    SerialTest::Put32(bytes, 0);          // centre cell
    SerialTest::Put(bytes, Navigable, 2); // cell 0
    SerialTest::Put(bytes, 0, 1);
    SerialTest::Put(bytes, 0, 2);
    SerialTest::Put(bytes, Wall, 2); // cell 1
    SerialTest::Put(bytes, 25, 1);
    // A zone of -1 is stored as 0xFFFF.
    SerialTest::Put(bytes, uint16_t(secondZone), 2);
    return bytes;
}

// A failed read must leave nothing half built: no cells, no width and not even zone 0.
void ExpectEmpty(const CNavMap& grid)
{
    EXPECT_EQ(grid.GetCellCount(), 0);
    EXPECT_EQ(grid.GetWidth(), 0);
    EXPECT_EQ(grid.GetZoneCount(), 0);
}
} // namespace

TEST(NavMapSaveTest, GridSavesItsSizesZonesAndCellsInThisByteOrder)
{
    // The comparison is byte for byte, so a changed field width or order in the writer fails here
    // even if the reader is changed to match.
    auto grid = NavTest::MakeGrid(".W\n");
    EXPECT_EQ(SerialTest::WriteBytes(*grid), TwoCellGridBytes());
}

TEST(NavMapSaveTest, GridReadsBackWithZonesAndFreshWallDistances)
{
    auto grid = NavTest::MakeGrid("#####\n#...#\n#...#\n#####\n");
    const int16_t room = grid->AddZone();
    // The room takes (2, 1) and (2, 2) and the hall takes (3, 2), so the two zones touch along one
    // edge. The test adds no neighbour itself; the link it expects after reading comes from this
    // contact.
    grid->SetCellZone(*grid->GetCellAt(2, 1), room);
    grid->SetCellZone(*grid->GetCellAt(2, 2), room);
    const int16_t hall = grid->AddZone();
    grid->SetCellZone(*grid->GetCellAt(3, 2), hall);
    grid->GetZone(room)->m_aCharacters.Add(17);
    // Cell 7 of a grid 5 wide is column 2, row 1 (2 + 1 * 5), a cell of the room.
    grid->GetZone(room)->m_iCentreCell = 7;
    // The saved layout has no field for this flag, so the closed state cannot survive the round
    // trip.
    grid->GetZone(hall)->m_bOpen = false;
    const Bytes bytes = SerialTest::WriteBytes(*grid);

    CNavMap copy;
    ASSERT_TRUE(SerialTest::ReadBytes(copy, bytes));
    ASSERT_EQ(copy.GetWidth(), 5);
    ASSERT_EQ(copy.GetHeight(), 4);
    ASSERT_EQ(copy.GetZoneCount(), 3) << "the saved zones, no extra zone 0";
    for (int32_t i = 0; i < copy.GetCellCount(); ++i)
    {
        EXPECT_EQ(copy.GetCell(i)->m_uFlags, grid->GetCell(i)->m_uFlags);
        EXPECT_EQ(copy.GetCell(i)->m_uTileType, grid->GetCell(i)->m_uTileType);
        EXPECT_EQ(copy.GetCell(i)->m_iZone, grid->GetCell(i)->m_iZone);
        // Distances are not part of the stream, which holds only flags, tile and zone for a cell.
        // Equal values here mean that reading worked them out again.
        EXPECT_EQ(copy.GetCell(i)->m_uWallDistance, grid->GetCell(i)->m_uWallDistance) << "cell " << i;
    }
    const CNavZone& readRoom = *copy.GetZone(room);
    EXPECT_EQ(readRoom.m_iIndex, room);
    ASSERT_EQ(readRoom.m_aCharacters.Count(), 1);
    EXPECT_EQ(readRoom.m_aCharacters[0], 17);
    // Only the hall is listed, although cells of zone 0 surround the room as well.
    ASSERT_EQ(readRoom.m_aNeighbours.Count(), 1);
    EXPECT_EQ(readRoom.m_aNeighbours[0], hall);
    EXPECT_EQ(readRoom.m_iCentreCell, 7);
    EXPECT_TRUE(copy.GetZone(hall)->m_bOpen) << "a zone read back is open";
}

TEST(NavMapSaveTest, AZoneSavedAsMinusOneReadsAsZero)
{
    CNavMap grid;
    // The second cell's zone arrives as 0xFFFF. It is mapped to zone 0 rather than refused, unlike
    // the zone 5 that the damaged streams try.
    ASSERT_TRUE(SerialTest::ReadBytes(grid, TwoCellGridBytes(2, 1, -1)));
    EXPECT_EQ(grid.GetCellAt(1, 0)->m_iZone, 0);
    EXPECT_EQ(grid.GetCellAt(1, 0)->m_uTileType, 25);
    // The floor cell lies beside the wall, so its distance worked out on reading is 1.
    EXPECT_EQ(grid.GetCellAt(0, 0)->m_uWallDistance, 1);
}

TEST(NavMapSaveTest, DamagedGridStreamsFailAndLeaveNoGrid)
{
    struct SCase
    {
        const char* name;
        Bytes bytes;
    };
    // A 1 x 1 grid that announces three zones: a buffer id, then the object ids 2, 3 and 4
    // together, before the zone bodies that the loop appends.
    Bytes manyZones = SerialTest::Stream({{1, 4}, {1, 4}, {3, 4}, {1, 8}, {2, 8}, {3, 8}, {4, 8}});
    for (int i = 0; i < 3; ++i)
    {
        SerialTest::Put(manyZones, uint16_t(i), 2);
        SerialTest::Put32(manyZones, 0), SerialTest::Put64(manyZones, 0);
        SerialTest::Put32(manyZones, 0), SerialTest::Put64(manyZones, 0);
        SerialTest::Put32(manyZones, 0);
    }
    // Five zero bytes make one whole cell: two of flags, one of tile and two of zone. The stream
    // is complete, so its length is no reason to refuse it.
    SerialTest::Put(manyZones, 0, 5);
    // With one zone in the list the only valid neighbour index is 0, so 1 is already outside. The
    // neighbour -7 is stored as 65529 and has to be refused as well.
    const SCase cases[] = {
        {"width 0", TwoCellGridBytes(0, 1)},
        {"width 1025", TwoCellGridBytes(1025, 1)},
        {"negative height", TwoCellGridBytes(2, -1)},
        {"a cell in zone 5 of 1", TwoCellGridBytes(2, 1, 5)},
        {"three zones for one cell", manyZones},
        {"a neighbour outside the zone list", TwoCellGridBytes(2, 1, 0, 1)},
        {"a negative neighbour", TwoCellGridBytes(2, 1, 0, -7)},
    };
    for (const SCase& test : cases)
    {
        CNavMap grid;
        EXPECT_FALSE(SerialTest::ReadBytes(grid, test.bytes)) << test.name;
        ExpectEmpty(grid);
    }

    const Bytes good = TwoCellGridBytes();
    // Cuts the good stream at each length from 0 to 67 bytes, so the end falls once inside or
    // between all of its fields. The full 68 bytes are not tried here.
    for (size_t length = 0; length < good.size(); ++length)
    {
        CNavMap grid;
        EXPECT_FALSE(SerialTest::ReadBytes(grid, Bytes(good.begin(), good.begin() + long(length)))) << length;
        ExpectEmpty(grid);
    }
}

TEST(NavMapSaveTest, AGridReadFromAStreamReplacesTheOldOne)
{
    // The old grid is larger in both respects, with 8 cells and 2 zones, so anything kept from it
    // would show in the counts.
    auto grid = NavTest::MakeGrid("....\n....\n");
    grid->AddZone();
    ASSERT_TRUE(SerialTest::ReadBytes(*grid, TwoCellGridBytes()));
    EXPECT_EQ(grid->GetCellCount(), 2);
    EXPECT_EQ(grid->GetZoneCount(), 1);
}

TEST(NavMapSaveTest, CellReferencesAndListsSaveColumnAndRow)
{
    auto grid = NavTest::MakeGrid("...\n...\n");
    CNavCell* none = nullptr;
    CNavCell* cell = grid->GetCellAt(2, 1);
    Common::TArray<CNavCell*> list;
    list.Add(grid->GetCellAt(1, 0));
    list.Add(grid->GetCellAt(0, 1));
    // The same kind of callback serves writing and reading, so the reader below must make its
    // calls in this order.
    auto root = SerialTest::MakeRoot(
        [&](ZorRenderer::Serializer s)
        {
            SerializeCellRef(grid.get(), s, none);
            SerializeCellRef(grid.get(), s, cell);
            SerializeCellRefArray(grid.get(), s, list);
        });
    const Bytes bytes = SerialTest::WriteBytes(root);
    // The null reference is a lone flag byte 1. The cell (2, 1) is flag 0, then column and row in
    // two bytes each. The list is a four-byte count and then column and row pairs, with no null
    // flag.
    EXPECT_EQ(bytes,
              SerialTest::Stream({{1, 1}, {0, 1}, {2, 2}, {1, 2}, {2, 4}, {1, 2}, {0, 2}, {0, 2}, {1, 2}}));

    // Starts on a real cell, so that a reader which cleared the reference on the null flag would
    // be noticed.
    CNavCell* keep = grid->GetCellAt(0, 0);
    CNavCell* readCell = nullptr;
    Common::TArray<CNavCell*> readList;
    readList.Add(grid->GetCellAt(2, 0));
    auto reader = SerialTest::MakeRoot(
        [&](ZorRenderer::Serializer s)
        {
            SerializeCellRef(grid.get(), s, keep);
            SerializeCellRef(grid.get(), s, readCell);
            SerializeCellRefArray(grid.get(), s, readList);
        });
    ASSERT_TRUE(SerialTest::ReadBytes(reader, bytes));
    EXPECT_EQ(keep, grid->GetCellAt(0, 0)) << "a null flag leaves the reference as it was";
    EXPECT_EQ(readCell, cell);
    ASSERT_EQ(readList.Count(), 3) << "reading appends";
    EXPECT_EQ(readList[1], list[0]);
    EXPECT_EQ(readList[2], list[1]);

    struct SCase
    {
        const char* name;
        Bytes bytes;
    };
    // The grid is 3 x 2, so column 3 and row 2 are the first ones outside, and 0xFFFF is a row of
    // -1. The huge count has to fail although only one cell follows it.
    const SCase bad[] = {
        {"column outside", SerialTest::Stream({{0, 1}, {3, 2}, {0, 2}})},
        {"negative row", SerialTest::Stream({{0, 1}, {0, 2}, {0xFFFF, 2}})},
        {"list cell outside", SerialTest::Stream({{1, 4}, {0, 2}, {2, 2}})},
        {"count beyond the stream", SerialTest::Stream({{0x7FFFFFFF, 4}, {0, 2}, {0, 2}})},
    };
    for (const SCase& test : bad)
    {
        CNavCell* target = nullptr;
        Common::TArray<CNavCell*> targets;
        // A single reference takes 1 + 2 + 2 = 5 bytes, while both list cases take 4 + 2 + 2 = 8,
        // so the length tells which reader to use. A new case must keep to this.
        const bool isList = test.bytes.size() != 5;
        auto one = SerialTest::MakeRoot(
            [&](ZorRenderer::Serializer s)
            {
                if (isList)
                    SerializeCellRefArray(grid.get(), s, targets);
                else
                    SerializeCellRef(grid.get(), s, target);
            });
        EXPECT_FALSE(SerialTest::ReadBytes(one, test.bytes)) << test.name;
        EXPECT_EQ(target, nullptr) << test.name;
    }
}

TEST(NavMapSaveTest, RandomAndFlippedGridStreamsNeverCrash)
{
    // The fixed seed gives the same streams on each run, so a failing round can be repeated.
    std::mt19937 random(18);
    auto source = NavTest::MakeGrid("#####\n#..W#\n#.T.#\n#####\n");
    // Zone 0 exists already, so the added zone gets index 1, which the next line relies on.
    source->SetCellZone(*source->GetCellAt(1, 1), source->AddZone());
    source->GetZone(1)->m_aCharacters.Add(3);
    const Bytes good = SerialTest::WriteBytes(*source);
    for (int round = 0; round < 400; ++round)
    {
        Bytes bytes = good;
        // Even rounds flip three bits of a good stream, which keeps most of it plausible and
        // reaches deep into the reader. Odd rounds are pure noise of 0 to 63 bytes.
        if (round % 2 == 0)
        {
            for (int flips = 0; flips < 3; ++flips)
                bytes[random() % bytes.size()] ^= uint8_t(1u << (random() % 8));
        }
        else
        {
            bytes.resize(random() % 64);
            for (uint8_t& byte : bytes)
                byte = uint8_t(random());
        }
        CNavMap grid;
        // Either result is accepted, since a flipped bit may still give a readable grid. What
        // counts is that a failure leaves the grid empty and a success leaves no cell with a zone
        // index past the zone list.
        if (!SerialTest::ReadBytes(grid, bytes))
        {
            ExpectEmpty(grid);
            continue;
        }
        for (int32_t i = 0; i < grid.GetCellCount(); ++i)
            ASSERT_LT(grid.GetCell(i)->m_iZone, grid.GetZoneCount());
    }
}

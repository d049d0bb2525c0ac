// The search for a hero ladder's place on the room-build fixture's grid: zones in bands of four
// columns (the entrance room, a kitchen, then free zones), floor up to a rock face whose first
// column is wall tiles; the rooms drawn on the generator, the place found and replaced, and the
// cells marked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Common/Random.h"
#include "Src/Actors/Dungeon/LadderSearch.h"
#include "Src/Navigation/NavCell.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Navigation/NavZone.h"
#include "Src/Request/RoomBuildFixture.h"

using namespace Gnar;

namespace
{
constexpr int kSide = 20;
constexpr int kBand = 4;
constexpr int kWallColumn = 16;

class LadderSearchTest : public BuildTest::CRoomBuildTest
{
protected:
    void SetUp() override
    {
        CRoomBuildTest::SetUp();
        std::string text;
        for (int y = 0; y < kSide; ++y)
            text += std::string(kWallColumn, '.') + std::string(kSide - kWallColumn, '#') + "\n";
        SetGrid(text);
        for (int y = 0; y < kSide; ++y)
            At(kWallColumn, y)->m_uTileType = 16;
        for (int32_t i = 0; i < Grid().GetCellCount(); ++i)
            Grid().GetCell(i)->m_iZone = 0;
        // Zone 0 stands for none.
        if (Grid().GetZoneCount() == 0)
            Grid().AddZone();
        for (int16_t& zone : m_zones)
            zone = Grid().AddZone();
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                Grid().SetCellZone(*At(x, y), m_zones[x / kBand]);
        for (int k = 0; k < kSide / kBand; ++k)
            Grid().GetZone(m_zones[k])->m_iCentreCell = Index(k * kBand + 1, kSide / 2);
        m_random.Seed(4242);
        m_replica.Seed(4242);
    }
    int32_t Index(int32_t x, int32_t y) { return Grid().GetCellIndex(*At(x, y)); }
    CLadderSearch::SRoom Room(int band, int32_t type) const { return {m_zones[band], type, m_zones[band]}; }
    std::vector<std::pair<int, int>> Marked()
    {
        std::vector<std::pair<int, int>> cells;
        for (int x = 0; x < kSide; ++x)
            for (int y = 0; y < kSide; ++y)
                if (At(x, y)->HasFlags(TrapWall))
                    cells.push_back({x, y});
        return cells;
    }

    int16_t m_zones[kSide / kBand] = {};
    Common::CRandom m_random;
    Common::CRandom m_replica;
};

TEST_F(LadderSearchTest, ALaterFitOnTheRightReplacesTheFirstAndEveryFitIsMarked)
{
    Common::TArray<CLadderSearch::SRoom> rooms;
    rooms.Add(Room(0, CLadderSearch::kEntrance));
    rooms.Add(Room(1, 4));
    const CLadderSearch::SPlace place = CLadderSearch(Grid(), kDungeon, m_random, rooms).Find(m_zones[0]);
    // The kitchen's neighbour band 2 leads to band 3, which touches no room: the only candidate,
    // taken without a draw. Around its anchor (13, 10) the floor two cells from the wall column
    // is column 14, rows 6 to 14: it fits on rows 6, 9 and 12, each fit taking the place.
    EXPECT_EQ(place.cell, Index(kWallColumn, 12));
    EXPECT_EQ(place.angle, 270);
    std::vector<std::pair<int, int>> expected;
    for (int y : {6, 9, 12})
        expected.push_back({14, y});
    for (int y = 5; y <= 13; ++y)
        expected.push_back({kWallColumn, y});
    EXPECT_EQ(Marked(), expected);
    // One draw: the room of the two; with one room or one candidate left nothing is drawn.
    m_replica.Rand32Range(1, 0);
    EXPECT_EQ(m_random.Rand32(), m_replica.Rand32());
}

TEST_F(LadderSearchTest, OnlyEntranceTreasureAndGatewayRoomsGiveNoPlaceAndStopDrawing)
{
    Common::TArray<CLadderSearch::SRoom> rooms;
    rooms.Add(Room(0, CLadderSearch::kEntrance));
    rooms.Add(Room(1, CLadderSearch::kTreasure));
    rooms.Add(Room(2, CLadderSearch::kGateway));
    const CLadderSearch::SPlace place = CLadderSearch(Grid(), kDungeon, m_random, rooms).Find(m_zones[0]);
    EXPECT_EQ(place.cell, 0);
    EXPECT_EQ(place.angle, -1);
    EXPECT_TRUE(Marked().empty());
    // Three rooms, then two: two draws in the first attempt, none in the nine after it.
    m_replica.Rand32Range(2, 0);
    m_replica.Rand32Range(1, 0);
    EXPECT_EQ(m_random.Rand32(), m_replica.Rand32());
}

TEST_F(LadderSearchTest, ARoomBeyondTheCandidateKeepsItOutAndNoPlaceIsFound)
{
    // A room in band 4 touches band 3: band 2's scan drops band 3, so no zone is tried.
    Common::TArray<CLadderSearch::SRoom> rooms;
    rooms.Add(Room(0, CLadderSearch::kEntrance));
    rooms.Add(Room(1, 4));
    rooms.Add(Room(4, 4));
    const CLadderSearch::SPlace place = CLadderSearch(Grid(), kDungeon, m_random, rooms).Find(m_zones[0]);
    EXPECT_EQ(place.cell, 0);
    EXPECT_EQ(place.angle, -1);
    EXPECT_TRUE(Marked().empty());
}
} // namespace

// The ground's tile changes: dug cells become Navigable floor unless they are walls, built
// rooms get their tile, and the chunks touched are marked dirty until flushed.
#include <gtest/gtest.h>

#include <string>

#include "../Request/RoomFixture.h"
#include "Src/Gfx/Ground.h"
#include "Src/Navigation/NavMap.h"
#include "Support/AsciiCellMap.h"

using namespace Gnar;
using Gfx::CGround;

namespace
{
// A ground of the text's size whose grid holds the text's cells.
struct SGroundFixture
{
    explicit SGroundFixture(const std::string& text)
    {
        TestSupport::SAsciiCellMap map;
        EXPECT_TRUE(TestSupport::ReadAsciiCellMap(text, map));
        EXPECT_TRUE(ground.Build(uint32_t(map.m_iWidth) * 100, uint32_t(map.m_iHeight) * 100, 0));
        for (int32_t i = 0; i < int32_t(map.m_cells.size()); ++i)
        {
            grid().GetCell(i)->m_uFlags = map.m_cells[size_t(i)].m_uFlags;
            grid().GetCell(i)->m_uTileType = map.m_cells[size_t(i)].m_uTileType;
        }
        record.m_pGround = &ground;
        record.m_pGrid = ground.GetGrid();
    }
    CNavMap& grid() { return *ground.GetGrid(); }
    CNavCell& at(int32_t x, int32_t y) { return *grid().GetCellAt(x, y); }
    int32_t index(int32_t x, int32_t y) { return x + y * grid().GetWidth(); }

    CGround ground;
    CGround::SBuildRecord record;
};

Common::TArray<int32_t> List(std::initializer_list<int32_t> values)
{
    Common::TArray<int32_t> list;
    for (const int32_t v : values)
        list.Add(v);
    return list;
}
} // namespace

TEST(GroundDig, DugCellsBecomeNavigableFloorAndWallsStay)
{
    SGroundFixture f("h#W.\n"
                     "####\n");
    Common::TArray<int32_t> changed;
    // Rock ordered for a hall, plain rock, a wall, a cell outside, and the first cell again.
    f.ground.UpdateRegion(f.record, changed, List({f.index(0, 0), f.index(1, 0), f.index(2, 0), 99, -1, 0}),
                          1, 0, 0);
    ASSERT_EQ(changed.Count(), 2);
    EXPECT_EQ(changed[0], f.index(0, 0));
    EXPECT_EQ(changed[1], f.index(1, 0));
    for (const int32_t x : {0, 1})
    {
        EXPECT_TRUE(f.at(x, 0).IsNavigable()) << x;
        EXPECT_EQ(f.at(x, 0).m_uTileType, CGround::kFloorTile) << x;
    }
    EXPECT_TRUE(f.at(0, 0).HasFlags(BuildHallValidated)); // the hall clears its own marks
    EXPECT_FALSE(f.at(2, 0).IsNavigable());
    EXPECT_EQ(f.at(2, 0).m_uTileType, 25);
    EXPECT_FALSE(f.at(0, 1).IsNavigable());
}

// A room's dig (mark flag 1) gives each cell it opens a dug mark of 1000 ms; a cell dug twice
// has one mark with the times added; a hall's dig (flag 0) marks nothing.
TEST(GroundDig, ARoomsDigMarksTheCellsItOpensAndAHallsDoesNot)
{
    SGroundFixture f("###W\n"
                     "####\n");
    Common::TArray<int32_t> changed;
    f.ground.UpdateRegion(f.record, changed, List({f.index(0, 1), f.index(1, 1)}), 1, 0, 0);
    EXPECT_FALSE(f.at(0, 1).HasFlags(Digged));
    EXPECT_EQ(f.grid().GetDugMarks().Count(), 0);

    changed.RemoveAll();
    f.ground.UpdateRegion(f.record, changed, List({f.index(0, 0), f.index(3, 0)}), 1, 0, 1);
    EXPECT_TRUE(f.at(0, 0).HasFlags(Digged));
    EXPECT_FALSE(f.at(3, 0).HasFlags(Digged)); // the wall stays what it was
    changed.RemoveAll();
    f.ground.UpdateRegion(f.record, changed, List({f.index(0, 0), f.index(1, 0)}), 1, 0, 1);
    ASSERT_EQ(f.grid().GetDugMarks().Count(), 2);
    EXPECT_EQ(f.grid().GetDugMarks()[0].m_iCell, f.index(0, 0));
    EXPECT_FLOAT_EQ(f.grid().GetDugMarks()[0].m_fTimeLeft, 2000.0f);
    EXPECT_EQ(f.grid().GetDugMarks()[1].m_iCell, f.index(1, 0));
    EXPECT_FLOAT_EQ(f.grid().GetDugMarks()[1].m_fTimeLeft, 1000.0f);
}

TEST(GroundDig, ChunksTouchedAreDirtyUntilFlushed)
{
    // 40 x 20 cells: chunks of 16 give 3 x 2 chunks.
    std::string text;
    for (int y = 0; y < 20; ++y)
        text += std::string(40, '#') + "\n";
    SGroundFixture f(text);
    EXPECT_EQ(f.ground.GetDirtyChunkCount(), 0);
    Common::TArray<int32_t> changed;
    f.ground.UpdateRegion(f.record, changed, List({f.index(15, 15), f.index(16, 15), f.index(39, 19)}), 0, 1,
                          1);
    EXPECT_TRUE(f.ground.IsChunkDirty(0, 0));
    EXPECT_TRUE(f.ground.IsChunkDirty(1, 0));
    EXPECT_TRUE(f.ground.IsChunkDirty(2, 1));
    EXPECT_FALSE(f.ground.IsChunkDirty(0, 1));
    EXPECT_FALSE(f.ground.IsChunkDirty(2, 0));
    EXPECT_EQ(f.ground.GetDirtyChunkCount(), 3);
    EXPECT_EQ(f.ground.FlushDirtyChunks(), 3);
    EXPECT_EQ(f.ground.GetDirtyChunkCount(), 0);
    EXPECT_FALSE(f.ground.IsChunkDirty(2, 1));
    EXPECT_EQ(f.ground.FlushDirtyChunks(), 0);
}

TEST(GroundDig, RoomCellsGetTheRoomTileOnlyWithGroundData)
{
    SGroundFixture f("___\n"
                     "###\n");
    // No prefab (hence no ground data): floor.
    f.ground.BuildRoomGround(f.record, nullptr, List({f.index(0, 0), f.index(2, 1), 1000}),
                             Common::Quaternion(), Common::Vector3(), 1, 7);
    EXPECT_EQ(f.at(0, 0).m_uTileType, CGround::kFloorTile);
    EXPECT_EQ(f.at(2, 1).m_uTileType, CGround::kFloorTile);
    EXPECT_EQ(f.at(1, 0).m_uTileType, 255);
    // Building a room's ground opens nothing: the room's own marks do that.
    EXPECT_FALSE(f.at(0, 0).IsNavigable());
    EXPECT_EQ(f.ground.GetDirtyChunkCount(), 1);

    // A prefab with ground data: the room tile.
    const auto prefab = RoomTest::MakePrefab(RoomTest::kTestRoomInfos);
    f.ground.BuildRoomGround(f.record, prefab.get(), List({f.index(1, 0)}), Common::Quaternion(),
                             Common::Vector3(), 1, 7);
    EXPECT_EQ(f.at(1, 0).m_uTileType, CGround::kRoomTile);
    EXPECT_EQ(f.at(0, 0).m_uTileType, CGround::kFloorTile);
}

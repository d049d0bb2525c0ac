// The world map's surface read from its model's engine file: rays meet the triangles the model
// draws at the map's scale, the points of a map stand on its relief and none is made over a
// hole, and a model that cannot be read leaves the map on the plane z = 0.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "Src/Database/Sheets/DataSheet_WorldMap.h"
#include "Src/WorldMap/WorldMapFixture.h"
#include "Src/WorldMap/WorldMapModel.h"
#include "Src/WorldMap/WorldMapPlane.h"
#include "Support/AssertCapture.h"
#include "Support/TempFolder.h"

using namespace Gnar;
using WorldMapTest::Cell;
using WorldMapTest::CellOf;

namespace
{
// The relief model (tests/fixtures/models/worldmap_relief.zeflink): a slab open over the whole
// of cell (3, 1), and a hill over the whole of the centre cell.
constexpr float kSlabTop = 100 * CWorldMap::kModelScale;
constexpr float kHillTop = 500 * CWorldMap::kModelScale;
// Points of this cell fall within 12 to 28 on both axes, so a hole over the whole cell catches the
// ray wherever the draw puts it.
const Cell kHoleCell{3, 1};
// The centre cell spans -8 to 8 on both axes.
const Cell kHillCell{2, 2};
// A map unit of a float near 5000 is a few ten-thousandths apart.
constexpr float kHeightTolerance = 0.002f;

// An engine file the build made from tests/fixtures/models/<name>.zeflink.
std::vector<uint8_t> BuiltFile(const std::string& path)
{
    // An empty result is reported with the path and still returned: the fatal ASSERT macros need a
    // function that returns void, so callers that cannot go on check for themselves.
    const std::string text = TestSupport::ReadFile(path);
    EXPECT_FALSE(text.empty()) << path;
    return std::vector<uint8_t>(text.begin(), text.end());
}

// The directory macro has to expand to a string literal, since it is joined to the next literal at
// compile time.
std::vector<uint8_t> FixtureModel(const char* name)
{
    return BuiltFile(std::string(VORLUND_BINARY_DIR "/fixtures/models/") + name + ".zef");
}

const std::vector<uint8_t>& ReliefFile()
{
    // The file is read on the first call and shared afterwards. Tests that damage the bytes work
    // on a copy, or the other tests would see the damage.
    static const std::vector<uint8_t> file = FixtureModel("worldmap_relief");
    return file;
}

// A new model is built on each call so that a test can hand it over to a map. After a failed read
// the result is null, with the reader's error in the failure message.
std::unique_ptr<CWorldMapModel> ReliefModel()
{
    std::string error;
    std::unique_ptr<CWorldMapModel> model = CWorldMapModel::Read(ReliefFile(), CWorldMap::kModelScale, error);
    EXPECT_TRUE(model != nullptr) << error;
    return model;
}

// Both directions have length 1, so the distance along a ray is also the difference in height.
const Common::Vector3 kDown{0.0f, 0.0f, -1.0f};
const Common::Vector3 kUp{0.0f, 0.0f, 1.0f};

// Adds nothing to the shared fixture; it gives the tests that need a map their own suite name,
// while the tests of the bare surface run without a world.
class WorldMapModelTest : public WorldMapTest::CWorldMapTest
{
};
} // namespace

TEST(WorldMapModelSurfaceTest, RaysMeetTheNearestTriangleOfTheModelAtTheMapsScale)
{
    const std::unique_ptr<CWorldMapModel> model = ReliefModel();
    ASSERT_TRUE(model != nullptr);
    // Five boxes of twelve triangles each.
    EXPECT_EQ(model->GetTriangleCount(), 60u);
    struct Case
    {
        const char* name;
        Common::Vector3 origin;
        Common::Vector3 direction;
        bool hit;
        // Used for hits; on a miss the row's 0 is not compared.
        float distance;
    };
    // The expected distance is the start height less the height of the face met first: 5000 - 6.5
    // = 4993.5 on the hill. The slab reaches as far below z = 0 as above it, so from -100 upwards
    // its bottom is met after 100 - 1.3 = 98.7.
    const Case cases[] = {
        {"on the slab", {-40.0f, 17.0f, 5000.0f}, kDown, true, 5000.0f - kSlabTop},
        {"on the slab's north piece", {5.0f, 45.0f, 5000.0f}, kDown, true, 5000.0f - kSlabTop},
        {"on the hill, not the slab under it", {3.0f, -5.0f, 5000.0f}, kDown, true, 5000.0f - kHillTop},
        {"over the hole", {20.0f, 20.0f, 5000.0f}, kDown, false, 0.0f},
        {"beside the model", {60.0f, 0.0f, 5000.0f}, kDown, false, 0.0f},
        {"away from the model", {-40.0f, 17.0f, 5000.0f}, kUp, false, 0.0f},
        {"from under the slab, its bottom first", {-40.0f, 17.0f, -100.0f}, kUp, true, 100.0f - kSlabTop},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A hit in these rows cannot give -1, so the value shows whether a miss wrote to the
        // distance.
        float distance = -1.0f;
        EXPECT_EQ(model->RayTest(c.origin, c.direction, distance), c.hit);
        if (c.hit)
            EXPECT_NEAR(distance, c.distance, kHeightTolerance);
        else
            EXPECT_EQ(distance, -1.0f) << "a miss leaves the distance alone";
    }
}

TEST(WorldMapModelSurfaceTest, EachNodePlacesItsBoxAsTheMapDrawsIt)
{
    // A long box turned a quarter about z, and a box at (30, 30) whose node is not scaled.
    const std::vector<uint8_t> file = FixtureModel("worldmap_placement");
    std::string error;
    const std::unique_ptr<CWorldMapModel> model = CWorldMapModel::Read(file, CWorldMap::kModelScale, error);
    ASSERT_TRUE(model != nullptr) << error;
    struct Case
    {
        const char* name;
        float x;
        float y;
        bool hit;
        float height;
    };
    // The first two rows mirror each other: without the quarter turn the hit at (0, 12) and the
    // miss at (12, 0) would change places. The last two bracket the edge of the box at (30, 30),
    // which reaches past 2.5 units but not to 3.5; scaled by its node it would end elsewhere.
    const Case cases[] = {
        {"along the turned box", 0.0f, 12.0f, true, kSlabTop},
        {"across the turned box, past its width", 12.0f, 0.0f, false, 0.0f},
        {"on the unscaled box", 32.5f, 27.5f, true, 2.0f},
        {"beside the unscaled box", 33.5f, 30.0f, false, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        float distance = 0.0f;
        // The ray starts at the height the map itself uses, so the ground height is that height
        // less the distance.
        EXPECT_EQ(model->RayTest({c.x, c.y, CWorldMap::kRayHeight}, kDown, distance), c.hit);
        if (c.hit)
            EXPECT_NEAR(CWorldMap::kRayHeight - distance, c.height, kHeightTolerance);
    }
}

TEST(WorldMapModelSurfaceTest, AFileTheReaderRefusesGivesNoSurface)
{
    std::vector<uint8_t> damaged = ReliefFile();
    // Sizes are unsigned: taking 40 from a shorter file would wrap round to a huge size, so the
    // length is checked first.
    ASSERT_GT(damaged.size(), 200u);
    damaged.resize(damaged.size() - 40);
    const std::vector<uint8_t> notEngine{'n', 'o', 't', ' ', 'a', ' ', 'm', 'o', 'd', 'e', 'l', '!'};
    Common::CAssertCapture asserts;
    // The cast gives both pointers one type. One vector is const and the other is not, and the
    // type of a braced list cannot be deduced from a mixture.
    for (const std::vector<uint8_t>* bytes : {static_cast<const std::vector<uint8_t>*>(&damaged), &notEngine})
    {
        std::string error;
        EXPECT_TRUE(CWorldMapModel::Read(*bytes, CWorldMap::kModelScale, error) == nullptr);
        // A cut file and a plain text get the same message, so the text alone does not tell which
        // of the two it was.
        EXPECT_EQ(error, "not a link engine file of version 1.1.12, or its payload is damaged");
    }
}

TEST(WorldMapModelSurfaceTest, TheSampleMapHasAGroundAHillAndARise)
{
    const std::vector<uint8_t> bytes = BuiltFile(VORLUND_BINARY_DIR "/data/3d/models/worldmap.zef");
    ASSERT_FALSE(bytes.empty());
    std::string error;
    const std::unique_ptr<CWorldMapModel> model = CWorldMapModel::Read(bytes, CWorldMap::kModelScale, error);
    ASSERT_TRUE(model != nullptr) << error;
    struct Case
    {
        const char* name;
        float x;
        float y;
        float height;
    };
    // At 0.013 these heights are 100, 500 and 250 model units. The hill is probed at a corner of
    // the centre cell, to show that it covers the cell to its edge; the rise does not, as the
    // ground at x = -48 still belongs to the south-west cell.
    const Case cases[] = {
        {"ground", -40.0f, 17.0f, 1.3f},
        {"hill over the centre cell", 8.0f, -8.0f, 6.5f},
        {"rise in the south-west cell", -40.0f, -40.0f, 3.25f},
        {"ground beside the rise", -48.0f, -40.0f, 1.3f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        float distance = 0.0f;
        // A miss ends the test here, since the distance would hold no height to compare.
        ASSERT_TRUE(model->RayTest({c.x, c.y, CWorldMap::kRayHeight}, kDown, distance));
        EXPECT_NEAR(CWorldMap::kRayHeight - distance, c.height, kHeightTolerance);
    }
}

TEST_F(WorldMapModelTest, PointsStandOnTheReliefAndNoneIsMadeOverTheHole)
{
    Map().SetSurface(ReliefModel());
    m_random.Seed(5);
    // Two players and 23 raids take every cell of the grid.
    Map().GeneratePoints(Layout(2, 23, 3), m_random);
    // 25 cells less the one over the hole: the ray there misses and no point takes its place.
    EXPECT_EQ(Map().GetPointCount(), 24);
    int32_t hillPoints = 0;
    std::set<Cell> cells;
    for (int32_t i = 0; i < Map().GetPointCount(); ++i)
    {
        const Common::Vector3 position = Map().GetPoint(uint32_t(i)).position;
        const Cell cell = CellOf(position);
        cells.insert(cell);
        SCOPED_TRACE(testing::Message() << "point " << i << " at " << position.x << ", " << position.y);
        EXPECT_NE(cell, kHoleCell);
        const bool onHill = cell == kHillCell;
        hillPoints += onHill ? 1 : 0;
        // The height follows from the cell alone, because slab and hill are flat across the area
        // where points can fall.
        EXPECT_NEAR(position.z, onHill ? kHillTop : kSlabTop, kHeightTolerance);
    }
    // Without this count, a map with no point on the hill would pass the height checks.
    EXPECT_EQ(hillPoints, 1);
    EXPECT_EQ(cells.size(), 24u) << "every other cell holds one point";
}

TEST_F(WorldMapModelTest, InitReadsTheSheetsModelFromTheDataFolder)
{
    // The file must be in the folder before Init, which is where the map looks for its model.
    m_folder.WriteBytes("3d/models/worldmap.zef", ReliefFile());
    // Lines logged before this Init would otherwise count in the check for "cannot be read" below.
    m_log.Clear();
    CWorldMap map(World());
    map.Init(Map().GetSheet());
    // The cast gives null for a plane, so it tells a model that was read from the fallback.
    const auto* model = dynamic_cast<const CWorldMapModel*>(map.GetSurface());
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetTriangleCount(), 60u);
    float distance = 0.0f;
    ASSERT_TRUE(model->RayTest({0.0f, 0.0f, CWorldMap::kRayHeight}, kDown, distance));
    EXPECT_NEAR(CWorldMap::kRayHeight - distance, kHillTop, kHeightTolerance);
    EXPECT_FALSE(m_log.Contains("cannot be read"));
    // Takes down the scene that Init built before the local map goes out of scope.
    map.Clear();
}

TEST_F(WorldMapModelTest, AModelThatCannotBeReadIsLoggedAndTheMapStandsOnThePlane)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    std::vector<uint8_t> damaged = ReliefFile();
    // Half of the file is left, enough to open it but not to read a model from it.
    damaged.resize(damaged.size() / 2);
    // The order matters: the missing row writes nothing and needs the folder without a model,
    // while the file of the damaged row stays there.
    const Case cases[] = {
        {"missing", {}, "the file does not open"},
        {"damaged", damaged, "not a link engine file of version 1.1.12, or its payload is damaged"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (!c.bytes.empty())
            m_folder.WriteBytes("3d/models/worldmap.zef", c.bytes);
        // Log and asserts are emptied for each row, so the message found is that of this Init and
        // not of the row before.
        m_log.Clear();
        m_asserts.Clear();
        // A new map per row, because a second Init on the same map raises an assert about its
        // cloud.
        CWorldMap map(World());
        map.Init(Map().GetSheet());
        EXPECT_NE(dynamic_cast<const CWorldMapPlane*>(map.GetSurface()), nullptr);
        // The whole sentence is matched, with the sheet's path without its extension and the row's
        // reason between the brackets.
        EXPECT_TRUE(m_log.Contains(std::string("WorldMap model \"3d/models/worldmap\" cannot be read (") +
                                   c.reason + "): the points stand on the plane z = 0"))
            << testing::PrintToString(m_log.Lines());
        map.Clear();
    }
}

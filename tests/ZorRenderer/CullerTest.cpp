// The culler over a full octree of depth 3 (the root, 8 cells, 64 cells): every cell in order
// without culling; with it, the ordered list an independent test of each cell's box against
// the planes gives, everything under a cell inside all planes without a test, and the plane
// that rejected a cell remembered in its flags and tested first the next frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include "Common/ScopeLock.h"
#include "ZorRenderer/Camera.h"
#include "ZorRenderer/Culler.h"
#include "ZorRenderer/DrawGeometry.h"
#include "ZorRenderer/Geometry.h"
#include "ZorRenderer/Link.h"
#include "ZorRenderer/OctreeRoot.h"

using namespace ZorRenderer;

namespace
{
using Cells = std::vector<const LOctreeRoot::Cell*>;

Common::FixedVector3 CullerAt(float x, float y, float z)
{
    return Common::FixedVector3::FromVector3({x, y, z});
}

class CullerTest : public testing::Test
{
protected:
    // A small link at the centre of each of the 64 smallest cells (half-extent 256).
    void SetUp() override
    {
        m_geometry.SetBoundingRadius(1.0f);
        m_draw.m_pGeometry = &m_geometry;
        Fill(m_octree);
    }
    void Fill(LOctreeRoot& octree)
    {
        Node node;
        node.drawGeometry = &m_draw;
        for (int i = 0; i < 64; ++i)
        {
            Link* link = octree.NewLink();
            link->AddNode(node);
            const auto axis = [&](int bit)
            { return float((i >> bit & 1 ? 512 : -512) + (i >> (bit + 3) & 1 ? 256 : -256)); };
            link->SetPosition(CullerAt(axis(0), axis(1), axis(2)));
        }
        octree.ApplyQueuedCommands();
        ASSERT_EQ(octree.GetCellCount(), 73);
    }
    Cells Collect(const Camera& camera, bool cull)
    {
        Common::MT::CScopeLock<Common::CMutex> lock(m_octree.GetLock());
        Cells cells;
        Culler::Collect(m_octree, camera, cells, cull);
        return cells;
    }
    // The indices of the cells the path collects, and every cell's flags after.
    static std::pair<std::vector<int32_t>, std::vector<uint16_t>>
    Cull(LOctreeRoot& octree, const Camera& camera, Culler::EPath path)
    {
        Common::MT::CScopeLock<Common::CMutex> lock(octree.GetLock());
        Cells cells;
        Culler::Collect(octree, camera, cells, true, path);
        std::pair<std::vector<int32_t>, std::vector<uint16_t>> result;
        for (const LOctreeRoot::Cell* cell : cells)
            result.first.push_back(int32_t(cell - octree.GetCell(0)));
        for (int32_t i = 0; i < octree.GetCellCount(); ++i)
            result.second.push_back(octree.GetCell(i)->flags);
        return result;
    }
    // Every cell, each then its children.
    void PreOrder(int32_t index, Cells& cells) const
    {
        const LOctreeRoot::Cell* cell = m_octree.GetCell(index);
        cells.push_back(cell);
        if (!cell->IsLeaf())
            for (int32_t child = 0; child < 8; ++child)
                PreOrder(index + cell->firstChild + child, cells);
    }
    // The cell's box (the octree's size at the root, twice the cell below) camera-relative, in
    // double, wholly outside the plane by all eight corners.
    bool OutsidePlane(const LOctreeRoot::Cell& cell, const FrustumPlanes& planes, int p) const
    {
        const double unit = Common::FixedVector3::kUnitsPerWorldUnit;
        const int64_t extent =
            cell.GetLevel() == 0 ? m_octree.GetSize() : m_octree.GetDiameter() >> cell.GetLevel();
        const double half = double(extent) / unit;
        const double centre[3] = {double(cell.centre.x - planes.reference.x) / unit,
                                  double(cell.centre.y - planes.reference.y) / unit,
                                  double(cell.centre.z - planes.reference.z) / unit};
        for (int corner = 0; corner < 8; ++corner)
        {
            double distance = planes.Constant(p);
            for (int axis = 0; axis < 3; ++axis)
                distance +=
                    double(planes.Normal(p)[axis]) * (centre[axis] + ((corner >> axis & 1) ? half : -half));
            if (distance <= 0.0)
                return false;
        }
        return true;
    }
    bool Outside(const LOctreeRoot::Cell& cell, const FrustumPlanes& planes) const
    {
        for (int p = 0; p < FrustumPlanes::kPlaneCount; ++p)
            if (OutsidePlane(cell, planes, p))
                return true;
        return false;
    }
    void Visible(int32_t index, const FrustumPlanes& planes, Cells& cells) const
    {
        const LOctreeRoot::Cell* cell = m_octree.GetCell(index);
        if (Outside(*cell, planes))
            return;
        cells.push_back(cell);
        if (!cell->IsLeaf())
            for (int32_t child = 0; child < 8; ++child)
                Visible(index + cell->firstChild + child, planes, cells);
    }
    static FrustumPlanes PlanesOf(const Camera& camera)
    {
        FrustumPlanes planes;
        Frustum::ComputePlanes(camera.GetFrustum(), camera.GetView(), camera.GetPosition(), planes);
        return planes;
    }
    uint32_t RememberedPlane(const LOctreeRoot::Cell* cell) const
    {
        return (cell->flags & LOctreeRoot::Cell::kPlaneMask) >> LOctreeRoot::Cell::kPlaneShift;
    }

    LOctreeRoot m_octree{1024.0f, 3};
    Geometry m_geometry;
    DrawGeometry m_draw;
};
} // namespace

TEST_F(CullerTest, WithoutCullingEveryCellComesEachThenItsChildren)
{
    Camera camera;
    const Cells cells = Collect(camera, false);
    Cells expected;
    PreOrder(0, expected);
    EXPECT_EQ(cells, expected);
    ASSERT_EQ(cells.size(), 73u);
    // The root, its first child, that child's first child, ..., then the root's second child.
    EXPECT_EQ(cells[1]->centre.ToVector3(), Common::Vector3(-512.0f, -512.0f, -512.0f));
    EXPECT_EQ(cells[2]->centre.ToVector3(), Common::Vector3(-768.0f, -768.0f, -768.0f));
    EXPECT_EQ(cells[3]->centre.ToVector3(), Common::Vector3(-256.0f, -768.0f, -768.0f));
    EXPECT_EQ(cells[10]->centre.ToVector3(), Common::Vector3(512.0f, -512.0f, -512.0f));
}

TEST_F(CullerTest, ACameraSeesTheCellsNoPlaneRejectsParentsFirst)
{
    // From beside the octree, looking across one corner of it.
    Camera camera;
    camera.SetPosition(CullerAt(2500.0f, 600.0f, 300.0f));
    camera.SetPerspective(1.0f, 30.0f, 10.0f, 3200.0f);
    camera.SetOrientation({-1.0f, 0.2f, 0.1f}, {0.0f, 0.0f, 1.0f}, true);
    const FrustumPlanes planes = PlanesOf(camera);
    Cells expected;
    Visible(0, planes, expected);
    const Cells cells = Collect(camera, true);
    EXPECT_EQ(cells, expected);
    // Some cells are seen and some are not.
    EXPECT_GT(cells.size(), 9u);
    EXPECT_LT(cells.size(), 73u);
    EXPECT_EQ(cells[0], m_octree.GetCell(0));
    // Each rejected cell whose parent was seen remembers a plane it lies wholly outside of.
    int rejected = 0;
    for (const LOctreeRoot::Cell* parent : cells)
    {
        if (parent->IsLeaf())
            continue;
        const int32_t first = int32_t(parent - m_octree.GetCell(0)) + parent->firstChild;
        for (int32_t child = 0; child < 8; ++child)
        {
            const LOctreeRoot::Cell* cell = m_octree.GetCell(first + child);
            if (std::find(cells.begin(), cells.end(), cell) != cells.end())
                continue;
            ++rejected;
            EXPECT_TRUE(OutsidePlane(*cell, planes, int(RememberedPlane(cell)))) << first + child;
        }
    }
    EXPECT_GT(rejected, 0);
    // The same frame again gives the same cells.
    EXPECT_EQ(Collect(camera, true), expected);
}

TEST_F(CullerTest, ACellInsideEveryPlaneComesWithAllItsCellsUntested)
{
    // Far along +x looking back at the whole octree: the root's box is inside every plane,
    // though its children's boxes (twice their cells) reach past the sides.
    Camera camera;
    camera.SetPosition(CullerAt(3000.0f, 0.0f, 0.0f));
    camera.SetPerspective(1.0f, 90.0f, 10.0f, 10000.0f);
    camera.SetOrientation({-1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, true);
    Cells expected;
    PreOrder(0, expected);
    EXPECT_EQ(Collect(camera, true), expected);
}

TEST_F(CullerTest, TheRejectingPlaneIsRememberedAndTestedFirst)
{
    // Looking along +y with +z up the camera's right is +x: the octree lies wholly to its left.
    Camera camera;
    camera.SetPosition(CullerAt(3000.0f, -5000.0f, 0.0f));
    camera.SetPerspective(1.0f, 20.0f, 10.0f, 100000.0f);
    camera.SetOrientation({0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, true);
    const FrustumPlanes planes = PlanesOf(camera);
    ASSERT_TRUE(Outside(*m_octree.GetCell(0), planes));
    EXPECT_TRUE(Collect(camera, true).empty());
    const uint32_t rejecting = RememberedPlane(m_octree.GetCell(0));
    EXPECT_EQ(rejecting, 3u);
    // Now also beyond the far plane, which is tested before plane 3 in order: plane 3 stays.
    camera.SetClipPlanes(10.0f, 100.0f, false, true);
    EXPECT_TRUE(Collect(camera, true).empty());
    EXPECT_EQ(RememberedPlane(m_octree.GetCell(0)), 3u);
}

TEST_F(CullerTest, TheFourWidePathCullsAsTheScalarOneCellForCellAndPlaneForPlane)
{
    struct View
    {
        Common::Vector3 position;
        Common::Vector3 direction;
        float fov;
        float farDistance;
        bool orthographic;
    };
    // Across a corner, inside the octree, from above, far beyond, behind, one orthographic;
    // run one after the other so that the remembered planes of each frame start the next.
    const View views[] = {
        {{2500.0f, 600.0f, 300.0f}, {-1.0f, 0.2f, 0.1f}, 30.0f, 3200.0f, false},
        {{100.0f, -200.0f, 50.0f}, {0.3f, 1.0f, -0.2f}, 60.0f, 900.0f, false},
        {{0.0f, 0.0f, 2000.0f}, {0.05f, 0.02f, -1.0f}, 45.0f, 100000.0f, false},
        {{3000.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, 90.0f, 10000.0f, false},
        {{3000.0f, -5000.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, 20.0f, 100000.0f, false},
        {{-300.0f, 0.0f, 0.0f}, {1.0f, 0.1f, 0.0f}, 0.0f, 700.0f, true},
        {{2500.0f, 600.0f, 300.0f}, {-1.0f, 0.2f, 0.1f}, 30.0f, 3200.0f, false},
    };
    LOctreeRoot twin{1024.0f, 3};
    Fill(twin);
    size_t seen = 0;
    for (const View& view : views)
    {
        Camera camera;
        camera.SetPosition(CullerAt(view.position.x, view.position.y, view.position.z));
        if (view.orthographic)
            camera.SetOrthographic(10.0f, view.farDistance);
        else
            camera.SetPerspective(1.0f, view.fov, 10.0f, view.farDistance);
        camera.SetOrientation(view.direction, {0.0f, 0.0f, 1.0f}, true);
        const auto scalar = Cull(m_octree, camera, Culler::PATH_SCALAR);
        const auto wide = Cull(twin, camera, Culler::PATH_WIDE);
        EXPECT_EQ(wide.first, scalar.first) << view.position.x;
        EXPECT_EQ(wide.second, scalar.second) << view.position.x;
        seen += scalar.first.size();
    }
    // The views see something, and not everything each time.
    EXPECT_GT(seen, 0u);
    EXPECT_LT(seen, std::size(views) * 73u);
}

TEST(FrustumBoxesTest, FourBoxesAtOnceGiveEachBoxsOwnResult)
{
    Camera camera;
    camera.SetPerspective(1.3f, 50.0f, 5.0f, 500.0f);
    camera.SetOrientation({0.2f, 1.0f, 0.1f}, {0.0f, 0.0f, 1.0f}, true);
    FrustumPlanes planes;
    Frustum::ComputePlanes(camera.GetFrustum(), camera.GetView(), {}, planes);
    // Boxes ahead, behind, straddling the near plane and beyond the far one, then boxes whose
    // corners lie exactly on planes (0 is inside) and ones of NaN.
    const float x[3][4] = {{0.0f, 0.0f, 0.0f, 0.0f}, {1.0f, -1.0f, 3.0f, NAN}, {0.0f, 0.0f, 0.0f, 0.0f}};
    const float y[3][4] = {
        {100.0f, -100.0f, 5.0f, 600.0f}, {10.0f, 20.0f, 30.0f, 1.0f}, {5.0f, 4.0f, 505.0f, 495.0f}};
    const float z[3][4] = {{0.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 2.0f, -4.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f}};
    const float halves[3] = {2.0f, 0.5f, 0.0f};
    int outcomes[3] = {};
    for (int set = 0; set < 3; ++set)
        for (int plane = 0; plane < FrustumPlanes::kPlaneCount; ++plane)
        {
            int32_t results[4] = {-1, -1, -1, -1};
            Frustum::TestBoxes4(planes, plane, x[set], y[set], z[set], halves[set], results);
            for (int lane = 0; lane < 4; ++lane)
            {
                const int32_t one =
                    Frustum::TestBox(planes, plane, {x[set][lane], y[set][lane], z[set][lane]}, halves[set]);
                EXPECT_EQ(results[lane], one) << set << " " << plane << " " << lane;
                ++outcomes[one];
            }
        }
    // All three outcomes occur.
    for (int outcome : outcomes)
        EXPECT_GT(outcome, 0);
}

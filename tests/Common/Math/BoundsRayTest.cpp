/*
 * Checks bounding box growth and the intersection of rays with boxes, triangles and spheres,
 * mostly through tables of named cases. A ray direction is not normalised, so distances count
 * direction lengths: a direction twice as long halves the result. The intersection functions
 * return a hit flag and a distance, and both are compared exactly, also for misses. The numbers
 * are chosen so that exact float comparison holds.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Common/Math/BoundingBox.h"
#include "Common/Math/Ray.h"
#include "Common/Math/ShadowCameraPoint.h"

using namespace Common;

namespace
{
// Distance reported by the triangle and sphere tests on a miss; the box test reports 0 instead.
constexpr float kInfinity = std::numeric_limits<float>::infinity();

BoundingBox UnitBox()
{
    return BoundingBox(Vector3(-1, -1, -1), Vector3(1, 1, 1), BoundingBox::Finite);
}

struct RayCase
{
    const char* name;
    Ray ray;
    bool hit;
    float distance;
};

// Taking the table by reference lets N be deduced from it, so rows can be added freely. Exact
// comparison also works for misses, since infinity equals infinity.
template <size_t N, typename Test> void ExpectHits(const RayCase (&cases)[N], Test test)
{
    for (const RayCase& c : cases)
    {
        const HitResult result = test(c.ray);
        EXPECT_EQ(result.hit, c.hit) << c.name;
        EXPECT_EQ(result.distance, c.distance) << c.name;
    }
}
} // namespace

TEST(BoundingBox, StatesDecideGrowthAndAssignment)
{
    // An empty box still holds corners of half a unit each way, so the state, not the corners,
    // tells whether it has content.
    BoundingBox box;
    EXPECT_EQ(box.GetState(), BoundingBox::Empty);
    EXPECT_EQ(box.GetMin(), Vector3(-0.5f, -0.5f, -0.5f));
    EXPECT_EQ(box.GetMax(), Vector3(0.5f, 0.5f, 0.5f));

    // The first point replaces the placeholder corners. Were it merged with them, the minimum
    // would stay at -0.5 instead of becoming 5.
    box.AddPoint(Vector3(5, 5, 5));
    EXPECT_EQ(box.GetState(), BoundingBox::Finite);
    EXPECT_EQ(box.GetMin(), Vector3(5, 5, 5));
    EXPECT_EQ(box.GetMax(), Vector3(5, 5, 5));
    // From the second point on each component grows by itself: x lowers the minimum to -1, y
    // raises the maximum to 7 and z stays at 5.
    box.AddPoint(Vector3(-1, 7, 5));
    EXPECT_EQ(box.GetMin(), Vector3(-1, 5, 5));
    EXPECT_EQ(box.GetMax(), Vector3(5, 7, 5));

    BoundingBox unbounded;
    unbounded.SetUnbounded();
    // An unbounded box ignores points and keeps its corners.
    unbounded.AddPoint(Vector3(9, 9, 9));
    EXPECT_EQ(unbounded.GetState(), BoundingBox::Unbounded);
    EXPECT_EQ(unbounded.GetMax(), Vector3(0.5f, 0.5f, 0.5f));

    // Only a finite box hands over its corners.
    BoundingBox target = UnitBox();
    // Assigning from an unbounded or empty box changes the state alone, so the target keeps the
    // corners of the unit box through both assignments.
    target.Assign(unbounded);
    EXPECT_EQ(target.GetState(), BoundingBox::Unbounded);
    EXPECT_EQ(target.GetMax(), Vector3(1, 1, 1));
    target.Assign(BoundingBox());
    EXPECT_EQ(target.GetState(), BoundingBox::Empty);
    EXPECT_EQ(target.GetMin(), Vector3(-1, -1, -1));
    target.Assign(box);
    EXPECT_EQ(target.GetState(), BoundingBox::Finite);
    EXPECT_EQ(target.GetMin(), Vector3(-1, 5, 5));
    EXPECT_EQ(target.GetMax(), Vector3(5, 7, 5));
}

TEST(RayBoxIntersect, NearestAcceptedFace)
{
    BoundingBox unbounded;
    unbounded.SetUnbounded();
    struct Case
    {
        const char* name;
        BoundingBox box;
        Ray ray;
        bool hit;
        float distance;
    };
    // A face counts only if the point where the ray meets its plane lies within the box, edges
    // included. From (-3, -5) along (1, 1) the x plane is met at 2 with y = -3, outside; the y
    // plane is met at 4 with x = 1, just on the edge, so the result is 4. From (-3, -2) the y
    // plane at 1 is outside and the x plane at 2 is taken.
    const Case cases[] = {
        {"empty box never hits", BoundingBox(), Ray({0, 0, 0}, {1, 0, 0}), false, 0.0f},
        {"unbounded box always hits", unbounded, Ray({50, 0, 0}, {1, 0, 0}), true, 0.0f},
        {"origin inside", UnitBox(), Ray({0.5f, 0, 0}, {1, 0, 0}), true, 0.0f},
        {"origin on the face counts as inside", UnitBox(), Ray({1, 1, 1}, {1, 0, 0}), true, 0.0f},
        {"towards the x face", UnitBox(), Ray({-5, 0, 0}, {1, 0, 0}), true, 4.0f},
        {"distance in direction lengths", UnitBox(), Ray({-5, 0, 0}, {2, 0, 0}), true, 2.0f},
        {"towards the max y face", UnitBox(), Ray({0, 5, 0}, {0, -1, 0}), true, 4.0f},
        {"towards the z face from below", UnitBox(), Ray({0, 0, -3}, {0, 0, 0.5f}), true, 4.0f},
        {"pointing away", UnitBox(), Ray({-5, 0, 0}, {-1, 0, 0}), false, 0.0f},
        {"grazing an edge is inside the bounds", UnitBox(), Ray({-5, 1, 0}, {1, 0, 0}), true, 4.0f},
        {"passing beside", UnitBox(), Ray({-5, 1.01f, 0}, {1, 0, 0}), false, 0.0f},
        {"x face missed, y face taken", UnitBox(), Ray({-3, -5, 0}, {1, 1, 0}), true, 4.0f},
        {"diagonal hits the nearer face", UnitBox(), Ray({-3, -2, 0}, {1, 1, 0}), true, 2.0f},
    };
    for (const Case& c : cases)
    {
        const HitResult result = RayBoxIntersect(c.ray, c.box);
        EXPECT_EQ(result.hit, c.hit) << c.name;
        EXPECT_EQ(result.distance, c.distance) << c.name;
    }
}

TEST(RayTriangleIntersect, HitsInsideAndMissesWithInfinity)
{
    // With these corners u is the x and v the y of the point hit, so the rows can be read
    // directly: (0.6, 0.6) passes both single limits but sums to 1.2 and misses.
    const Vector3 p0(0, 0, 0), p1(1, 0, 0), p2(0, 1, 0);
    const RayCase cases[] = {
        {"from above", Ray({0.25f, 0.25f, 1}, {0, 0, -1}), true, 1.0f},
        {"from below, no culling", Ray({0.25f, 0.25f, -2}, {0, 0, 1}), true, 2.0f},
        {"on the corner", Ray({0, 0, 1}, {0, 0, -1}), true, 1.0f},
        {"parallel to the plane", Ray({0.25f, 0.25f, 1}, {1, 0, 0}), false, kInfinity},
        {"u below 0", Ray({-0.1f, 0.25f, 1}, {0, 0, -1}), false, kInfinity},
        {"v below 0", Ray({0.25f, -0.1f, 1}, {0, 0, -1}), false, kInfinity},
        {"u + v above 1", Ray({0.6f, 0.6f, 1}, {0, 0, -1}), false, kInfinity},
        {"behind the origin", Ray({0.25f, 0.25f, -1}, {0, 0, -1}), false, kInfinity},
    };
    ExpectHits(cases, [&](const Ray& ray) { return RayTriangleIntersect(p0, p1, p2, ray); });
}

TEST(RaySphereIntersect, EntryFromOutsideExitFromInside)
{
    // From outside, the nearer crossing counts: -5 to -1 is 4. From inside, that crossing lies
    // behind the origin and the farther one is taken: from 0.5 towards -x the surface at -1 is 1.5
    // away. A tangent ray, at y = 1, counts as a miss.
    const RayCase cases[] = {
        {"entry point", Ray({-5, 0, 0}, {1, 0, 0}), true, 4.0f},
        {"distance in direction lengths", Ray({-5, 0, 0}, {2, 0, 0}), true, 2.0f},
        {"inside: exit point", Ray({0, 0, 0}, {1, 0, 0}), true, 1.0f},
        {"inside, off centre", Ray({0.5f, 0, 0}, {-1, 0, 0}), true, 1.5f},
        {"pointing away", Ray({-5, 0, 0}, {-1, 0, 0}), false, kInfinity},
        {"passing beside", Ray({-5, 2, 0}, {1, 0, 0}), false, kInfinity},
        {"touching is a miss", Ray({-5, 1, 0}, {1, 0, 0}), false, kInfinity},
    };
    ExpectHits(cases, [&](const Ray& ray) { return RaySphereIntersect(Vector3(0, 0, 0), ray, 1.0f); });
}

TEST(ShadowCameraPoint, SetAndClear)
{
    ShadowCameraPoint record;
    // Only its address matters; the record is compared by pointer.
    const int owner = 0;
    record.Set(Vector3(1, 2, 3), &owner);
    EXPECT_EQ(record.point, Vector3(1, 2, 3));
    EXPECT_EQ(record.object, &owner);
    EXPECT_EQ(record.flag, 1);
    // Clearing resets the point and the flag as well as the pointer, so nothing of the earlier
    // record remains.
    record.Clear();
    EXPECT_EQ(record.point, Vector3(0, 0, 0));
    EXPECT_EQ(record.object, nullptr);
    EXPECT_EQ(record.flag, 0);
}

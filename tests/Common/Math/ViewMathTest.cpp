// The cameras' geometry kit: the inverse by cofactors (a singular matrix gives the identity),
// the view builders, rays against planes and triangles with their barycentric coordinates,
// the line of two planes, and the fast inverse square root.
#include <gtest/gtest.h>

#include <cmath>

#include "Common/Math/Matrix4.h"
#include "Common/Math/Plane.h"
#include "Common/Math/Ray.h"
#include "Common/Math/Scalar.h"

using namespace Common;

namespace
{
void ExpectNear(const Vector3& a, const Vector3& b, float tolerance = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

Matrix4 FromRows(std::initializer_list<float> values)
{
    Matrix4 m;
    int i = 0;
    for (const float value : values)
        m.m[i++] = value;
    return m;
}
} // namespace

TEST(ViewMathTest, InverseByCofactorsAndTheSingularRule)
{
    const Matrix4 m = FromRows({2, 0, 0, 1, 0, 4, 0, 2, 0, 0, 8, 3, 0, 0, 0, 1});
    const Matrix4 inverse = m.Inverse();
    const Matrix4 product = m.Multiply(inverse);
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_NEAR(product(row, column), row == column ? 1.0f : 0.0f, 1e-6f) << row << column;
    EXPECT_FLOAT_EQ(inverse(0, 0), 0.5f);
    EXPECT_FLOAT_EQ(inverse(0, 3), -0.5f);
    EXPECT_FLOAT_EQ(inverse(2, 3), -0.375f);
    // Two equal rows, and a determinant of 1e-6 exactly: both give the identity.
    EXPECT_EQ(FromRows({1, 2, 3, 4, 1, 2, 3, 4, 0, 0, 1, 0, 0, 0, 0, 1}).Inverse(), Matrix4::Identity());
    EXPECT_EQ(FromRows({1e-6f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}).Inverse(), Matrix4::Identity());
    EXPECT_NE(FromRows({1e-5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}).Inverse(), Matrix4::Identity());
}

TEST(ViewMathTest, ViewsFromADirectionAndFromAnEye)
{
    // Looking along +x with +z up: the back axis is -x (variant) or +x.
    const Matrix4 view = Matrix4::ViewFromDirection({2.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, true);
    ExpectNear(view.Row3(2), {-1.0f, 0.0f, 0.0f});
    ExpectNear(view.Row3(0), {0.0f, -1.0f, 0.0f});
    ExpectNear(view.Row3(1), {0.0f, 0.0f, 1.0f});
    EXPECT_EQ(view(0, 3), 0.0f);
    EXPECT_EQ(view(3, 3), 1.0f);
    const Matrix4 away = Matrix4::ViewFromDirection({2.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, false);
    ExpectNear(away.Row3(2), {1.0f, 0.0f, 0.0f});

    // An eye at (0, 0, 10) looking at the origin: its translation is in the last column.
    const Matrix4 look = Matrix4::LookAt({0.0f, 0.0f, 10.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    ExpectNear(look.Row3(0), {1.0f, 0.0f, 0.0f});
    ExpectNear(look.Row3(1), {0.0f, 1.0f, 0.0f});
    ExpectNear(look.Row3(2), {0.0f, 0.0f, 1.0f});
    EXPECT_FLOAT_EQ(look(2, 3), -10.0f);
    EXPECT_FLOAT_EQ(look(0, 3), 0.0f);
    EXPECT_FLOAT_EQ(look(3, 3), 1.0f);
    const Vector4 eye = look.Transform(Vector4(0.0f, 0.0f, 10.0f, 1.0f));
    EXPECT_NEAR(eye.z, 0.0f, 1e-6f);
}

TEST(ViewMathTest, RaysAgainstPlanesAndTriangles)
{
    const Plane ground{{0.0f, 0.0f, 1.0f}, -2.0f}; // z = 2
    EXPECT_FLOAT_EQ(ground.Distance({5.0f, 5.0f, 7.0f}), 5.0f);
    Vector3 point;
    ASSERT_TRUE(Ray({1.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 2.0f}).IntersectPlane(ground, point));
    ExpectNear(point, {1.0f, 1.0f, 2.0f});
    // Behind the origin too.
    ASSERT_TRUE(Ray({0.0f, 0.0f, 5.0f}, {0.0f, 0.0f, 1.0f}).IntersectPlane(ground, point));
    ExpectNear(point, {0.0f, 0.0f, 2.0f});
    // |n . d| at 1e-6 misses, just above hits.
    EXPECT_FALSE(Ray({0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 1e-6f}).IntersectPlane(ground, point));
    EXPECT_TRUE(Ray({0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 2e-6f}).IntersectPlane(ground, point));

    const Vector3 a{0.0f, 0.0f, 0.0f}, b{4.0f, 0.0f, 0.0f}, c{0.0f, 4.0f, 0.0f};
    float t = 0.0f, u = 0.0f, v = 0.0f;
    ASSERT_TRUE(Ray({1.0f, 2.0f, 3.0f}, {0.0f, 0.0f, -1.0f}).IntersectTriangle(a, b, c, t, u, v));
    EXPECT_FLOAT_EQ(t, 3.0f);
    EXPECT_FLOAT_EQ(u, 0.25f);
    EXPECT_FLOAT_EQ(v, 0.5f);
    // Two-sided: from below as well.
    EXPECT_TRUE(Ray({1.0f, 2.0f, -3.0f}, {0.0f, 0.0f, 1.0f}).IntersectTriangle(a, b, c, t, u, v));
    EXPECT_FLOAT_EQ(t, 3.0f);
    EXPECT_FALSE(
        Ray({3.0f, 3.0f, 3.0f}, {0.0f, 0.0f, -1.0f}).IntersectTriangle(a, b, c, t, u, v)); // u + v > 1
    EXPECT_FALSE(Ray({-1.0f, 1.0f, 3.0f}, {0.0f, 0.0f, -1.0f}).IntersectTriangle(a, b, c, t, u, v)); // u < 0
    EXPECT_FALSE(Ray({1.0f, 1.0f, 3.0f}, {0.0f, 0.0f, 1.0f}).IntersectTriangle(a, b, c, t, u, v));   // t < 0
    EXPECT_FALSE(Ray({1.0f, 1.0f, 3.0f}, {1.0f, 0.0f, 0.0f}).IntersectTriangle(a, b, c, t, u, v)); // parallel
}

TEST(ViewMathTest, TwoPlanesMeetOnALineUnlessParallel)
{
    const Plane x{{1.0f, 0.0f, 0.0f}, -3.0f}; // x = 3
    const Plane y{{0.0f, 1.0f, 0.0f}, 5.0f};  // y = -5
    Ray line;
    ASSERT_TRUE(Plane::Intersect(x, y, line));
    ExpectNear(line.direction, {0.0f, 0.0f, 1.0f});
    EXPECT_NEAR(x.Distance(line.origin), 0.0f, 1e-5f);
    EXPECT_NEAR(y.Distance(line.origin), 0.0f, 1e-5f);
    EXPECT_NEAR(x.Distance(line.origin.Plus(line.direction.Scale(7.0f))), 0.0f, 1e-5f);
    const Plane tilted{{0.0f, 1.0f, 1.0f}, -2.0f};
    ASSERT_TRUE(Plane::Intersect(x, tilted, line));
    EXPECT_NEAR(tilted.Distance(line.origin), 0.0f, 1e-5f);
    EXPECT_NEAR(x.Distance(line.origin), 0.0f, 1e-5f);
    // Parallel (cross product squared below 1.1920929e-7): no line.
    EXPECT_FALSE(Plane::Intersect(x, Plane{{1.0f, 0.0f, 3e-4f}, 1.0f}, line));
    EXPECT_TRUE(std::isnan(line.origin.x));
    EXPECT_TRUE(std::isnan(line.direction.z));
}

TEST(ViewMathTest, FastInverseSquareRootIsTheBitTrickWithOneNewtonStep)
{
    EXPECT_FLOAT_EQ(FastInverseSqrt(4.0f), 0.49915358f);
    EXPECT_NEAR(FastInverseSqrt(2.0f), 1.0f / std::sqrt(2.0f), 2e-3f);
    Vector3 v{3.0f, 0.0f, 4.0f};
    EXPECT_EQ(v.NormalizeFast(), FastInverseSqrt(25.0f));
}

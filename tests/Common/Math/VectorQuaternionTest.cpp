/*
 * Tests the float maths types against hand-worked results, from vectors and scalar functions up to
 * quaternions and row-major matrices. Exact equality is used where the result is meant to be exact
 * or to come from the same helper, and a small tolerance where rounding differs. Most later checks
 * turn a vector and compare where it lands, so they depend on RotateVector and TransformCoord
 * agreeing on direction and order of rotation. The trigonometry test is stricter: it compares raw
 * float bits, so a change in the last place fails it.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>

#include "Common/Math/Matrix4.h"
#include "Common/Math/Quaternion.h"
#include "Common/Math/Scalar.h"
#include "Common/Math/Vector3.h"

using namespace Common;

namespace
{
constexpr float kPi = std::numbers::pi_v<float>;

// The tolerance bounds each component by itself, not the distance between the vectors. The failing
// line is reported inside this helper, so the text in what is the clue to the calling case.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// q and -q are the same rotation.
void ExpectSameRotation(const Quaternion& actual, const Quaternion& expected, const char* what)
{
    // For unit quaternions the dot product is the cosine of half the angle between the two
    // rotations, so q against -q gives -1 and passes through fabs. The tolerance of 1e-5 lets
    // through about 0.009 radians. Both arguments must have length 1, or the product says nothing
    // about the angle.
    const float dot =
        actual.x * expected.x + actual.y * expected.y + actual.z * expected.z + actual.w * expected.w;
    EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-5f) << what;
}
} // namespace

TEST(Vector3, LengthAndNormalize)
{
    Vector3 v(3.0f, 4.0f, 0.0f);
    EXPECT_EQ(v.Length(), 5.0f);
    // Normalize changes v in place and returns the length it had before, so this line has to
    // follow the Length check.
    EXPECT_EQ(v.Normalize(), 5.0f);
    EXPECT_EQ(v, Vector3(0.6f, 0.8f, 0.0f));

    // One Newton step after the bit trick: within 0.2 % of 1 / 5, and the vector scaled by it.
    Vector3 fast(3.0f, 4.0f, 0.0f);
    // Unlike Normalize, NormalizeFast returns the factor it scaled by, about 1 / 5 here, and not
    // the old length 5.
    const float r = fast.NormalizeFast();
    EXPECT_NEAR(r, 0.2f, 0.2f * 0.002f);
    // Proves the approximation is in use: an exact reciprocal square root would pass the tolerance
    // above but fail here.
    EXPECT_NE(r, 0.2f);
    EXPECT_EQ(fast, Vector3(3.0f * r, 4.0f * r, 0.0f));
    // Even a vector that already has length 1 gets the approximate factor, hence a tolerance and
    // not equality.
    Vector3 unit(1.0f, 0.0f, 0.0f);
    EXPECT_NEAR(unit.NormalizeFast(), 1.0f, 0.002f);
}

TEST(Vector3, ArithmeticAndOrder)
{
    const Vector3 a(1.0f, 2.0f, 3.0f);
    const Vector3 b(4.0f, -5.0f, 6.0f);
    EXPECT_EQ(a.Plus(b), Vector3(5.0f, -3.0f, 9.0f));
    EXPECT_EQ(a.Scale(2.0f), Vector3(2.0f, 4.0f, 6.0f));
    EXPECT_EQ(a.MultiplyComponents(b), Vector3(4.0f, -10.0f, 18.0f));
    // Worked out: x = 2 * 6 - 3 * -5 = 27, y = 3 * 4 - 1 * 6 = 6, z = 1 * -5 - 2 * 4 = -13. The
    // next line fixes the handedness, x cross y = z.
    EXPECT_EQ(a.Cross(b), Vector3(27.0f, 6.0f, -13.0f));
    EXPECT_EQ(Vector3(1, 0, 0).Cross(Vector3(0, 1, 0)), Vector3(0, 0, 1));
    Vector3 sum = a;
    // Add changes its own object, while Plus returns a new vector and can be called on the const
    // a.
    sum.Add(b);
    EXPECT_EQ(sum, a.Plus(b));

    // Both results are stored because Greater is not the negation of Less: for equal vectors both
    // are false.
    struct Case
    {
        Vector3 left;
        Vector3 right;
        bool less;
        bool greater;
    };
    // In the first two rows the later components point the other way, so an order that looked at z
    // before x, or at the length, would fail.
    const Case cases[] = {
        {{1, 9, 9}, {2, 0, 0}, true, false}, // x decides first
        {{2, 0, 9}, {2, 1, 0}, true, false}, // then y
        {{2, 1, 0}, {2, 1, 1}, true, false}, // then z
        {{2, 1, 1}, {2, 1, 0}, false, true},  {{3, 0, 0}, {2, 9, 9}, false, true},
        {{2, 1, 1}, {2, 1, 1}, false, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.left.Less(c.right), c.less);
        EXPECT_EQ(c.left.Greater(c.right), c.greater);
    }
}

TEST(Scalar, ThroughDoubleAndNearlyEqual)
{
    EXPECT_EQ(Sqrt(2.0f), static_cast<float>(std::sqrt(2.0)));
    EXPECT_EQ(Sin(1.0f), static_cast<float>(std::sin(1.0)));
    EXPECT_EQ(Cos(1.0f), static_cast<float>(std::cos(1.0)));
    // The two checks bracket the tolerance: a difference of 0.00009 counts as equal and 0.0002
    // does not.
    EXPECT_TRUE(IsNearlyEqual(1.0f, 1.00009f));
    EXPECT_FALSE(IsNearlyEqual(1.0f, 1.0002f));
}

// The rules' trigonometry is the game's own: the bits pinned below, which every build computes
// alike (the same from the g++ and the clang builds), and each within one unit in the last
// place of the C library's double result rounded to float.
int32_t UnitsApart(float a, float b)
{
    // Float bits are sign and magnitude, so for negative floats a larger integer means a smaller
    // value. Subtracting them from INT32_MIN puts all finite floats on one rising scale: -0.0 has
    // the bits INT32_MIN and maps to 0, the same as +0.0, and the next float below it maps to -1.
    const auto ordered = [](float f)
    {
        const int32_t bits = std::bit_cast<int32_t>(f);
        return bits < 0 ? INT32_MIN - bits : bits;
    };
    // Meant for results that lie close together, where the int subtraction stays in range.
    return std::abs(ordered(a) - ordered(b));
}

TEST(Scalar, TheRulesTrigonometryGivesTheSameBitsEverywhere)
{
    // Inputs are written as hex floats so that no decimal rounding changes them, and results as
    // bits so that -0.0 and +0.0 count as different.
    struct SAngle
    {
        float radians;
        uint32_t sine, cosine;
    };
    // The float nearest pi / 2 lies slightly above it, so its cosine is a tiny negative number and
    // not 0; the same goes for the sine of the float pi. Larger inputs such as 100.25 and -1234.5
    // cover the reduction over many turns.
    const SAngle angles[] = {
        {0x0p+0f, 0x00000000u, 0x3F800000u},        {-0x0p+0f, 0x80000000u, 0x3F800000u},
        {0x1p-1f, 0x3EF57744u, 0x3F60A940u},        {0x1p+0f, 0x3F576AA4u, 0x3F0A5140u},
        {-0x1p+0f, 0xBF576AA4u, 0x3F0A5140u},       {0x1.921fb6p+0f, 0x3F800000u, 0xB33BBD2Eu},
        {0x1.921fb6p+1f, 0xB3BBBD2Eu, 0xBF800000u}, {-0x1.6p+1f, 0xBEC36912u, 0xBF6C9F15u},
        {0x1.4p+3f, 0xBF0B44F8u, 0xBF56CD64u},      {0x1.91p+6f, 0xBE8DF805u, 0x3F75F639u},
        {-0x1.34ap+10f, 0xBE14E299u, 0xBF7D4796u},  {0x1.0624dep-10f, 0x3A83126Eu, 0x3F7FFFF8u},
    };
    for (const SAngle& row : angles)
    {
        // Adds the input to each failure in the loop body, since the rows share the same lines.
        SCOPED_TRACE(row.radians);
        EXPECT_EQ(std::bit_cast<uint32_t>(Sin(row.radians)), row.sine);
        EXPECT_EQ(std::bit_cast<uint32_t>(Cos(row.radians)), row.cosine);
        // Bits alone would also pin a wrong value; this bounds the error against the library.
        // Widening the float to double is exact, so both sides see the same angle.
        EXPECT_LE(UnitsApart(Sin(row.radians), static_cast<float>(std::sin(double(row.radians)))), 1);
        EXPECT_LE(UnitsApart(Cos(row.radians), static_cast<float>(std::cos(double(row.radians)))), 1);
    }
    struct SCosine
    {
        float value;
        uint32_t angle;
    };
    // The curve is steepest at the ends: the largest float below 1 already gives about 0.000345
    // radians, while 1 itself gives exactly 0. That makes the rows near 1 and -1 the hardest to
    // keep accurate.
    const SCosine cosines[] = {
        {0x1p+0f, 0x00000000u},         {-0x1p+0f, 0x40490FDBu},       {0x0p+0f, 0x3FC90FDBu},
        {0x1p-1f, 0x3F860A92u},         {-0x1p-1f, 0x40060A92u},       {0x1.6a09e6p-1f, 0x3F490FDBu},
        {-0x1.fff2e4p-1f, 0x40482821u}, {0x1.fffffep-1f, 0x39B504F3u}, {0x1p-2f, 0x3FA8B807u},
        {-0x1p-3f, 0x3FD91A99u},
    };
    for (const SCosine& row : cosines)
    {
        SCOPED_TRACE(row.value);
        EXPECT_EQ(std::bit_cast<uint32_t>(Acos(row.value)), row.angle);
        EXPECT_LE(UnitsApart(Acos(row.value), static_cast<float>(std::acos(double(row.value)))), 1);
    }
    // Here y comes first, in the argument order of Atan2.
    struct STangent
    {
        float y, x;
        uint32_t angle;
    };
    // The first four rows visit each quadrant, where the signs of both arguments matter and not
    // just their quotient: 1 / 1 and -1 / -1 give pi / 4 and -3 pi / 4. Rows with a zero argument
    // cover the axes, where a plain division would lose the side or divide by zero.
    const STangent tangents[] = {
        {0x1p+0f, 0x1p+0f, 0x3F490FDBu},   {0x1p+0f, -0x1p+0f, 0x4016CBE4u},
        {-0x1p+0f, -0x1p+0f, 0xC016CBE4u}, {-0x1p+0f, 0x1p+0f, 0xBF490FDBu},
        {0x0p+0f, -0x1p+0f, 0x40490FDBu},  {-0x1p+0f, 0x0p+0f, 0xBFC90FDBu},
        {0x1p-1f, 0x1p+1f, 0x3E7ADBB0u},   {0x1.8p+1f, -0x1p-2f, 0x3FD3B43Au},
        {0x0p+0f, 0x1p+0f, 0x00000000u},
    };
    for (const STangent& row : tangents)
    {
        SCOPED_TRACE(std::to_string(row.y) + " / " + std::to_string(row.x));
        EXPECT_EQ(std::bit_cast<uint32_t>(Atan2(row.y, row.x)), row.angle);
        EXPECT_LE(
            UnitsApart(Atan2(row.y, row.x), static_cast<float>(std::atan2(double(row.y), double(row.x)))), 1);
    }
    // Only the fact of being NaN is checked, since its sign and payload bits are left open.
    EXPECT_TRUE(std::isnan(Acos(1.5f)));
    EXPECT_TRUE(std::isnan(Sin(INFINITY)));
}

TEST(Quaternion, ProductConjugateAndInverse)
{
    // The constructor takes x, y, z and then w, so these are the units i, j and k with a real part
    // of 0.
    const Quaternion i(1, 0, 0, 0), j(0, 1, 0, 0), k(0, 0, 1, 0);
    EXPECT_EQ(i.Multiply(j), k);
    EXPECT_EQ(j.Multiply(i), Quaternion(0, 0, -1, 0));
    EXPECT_EQ(k.Multiply(k), Quaternion(0, 0, 0, -1));
    EXPECT_EQ(Quaternion(), Quaternion::Identity());
    EXPECT_EQ(Quaternion(1, 2, 3, 4).Conjugate(), Quaternion(-1, -2, -3, 4));

    // A zero quaternion has no inverse; the rule is to return zero instead of dividing by its
    // squared length of 0.
    EXPECT_EQ(Quaternion(0, 0, 0, 0).Inverse(), Quaternion(0, 0, 0, 0));
    // The conjugate is divided by the squared length: 2 / 4 = 0.5. Dividing by the length would
    // give 1.
    EXPECT_EQ(Quaternion(0, 0, 0, 2).Inverse(), Quaternion(0, 0, 0, 0.5f));
    // The squared length is 1 + 4 + 9 + 16 = 30, so the conjugate alone would give a product with
    // w = 30.
    const Quaternion q(1, 2, 3, 4);
    const Quaternion product = q.Multiply(q.Inverse());
    EXPECT_NEAR(product.x, 0.0f, 1e-6f);
    EXPECT_NEAR(product.y, 0.0f, 1e-6f);
    EXPECT_NEAR(product.z, 0.0f, 1e-6f);
    EXPECT_NEAR(product.w, 1.0f, 1e-6f);

    Quaternion n(0, 3, 0, 4);
    n.Normalize();
    EXPECT_EQ(n, Quaternion(0, 0.6f, 0, 0.8f));
}

TEST(Quaternion, AxisAngleAndRotation)
{
    const Quaternion quarter = Quaternion::FromAxisAngle(kPi / 2, Vector3(0, 0, 1));
    // The quaternion holds the sine and cosine of half the angle. Equality holds only while
    // FromAxisAngle goes through the same Sin and Cos.
    EXPECT_EQ(quarter.z, Sin(kPi / 4));
    EXPECT_EQ(quarter.w, Cos(kPi / 4));
    ExpectNear(quarter.RotateVector(Vector3(1, 0, 0)), Vector3(0, 1, 0), 1e-6f, "x to y");
    // a x b rotates by b first.
    const Quaternion aboutX = Quaternion::FromAxisAngle(kPi / 2, Vector3(1, 0, 0));
    // Turning about x first takes z to -y, and the quarter turn about z then takes -y to x. In the
    // other order the turn about z leaves the z axis where it is, and the turn about x ends at -y.
    ExpectNear(quarter.Multiply(aboutX).RotateVector(Vector3(0, 0, 1)), Vector3(1, 0, 0), 1e-6f, "x then z");
    ExpectNear(aboutX.Multiply(quarter).RotateVector(Vector3(0, 0, 1)), Vector3(0, -1, 0), 1e-6f, "z then x");
    // The axis is used as given, not normalised.
    EXPECT_EQ(Quaternion::FromAxisAngle(kPi, Vector3(0, 2, 0)).y, 2.0f * Sin(kPi / 2));

    // The outputs start with values that no check below accepts, so an output left unwritten is
    // noticed. The second call relies on the same idea, as 1.2 and the old axis are still in them.
    float angle = -1.0f;
    Vector3 axis(9, 9, 9);
    Quaternion::FromAxisAngle(1.2f, Vector3(0, 0.6f, 0.8f)).ToAxisAngle(angle, axis);
    EXPECT_NEAR(angle, 1.2f, 1e-5f);
    ExpectNear(axis, Vector3(0, 0.6f, 0.8f), 1e-5f, "axis");
    // A vector part shorter than 0.001 gives angle 0 and axis 0.
    Quaternion(0.0005f, 0, 0, 1).ToAxisAngle(angle, axis);
    EXPECT_EQ(angle, 0.0f);
    EXPECT_EQ(axis, Vector3(0, 0, 0));
}

TEST(Quaternion, FromVectorsTurnsFromOntoTo)
{
    struct Case
    {
        const char* name;
        Vector3 from;
        Vector3 to;
    };
    // For opposite vectors the cross product is zero and gives no axis. The candidate (-z, y, x)
    // has the dot product y * y with from, so it is perpendicular only when y is 0; the rows with
    // a nonzero y therefore need another axis.
    const Case cases[] = {
        {"quarter turn", {1, 0, 0}, {0, 3, 0}},
        {"same direction", {0, 0, 2}, {0, 0, 5}},
        {"general", {1, 2, 3}, {-2, 0.5f, 1}},
        // Opposite vectors turn half a turn about an axis perpendicular to from.
        {"opposite in the ground plane", {1, 0, 0}, {-1, 0, 0}},
        {"opposite along y", {0, 1, 0}, {0, -1, 0}},
        {"opposite, general", {1, 2, 3}, {-1, -2, -3}},
        {"opposite, y and z", {0, 1, 1}, {0, -2, -2}},
    };
    for (const Case& c : cases)
    {
        const Quaternion q = Quaternion::FromVectors(c.from, c.to);
        // Checked on its own so that a quaternion of the wrong length is told apart from one that
        // turns the wrong way.
        EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-5f) << c.name;
        // Normalize works in place and the row is const, hence the copies. Lengths are removed
        // because a rotation keeps them: in the first row, from has length 1 and to has length 3.
        Vector3 from = c.from;
        Vector3 to = c.to;
        from.Normalize();
        to.Normalize();
        ExpectNear(q.RotateVector(from), to, 1e-5f, c.name);
    }
    // The ground-plane case keeps the axis (-z, y, x).
    EXPECT_EQ(Quaternion::FromVectors(Vector3(1, 0, 0), Vector3(-1, 0, 0)), Quaternion(0, 0, 1, 0));
}

TEST(Quaternion, MatrixRoundTripsThroughEveryBranch)
{
    struct Case
    {
        const char* name;
        Quaternion q;
    };
    // The trace of the 3x3 part is 4 * w * w - 1: about 2.5 for the first row and -1 for a half
    // turn, where w is almost 0. The half turns put the largest diagonal entry at x, y and z in
    // turn, and the tilted row has nonzero off-diagonal terms as well.
    const Case cases[] = {
        {"positive trace", Quaternion::FromAxisAngle(0.7f, Vector3(0, 0.6f, 0.8f))},
        {"half turn about x", Quaternion::FromAxisAngle(kPi, Vector3(1, 0, 0))},
        {"half turn about y", Quaternion::FromAxisAngle(kPi, Vector3(0, 1, 0))},
        {"half turn about z", Quaternion::FromAxisAngle(kPi, Vector3(0, 0, 1))},
        {"near half turn, tilted", Quaternion::FromAxisAngle(3.0f, Vector3(0.48f, 0.6f, 0.64f))},
    };
    for (const Case& c : cases)
    {
        const Matrix4 m = c.q.ToMatrix4();
        // The matrix is the same for q and -q, so the sign cannot survive the round trip.
        ExpectSameRotation(Quaternion::FromMatrix3(m), c.q, c.name);
        // The matrix rotates column vectors like the quaternion.
        const Vector3 v(0.3f, -1.0f, 2.0f);
        ExpectNear(m.TransformCoord(v), c.q.RotateVector(v), 1e-5f, c.name);
    }
    const Matrix4 identity = Quaternion::Identity().ToMatrix4();
    EXPECT_EQ(identity, Matrix4::Identity());

    // Columns c, b, a: the images of the x, y and z axes.
    const Quaternion quarter = Quaternion::FromAxes(Vector3(0, 0, 1), Vector3(-1, 0, 0), Vector3(0, 1, 0));
    // The diagonal of these axes adds up to 1, so w = sqrt(1 + 1) / 2, about 0.7071. Here the
    // positive sign is pinned too.
    EXPECT_NEAR(quarter.z, std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(quarter.w, std::sqrt(0.5f), 1e-6f);
    ExpectNear(quarter.RotateVector(Vector3(1, 0, 0)), Vector3(0, 1, 0), 1e-6f, "axes");
}

TEST(Matrix4, RowMajorColumnVectors)
{
    Matrix4 translate = Matrix4::Identity();
    translate(0, 3) = 1.0f;
    translate(1, 3) = 2.0f;
    translate(2, 3) = 3.0f;
    EXPECT_EQ(translate.m[3], 1.0f); // [0][3] sits at index 3
    EXPECT_EQ(translate.m[7], 2.0f);
    // With w = 1 the vector is a point and picks up the last column; with w = 0 it is a direction,
    // which a translation must leave alone.
    EXPECT_EQ(translate.Transform(Vector4(0, 0, 0, 1)), Vector4(1, 2, 3, 1));
    EXPECT_EQ(translate.Transform(Vector4(5, 5, 5, 0)), Vector4(5, 5, 5, 0));

    Matrix4 scale = Matrix4::Identity();
    scale(0, 0) = scale(1, 1) = scale(2, 2) = 2.0f;
    // translate x scale scales first.
    EXPECT_EQ(translate.Multiply(scale).TransformCoord(Vector3(1, 1, 1)), Vector3(3, 4, 5));
    // Translating first gives (2, 3, 4), which is then doubled to (4, 6, 8); the line above
    // doubles first and reaches (3, 4, 5).
    EXPECT_EQ(scale.Multiply(translate).TransformCoord(Vector3(1, 1, 1)), Vector3(4, 6, 8));

    const Matrix4 transposed = translate.Transpose();
    EXPECT_EQ(transposed(3, 0), 1.0f);
    EXPECT_EQ(transposed(0, 3), 0.0f);
    EXPECT_EQ(transposed.Transpose(), translate);

    Matrix4 projective = Matrix4::Identity();
    // TransformCoord divides by the resulting w: (2, 4, 6) comes out with w = 2 and becomes (1, 2,
    // 3).
    projective(3, 3) = 2.0f;
    EXPECT_EQ(projective.TransformCoord(Vector3(2, 4, 6)), Vector3(1, 2, 3));
}

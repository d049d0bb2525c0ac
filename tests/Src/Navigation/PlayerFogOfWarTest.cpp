// Fog-of-war records: inline and overflow circles, the out-of-sight test, the explored plane
// stamped in the step and the in-fog test on it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Common/Assert.h"
#include "Src/Navigation/FogCircleArray.h"
#include "Src/Navigation/NavTestWorld.h"
#include "Src/Navigation/PlayerFogOfWar.h"
#include "Support/AssertCapture.h"

using namespace Gnar;

namespace
{
// A record over 12800 x 12800 world units: one explored pixel per 100 x 100 units.
class PlayerFogOfWarTest : public ::testing::Test
{
protected:
    PlayerFogOfWarTest() : m_fog(m_world.AddFog(1, 0.0f, 0.0f, 12800.0f, 12800.0f))
    {
        // Without this flag IsOutOfSight and IsInFog answer false for a point inside the
        // rectangle, so the expectations of true below would fail.
        m_world.m_bFogCreated = true;
    }
    // Reads one byte of the row-major plane: 0 is fully explored, 255 untouched fog. Pixel (64,
    // 64) is byte 64 x 128 + 64 = 8256 and covers 6400 to 6500 on both axes.
    uint8_t Explored(int column, int row) const
    {
        return m_fog.GetExploredPlane()[row * CPlayerFogOfWar::kPlaneSide + column];
    }

    // Has to stay declared before m_fog: members are initialised in declaration order, and m_fog
    // is bound to what AddFog of this world returns.
    NavTest::CTestWorld m_world;
    CPlayerFogOfWar& m_fog;
};
} // namespace

TEST(FogCircleArrayTest, AppendDoublesFromSixteenAndReserveKeepsTheCircles)
{
    CFogCircleArray circles;
    circles.Append() = {1.0f, 2.0f, 3.0f};
    EXPECT_EQ(circles.Capacity(), 16);
    // Sixteen more circles make 17, one past the first capacity, which forces the step from 16 to
    // 32.
    for (int i = 1; i < 17; ++i)
        circles.Append() = {float(i), 0.0f, 0.0f};
    EXPECT_EQ(circles.Count(), 17);
    EXPECT_EQ(circles.Capacity(), 32);
    // A request below the capacity neither shrinks nor reallocates, while the larger one below is
    // taken exactly, 100 and not a doubled 128.
    circles.Reserve(20);
    EXPECT_EQ(circles.Capacity(), 32);
    circles.Reserve(100);
    EXPECT_EQ(circles.Capacity(), 100);
    // Circle 0 has come through both growths, 16 to 32 and 32 to 100; circle 16 was written after
    // the first and has come through the second.
    EXPECT_FLOAT_EQ(circles.Data()[0].m_fRadius, 3.0f);
    EXPECT_FLOAT_EQ(circles.Data()[16].m_fX, 16.0f);
    circles.Reset();
    EXPECT_EQ(circles.Count(), 0);
    EXPECT_EQ(circles.Capacity(), 100) << "the memory stays for the next rebuild";
}

TEST_F(PlayerFogOfWarTest, TheHundredAndTwentyNinthCircleMovesAllToTheOverflow)
{
    // 128 circles just fill the inline storage, so the overflow must still be empty here.
    for (int i = 0; i < 128; ++i)
        m_fog.AddCircle(float(i), 0.0f, 1.0f);
    EXPECT_EQ(m_fog.GetCircleCount(), 128);
    EXPECT_EQ(m_fog.GetOverflow().Count(), 0);
    m_fog.AddCircle(5000.0f, 5000.0f, 10.0f);
    EXPECT_EQ(m_fog.GetCircleCount(), 129);
    ASSERT_EQ(m_fog.GetOverflow().Count(), 129);
    // Index 127 was the last inline circle and index 128 is the new one: the move keeps the order
    // and appends behind it.
    EXPECT_FLOAT_EQ(m_fog.GetOverflow().Data()[127].m_fX, 127.0f);
    EXPECT_FLOAT_EQ(m_fog.GetOverflow().Data()[128].m_fX, 5000.0f);
    // From here GetCircleCount stands still at 129 and no longer tells how many circles there are;
    // GetCircleTotal does.
    m_fog.AddCircle(6000.0f, 5000.0f, 10.0f);
    EXPECT_EQ(m_fog.GetCircleCount(), 129) << "the count stays 129";
    EXPECT_EQ(m_fog.GetCircleTotal(), 130);
    // The point is 1 unit from the centre of the 130th circle and 1001 from that of the 129th,
    // whose radius is 10, so a loop that ended at the count of 129 would miss it.
    EXPECT_FALSE(m_fog.IsOutOfSight(6001.0f, 5000.0f)) << "the last overflow circle is read";

    m_fog.ClearCircles();
    EXPECT_EQ(m_fog.GetCircleTotal(), 0);
    // After a clear the record must fill its inline circles again, not go on in the overflow.
    m_fog.AddCircle(1.0f, 1.0f, 1.0f);
    EXPECT_EQ(m_fog.GetCircleCount(), 1);
    EXPECT_EQ(m_fog.GetCircles()[0].m_fX, 1.0f);
}

TEST_F(PlayerFogOfWarTest, OutOfSightMeansNoCircleSeesThePoint)
{
    EXPECT_TRUE(m_fog.IsOutOfSight(100.0f, 100.0f)) << "no circles: out of sight";
    m_fog.AddCircle(1000.0f, 1000.0f, 300.0f);
    // 299 units from the centre is within the radius of 300; the next point, at exactly 300, is
    // not, so the comparison is strict.
    EXPECT_FALSE(m_fog.IsOutOfSight(1000.0f, 1299.0f));
    EXPECT_TRUE(m_fog.IsOutOfSight(1000.0f, 1300.0f)) << "a point on the rim is not seen";
    EXPECT_TRUE(m_fog.IsOutOfSight(0.0f, 12800.0f)) << "the edges are inside";
    // Off the rectangle the answer is false although no circle reaches the point: "not out of
    // sight" does not imply that a circle sees it.
    EXPECT_FALSE(m_fog.IsOutOfSight(-0.5f, 100.0f)) << "outside the rectangle";
    EXPECT_FALSE(m_fog.IsOutOfSight(100.0f, 12800.5f));
    m_world.m_bFogCreated = false;
    EXPECT_FALSE(m_fog.IsOutOfSight(5000.0f, 5000.0f)) << "no fog: nothing is out of sight";
    EXPECT_FALSE(m_fog.IsInFog(5000.0f, 5000.0f));
}

TEST_F(PlayerFogOfWarTest, ACircleExploresItsDiscAndFadesOverAThousandUnits)
{
    EXPECT_TRUE(m_fog.IsInFog(6400.0f, 6400.0f));
    // Lowered first, so that the flag found raised after FinishRebuild comes from this rebuild and
    // not from the setup.
    m_fog.SetChanged(false);
    // The stamp is clear up to 1.3 x radius - 500 and ends at 1.3 x radius + 500: for 1000 that is
    // 800 and 1800, the two limits in the loop below.
    m_fog.AddCircle(6400.0f, 6400.0f, 1000.0f);
    m_fog.FinishRebuild();
    EXPECT_TRUE(m_fog.IsChanged());
    for (int row = 0; row < CPlayerFogOfWar::kPlaneSide; ++row)
    {
        for (int column = 0; column < CPlayerFogOfWar::kPlaneSide; ++column)
        {
            // Distances are taken from pixel centres: column 64 has its centre at 6450, so dx is
            // 50.
            const float dx = (float(column) + 0.5f) * 100.0f - 6400.0f;
            const float dy = (float(row) + 0.5f) * 100.0f - 6400.0f;
            const float distance = std::sqrt(dx * dx + dy * dy);
            if (distance <= 800.0f)
                ASSERT_EQ(Explored(column, row), 0) << column << ", " << row;
            else if (distance >= 1800.0f)
                ASSERT_EQ(Explored(column, row), 255) << column << ", " << row;
            else
                ASSERT_GT(Explored(column, row), 0);
        }
    }
    // 700 units from the centre lies in the clear part, and 8300 on the next line is 1900 away,
    // past the end of the fade.
    EXPECT_FALSE(m_fog.IsInFog(6400.0f, 7100.0f));
    EXPECT_TRUE(m_fog.IsInFog(6400.0f, 8300.0f));
    // 12800 / 100 gives 128, one past the last index 127, so the lookup has to clamp on both axes.
    EXPECT_TRUE(m_fog.IsInFog(12800.0f, 12800.0f)) << "the far corner reads the last pixel";
    EXPECT_FALSE(m_fog.IsInFog(12801.0f, 12800.0f));

    // Exploring only darkens: the first disc stays explored when the unit moves on.
    m_fog.ClearCircles();
    m_fog.AddCircle(2000.0f, 2000.0f, 1000.0f);
    m_fog.FinishRebuild();
    // The second circle is some 6200 units away and its stamp ends at 1800, so this point can be
    // clear only through the first rebuild.
    EXPECT_FALSE(m_fog.IsInFog(6400.0f, 6400.0f));
    EXPECT_FALSE(m_fog.IsInFog(2000.0f, 2000.0f));
}

TEST_F(PlayerFogOfWarTest, NoVisionOrNoCirclesLeaveThePlane)
{
    // With vision off FinishRebuild must not stamp: the circle below would otherwise bring pixel
    // (64, 64), about 71 units from its centre, to 0.
    m_fog.SetVisionOff(1);
    m_fog.AddCircle(6400.0f, 6400.0f, 1000.0f);
    m_fog.FinishRebuild();
    EXPECT_EQ(Explored(64, 64), 255);
    m_fog.SetVisionOff(0);
    m_fog.ClearCircles();
    m_fog.FinishRebuild();
    EXPECT_EQ(Explored(64, 64), 255);
}

TEST_F(PlayerFogOfWarTest, ASmallCircleNeverClearsMoreThanItsOwnCentre)
{
    // The centre is that of pixel (64, 64), so the pixels along the row lie at whole hundreds of
    // units: column 67 at 300, column 71 at 700, past the end of the stamp at 1.3 x 100 + 500 =
    // 630.
    m_fog.AddCircle(6450.0f, 6450.0f, 100.0f); // 1.3 x 100 - 500 is below 0
    m_fog.FinishRebuild();
    EXPECT_LT(Explored(64, 64), 20) << "the centre pixel";
    EXPECT_GT(Explored(67, 64), 0) << "300 units away the fog is not gone";
    EXPECT_EQ(Explored(64 + 7, 64), 255) << "beyond 630 units";
}

TEST_F(PlayerFogOfWarTest, TooManyCirclesAreSuspiciousButStamped)
{
    Common::CAssertCapture asserts;
    // 512 is the largest number that raises no assert; identical circles are not merged and count
    // one by one.
    for (int i = 0; i < 512; ++i)
        m_fog.AddCircle(100.0f, 100.0f, 1000.0f);
    m_fog.FinishRebuild();
    EXPECT_EQ(asserts.Count(), 0u) << "512 circles stored";
    m_fog.AddCircle(6400.0f, 6400.0f, 1000.0f);
    m_fog.FinishRebuild();
    EXPECT_EQ(asserts.Messages(), std::vector<std::string>{"WTF : suspicious high number of units in fow"});
    EXPECT_EQ(m_fog.GetCircleTotal(), 513) << "the circle is still added";
    // The 512 circles around (100, 100) do not reach this pixel, so a 0 here proves that the 513th
    // was stamped in spite of the assert.
    EXPECT_EQ(Explored(64, 64), 0);
}

// Rebuilds of walkers, sleepers, twins on one point and a vision turned off and on, and a plane
// a save restores in between: every rebuild leaves the plane as a stamp of all its circles onto
// the plane before would, byte for byte, though it stamps only what the last stamp did not hold.
TEST_F(PlayerFogOfWarTest, RebuildsStampingOnlyNewCirclesLeaveThePlaneOfAllCircles)
{
    // Read through the const record: the writable plane is a save's, which restamps all.
    const CPlayerFogOfWar& record = m_fog;
    auto plane = [&]
    { return std::vector<uint8_t>(record.GetExploredPlane(), record.GetExploredPlane() + 128 * 128); };
    std::vector<uint8_t> expected = plane();
    // Drives the record and a plain model side by side: the model stamps all circles afresh on a
    // plane of fog and merges that into expected.
    auto rebuild = [&](const std::vector<SFogCircle>& circles, bool visionOff)
    {
        m_fog.SetVisionOff(visionOff ? 1 : 0);
        m_fog.ClearCircles();
        for (const SFogCircle& circle : circles)
            m_fog.AddCircle(circle.m_fX, circle.m_fY, circle.m_fRadius);
        m_fog.FinishRebuild();
        // Mirrors the two cases in which FinishRebuild leaves the plane alone; the model must skip
        // them too.
        if (visionOff || circles.empty())
            return;
        std::vector<uint8_t> seen(expected.size(), CPlayerFogOfWar::kFog);
        StampFogCircles(0.0f, 0.0f, 12800.0f, 12800.0f, circles.data(), int32_t(circles.size()), seen.data(),
                        128, 128, 128, kExploredStamp);
        // The lower byte is the more explored one, so the minimum keeps old ground and adds new.
        for (size_t i = 0; i < seen.size(); ++i)
            expected[i] = std::min(expected[i], seen[i]);
    };
    for (int step = 0; step < 40; ++step)
    {
        std::vector<SFogCircle> circles = {{1000.0f, 1000.0f, 900.0f}, // sleeps
                                           {1000.0f, 1000.0f, 900.0f}, // its twin
                                           {1500.0f + 150.0f * float(step), 6000.0f, 1000.0f},
                                           {9000.0f, 2000.0f + 97.5f * float(step % 7), 600.0f}};
        // Step 4 is also the first with vision off (4 % 9 == 4), so this circle is present in a
        // rebuild that stamps nothing. It must still count as new at step 5.
        if (step >= 4) // comes while the vision is off, then stays
            circles.push_back({5000.0f, 9000.0f, 800.0f});
        // Present for a single rebuild at a time and elsewhere at its next coming, which makes
        // circles leave the list as well as join it.
        if (step % 5 == 0)
            circles.push_back({11000.0f, 11000.0f - 200.0f * float(step), 1200.0f});
        rebuild(circles, step % 9 == 4);
        // The sleepers were stamped long before this, yet at step 21 they must be stamped again,
        // since the restored plane no longer holds them.
        if (step == 20)
        {
            // A save restores a plane of its own.
            std::fill(m_fog.GetExploredPlane(), m_fog.GetExploredPlane() + 128 * 128, CPlayerFogOfWar::kFog);
            std::fill(expected.begin(), expected.end(), CPlayerFogOfWar::kFog);
        }
        ASSERT_TRUE(plane() == expected) << "step " << step;
    }
    // Guards against two planes that agree because both stayed in fog: the pixel lies in the clear
    // part of the sleeping circle and was reset at step 20.
    EXPECT_EQ(Explored(10, 10), 0);
}

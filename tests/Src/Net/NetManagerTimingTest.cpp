// The lockstep driver's timing: steps out of the gathered time, speed products, turns every
// third step and the wait for turn messages.
#include <gtest/gtest.h>

#include <vector>

#include "Src/Net/NetCommandManager.h"
#include "Src/Net/NetCommands.h"
#include "Support/LogCapture.h"

namespace
{
using namespace Gnar;

class NetManagerTimingTest : public ::testing::Test
{
protected:
    NetManagerTimingTest()
    {
        m_kDriver.SetStepFunction(
            [this](float ms)
            {
                EXPECT_EQ(ms, 50.0f);
                ++m_iSteps;
            });
        m_kDriver.SetSpeedFunction([this] { return m_fSpeed; });
    }

    CNetCommandManager m_kDriver;
    float m_fSpeed = 1.0f;
    int m_iSteps = 0;
};

struct TimingCase
{
    const char* name;
    float speed;
    float scaledMs;
    int steps;
    float left;
};

TEST_F(NetManagerTimingTest, StepsOutOfTheGatheredTime)
{
    const TimingCase cases[] = {
        {"exactly one step's time", 1.0f, 50.0f, 0, 50.0f},
        {"a little more", 1.0f, 50.01f, 1, 0.0f},
        {"120 ms at product 1", 1.0f, 120.0f, 1, 20.0f},
        {"120 ms at product 2", 2.0f, 120.0f, 2, 20.0f},
        {"product 0", 0.0f, 500.0f, 0, 0.0f},
    };
    for (const TimingCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_kDriver.ResetTurnState();
        m_iSteps = 0;
        m_fSpeed = c.speed;
        m_kDriver.Update(c.scaledMs);
        EXPECT_EQ(m_iSteps, c.steps);
        EXPECT_EQ(m_kDriver.GetAccumulatedMs(), c.left);
    }
}

TEST_F(NetManagerTimingTest, TheFirstTurnClosesWithoutCommandsThenTheDriverWaits)
{
    // The third step's time closes turn 0: turn 1 has no message and runs with no commands.
    for (int frame = 0; frame < 3; ++frame)
        m_kDriver.Update(51.0f);
    EXPECT_EQ(m_iSteps, 3);
    EXPECT_EQ(m_kDriver.GetCurrentTurn(), 1);
    EXPECT_FALSE(m_kDriver.IsWaitingForTurn());
    for (int frame = 0; frame < 3; ++frame)
        m_kDriver.Update(51.0f);
    EXPECT_EQ(m_iSteps, 5);
    // Turn 2 has not arrived: the step that would close turn 1 waits.
    EXPECT_TRUE(m_kDriver.IsWaitingForTurn());
    const int stalled = m_iSteps;
    m_kDriver.Update(500.0f);
    EXPECT_EQ(m_iSteps, stalled);
    m_kDriver.ReceiveTurnMessage(2, NetSyncCrcs(), nullptr, 0);
    m_kDriver.Update(0.0f);
    EXPECT_EQ(m_iSteps, stalled + 1);
    EXPECT_EQ(m_kDriver.GetCurrentTurn(), 2);
}

TEST_F(NetManagerTimingTest, APeerBehindCatchesUpWithoutWaitingForTime)
{
    // At turn 0 with turns up to 3 received: steps run until turn 2 without any time.
    for (int turn = 2; turn <= 3; ++turn)
        m_kDriver.ReceiveTurnMessage(turn, NetSyncCrcs(), nullptr, 0);
    m_kDriver.Update(0.0f);
    EXPECT_EQ(m_kDriver.GetCurrentTurn(), 2);
    EXPECT_EQ(m_iSteps, 6);
    EXPECT_EQ(m_kDriver.GetAccumulatedMs(), 0.0f);
}

TEST_F(NetManagerTimingTest, ATurnsCommandsRunWhenItCloses)
{
    std::vector<uint8_t> commands;
    CNetCommandNetSyncFailure failure;
    failure.Write(commands);
    NetSyncCrcs differing;
    differing.Add(NetSyncCrcs::SYNC_SQUAD, 3);
    m_kDriver.SetSessionLive(true);
    m_kDriver.ReceiveTurnMessage(2, differing, commands.data(), commands.size());
    Common::CLogCapture log;
    for (int frame = 0; frame < 6; ++frame)
        m_kDriver.Update(51.0f);
    EXPECT_EQ(m_kDriver.GetCurrentTurn(), 2);
    EXPECT_TRUE(log.Contains("Step 5: Net Sync Failure!"));
    EXPECT_TRUE(log.Contains("Net Sync Failure received"));
    // The sums differed from the local ones: the divergence is sent; the turn's own report ran.
    EXPECT_TRUE(m_kDriver.IsSyncFailureReported());
}
} // namespace

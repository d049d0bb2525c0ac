// A replay of a real match: two peers play the sample scenario over UDP on 127.0.0.1 and the host
// records it; a fresh process plays the file back alone and meets every recorded sum, and the
// same file with one recorded sum changed shows the divergence there and sends nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Common/Utils/ByteWriter.h"
#include "Src/Actors/Game/SampleGameFixture.h"
#include "Src/Database/LanguageContext.h"
#include "Src/Database/SheetClassFixture.h"
#include "Src/Net/NetCommands.h"
#include "Support/AssertCapture.h"
#include "Support/LogCapture.h"
#include "Support/TempFolder.h"

using namespace Gnar;
using namespace GameTest;

namespace
{
// The in-process hub's session, keeping the type byte of every packet it sends.
class CCountingSession : public CNetSessionLoopback
{
public:
    explicit CCountingSession(std::shared_ptr<Hub> hub) : CNetSessionLoopback(std::move(hub)) {}
    bool Send(int32_t target, const uint8_t* data, size_t size, bool localCopy) override
    {
        if (size > 0)
            m_kSentTypes.push_back(data[0]);
        return CNetSessionLoopback::Send(target, data, size, localCopy);
    }
    size_t SentOfType(uint8_t type) const
    {
        return static_cast<size_t>(std::count(m_kSentTypes.begin(), m_kSentTypes.end(), type));
    }

    std::vector<uint8_t> m_kSentTypes;
};

class ReplayMatchTest : public GameTest::CSampleGameFixture
{
protected:
    // Two peers over UDP play the sample scenario for a few seconds and quit; the host records.
    void PlayMatch()
    {
        CGameMesh mesh(m_manager, 2, ESession::ZorNet);
        mesh.Host().KeepReplaysIn(m_replays.Path().string());
        ASSERT_TRUE(mesh.Connect());
        for (size_t i = 0; i < mesh.Size(); ++i)
            mesh[i].m_kStepSums.clear();
        StartScenario(mesh, m_manager, "SmallDungeon.scenario");
        ASSERT_TRUE(mesh.RunUntil([&] { return mesh.AllIn<CStateGamePlay>(); }, 600));
        CGamePeer& host = mesh.Host();
        const size_t playFrom = host.m_kStepSums.size();
        ASSERT_TRUE(mesh.RunUntil([&] { return mesh[1].m_kStepSums.size() >= playFrom + 45; }, 2000));
        host.m_kDriver.AddPendingCommand(new CNetCommandQuitGame());
        ASSERT_TRUE(mesh.RunUntil([&] { return host.In<CStateGameMenus>(); }, 400));
        ASSERT_FALSE(host.m_pReplays->IsRecording());
        m_path = host.m_pReplays->GetRecordingPath();
        m_match = host.m_kStepSums;
        ASSERT_FALSE(m_log.Contains("Net Sync Failure"));
    }

    // Changes the last sum of the last recorded turn in the file.
    void ChangeLastRecordedSum()
    {
        CReplayHeader header;
        std::vector<CReplayTurn> turns;
        std::string error;
        ASSERT_TRUE(CReplayManager::ReadReplayFile(m_path.c_str(), header, turns, error)) << error;
        ASSERT_FALSE(turns.empty());
        const CReplayTurn& last = turns.back();
        Common::CByteWriter pattern;
        pattern.Write<int32_t>(last.m_iTurn);
        pattern.Write<uint32_t>(kReplaySumCount);
        for (const int32_t sum : last.m_aiSums)
            pattern.Write<int32_t>(sum);
        std::string bytes = TestSupport::ReadFile(m_path);
        const std::string needle(pattern.GetBytes().begin(), pattern.GetBytes().end());
        const size_t at = bytes.rfind(needle);
        ASSERT_NE(at, std::string::npos);
        bytes[at + needle.size() - 4] = static_cast<char>(bytes[at + needle.size() - 4] ^ 0x01);
        TestSupport::WriteFile(m_path, bytes);
    }

    // A fresh peer alone plays the replay back to its end; what went wrong, empty when nothing.
    // Run in a child process: nothing of the match is reused but the file.
    std::string PlayBack(bool expectDivergence)
    {
        Common::CLogCapture log;
        auto hub = CNetSessionLoopback::CreateHub();
        auto counting = std::make_unique<CCountingSession>(hub);
        CCountingSession* session = counting.get();
        CGamePeer peer(m_manager, std::move(counting));
        peer.KeepReplaysIn(m_replays.Path().string());
        if (!peer.m_pReplays->StartPlayback(m_path.c_str()))
            return "the replay was refused";
        bool played = false;
        for (int frame = 0; frame < 4000 && !(played && peer.In<CStateGameMenus>()); ++frame)
        {
            peer.Frame(20.0f);
            played = played || peer.In<CStateGamePlay>();
        }
        std::string failure;
        if (!played || !peer.In<CStateGameMenus>())
            failure += "the playback did not play to its end; ";
        if (peer.m_pReplays->IsPlaying())
            failure += "the playback did not stop; ";
        if (session->SentOfType(CNetManager::PacketCommand) != 0)
            failure += "the playback sent commands; ";
        if (log.Contains("Net Sync Failure received") != expectDivergence ||
            log.Contains(": Net Sync Failure!") != expectDivergence)
            failure += expectDivergence ? "no divergence was shown; " : "a divergence was shown; ";
        if (expectDivergence)
            return failure;
        // The match's last steps in play and the playback's are the same steps with the same sums.
        if (peer.m_kStepSums.size() < m_match.size())
            return failure + "the playback ran fewer steps than the match";
        for (size_t step = 0; step < m_match.size(); ++step)
            if (!(peer.m_kStepSums[step] == m_match[step]))
                return failure + "step " + std::to_string(step + 1) + " has other sums than the match";
        return failure;
    }

    void ExpectPlayBackInChild(bool expectDivergence)
    {
        EXPECT_EXIT(
            {
                const std::string failure = PlayBack(expectDivergence);
                std::fprintf(stderr, "%s\n", failure.empty() ? "played back" : failure.c_str());
                std::fflush(stderr);
                std::_Exit(failure.empty() ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "played back");
    }

    TestSupport::CTempFolder m_replays{"replays"};
    std::string m_path;
    std::vector<NetSyncCrcs> m_match;
};

TEST_F(ReplayMatchTest, AFreshProcessPlaysTheHostsReplayBackWithEveryRecordedSum)
{
    PlayMatch();
    ASSERT_FALSE(m_path.empty());
    CReplayHeader header;
    std::vector<CReplayTurn> turns;
    std::string error;
    ASSERT_TRUE(CReplayManager::ReadReplayFile(m_path.c_str(), header, turns, error)) << error;
    EXPECT_EQ(header.m_uPlayerCount, 2);
    // The start and the quit are the turns with commands.
    ASSERT_EQ(turns.size(), 2u);
    EXPECT_EQ(turns.front().m_pBytes[0], CNetCommandStartScenario::kCode);
    EXPECT_EQ(turns.back().m_pBytes[0], CNetCommandQuitGame::kCode);
    // The match ran in play until its quit: the sums moved.
    ASSERT_GT(m_match.size(), 45u);
    EXPECT_TRUE(std::any_of(m_match.begin(), m_match.end(),
                            [](const NetSyncCrcs& sums)
                            { return sums.m_aiValues[NetSyncCrcs::SYNC_CHARACTER_POSITION] != 0; }));
    ExpectPlayBackInChild(false);
}

TEST_F(ReplayMatchTest, AChangedRecordedSumIsShownLocallyAndNothingIsSent)
{
    PlayMatch();
    ASSERT_FALSE(m_path.empty());
    ChangeLastRecordedSum();
    ExpectPlayBackInChild(true);
}
} // namespace

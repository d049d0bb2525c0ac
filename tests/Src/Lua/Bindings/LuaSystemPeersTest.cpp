// Two peers of the sample scenario run one script coroutine each in the same step: an OK box
// for the second player shows there only, both peers wait for that player's OK and both go on
// in the same lockstep turn; the floating text of the script reaches each peer's interface.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Src/Actors/Game/SampleGameFixture.h"
#include "Src/Database/LanguageContext.h"
#include "Src/Database/SheetClassFixture.h"
#include "Src/Lua/LuaCoroutine.h"
#include "Support/AssertCapture.h"
#include "Support/LogCapture.h"
#include "lauxlib.h"

using namespace Gnar;
using namespace GameTest;

namespace
{
constexpr const char* kScript =
    "function BoxWaiter()\n"
    "  dkShowMsgBoxOk(2, 'Choose a side')\n"
    "  dkAddInGameText(2, 5, '%d %s', 'x', 'y', 'z', 'w')\n"
    "  dkAddInGameText(2, 6, '%s%s%%%s%s' .. string.rep('a', 200), 'x', 'y', 'z', 'w')\n"
    "end\n";

// One peer's coroutine and the step its script went on at.
struct SPeerScript
{
    std::unique_ptr<CLuaCoroutine> m_pRecord;
    int m_iStartedAt = -1;
    int m_iResumedAt = -1;
};

using LuaSystemPeersTest = GameTest::CSampleGameFixture;

TEST_F(LuaSystemPeersTest, TheSecondPlayersOkReleasesBothPeersInOneTurn)
{
    CGameMesh mesh(m_manager, 2, ESession::Loopback);
    std::vector<SPeerScript> scripts(mesh.Size());
    int startAt = -1;
    for (size_t i = 0; i < mesh.Size(); ++i)
    {
        CGamePeer& peer = mesh[i];
        ASSERT_EQ(luaL_dostring(peer.m_kLua.GetState(), kScript), 0);
        SPeerScript& script = scripts[i];
        peer.m_fnOnStep = [&peer, &script, &startAt](CActorSession&)
        {
            const int step = peer.m_kDriver.GetStepCount();
            if (step == startAt)
            {
                script.m_pRecord = std::make_unique<CLuaCoroutine>();
                ASSERT_TRUE(peer.m_kLua.StartCoroutine("BoxWaiter", nullptr, script.m_pRecord.get()));
                script.m_iStartedAt = step;
                return;
            }
            const float frame = 50.0f;
            if (script.m_pRecord && script.m_pRecord->GetThread() && !script.m_pRecord->Update(&frame))
                script.m_iResumedAt = step;
            if (script.m_pRecord && !script.m_pRecord->GetThread() && script.m_iResumedAt < 0)
                script.m_iResumedAt = step;
        };
    }
    ASSERT_TRUE(mesh.Connect());
    StartScenario(mesh, m_manager, "SmallDungeon.scenario");
    ASSERT_TRUE(mesh.RunUntil([&] { return mesh.AllIn<CStateGamePlay>(); }, 600));
    ASSERT_EQ(int(mesh[1].m_kActor.GetSession()->GetLocalDungeonIndex()), 2);
    startAt = std::max(mesh[0].m_kDriver.GetStepCount(), mesh[1].m_kDriver.GetStepCount()) + 6;
    ASSERT_TRUE(
        mesh.RunUntil([&] { return scripts[0].m_iStartedAt > 0 && scripts[1].m_iStartedAt > 0; }, 200));
    EXPECT_EQ(scripts[0].m_iStartedAt, scripts[1].m_iStartedAt);

    CMsgBoxOk& hostBox = mesh[0].m_kGui.GetMsgBoxOk();
    CMsgBoxOk& clientBox = mesh[1].m_kGui.GetMsgBoxOk();
    EXPECT_FALSE(hostBox.IsShown()) << "the box is the second player's";
    ASSERT_TRUE(clientBox.IsShown());
    EXPECT_EQ(clientBox.GetText(), "Choose a side");
    // Both peers wait, whatever time passes, until the player presses OK.
    mesh.RunUntil([] { return false; }, 40);
    for (const SPeerScript& script : scripts)
    {
        EXPECT_EQ(script.m_iResumedAt, -1);
        ASSERT_NE(script.m_pRecord, nullptr);
        EXPECT_EQ(script.m_pRecord->GetWaitCount(), 1);
    }
    EXPECT_EQ(clientBox.GetCoroutineId(), scripts[1].m_pRecord->GetId());
    clientBox.PressOk();
    EXPECT_FALSE(clientBox.IsShown());
    ASSERT_TRUE(
        mesh.RunUntil([&] { return scripts[0].m_iResumedAt > 0 && scripts[1].m_iResumedAt > 0; }, 200));
    EXPECT_EQ(scripts[0].m_iResumedAt, scripts[1].m_iResumedAt) << "one turn for both";

    // Only "%s" and "%%" are read in a floating text: "%d" stays as written, three values at
    // most, 127 characters at most.
    for (size_t i = 0; i < mesh.Size(); ++i)
    {
        const auto& texts = mesh[i].m_kHost.m_kCellTexts;
        ASSERT_EQ(texts.size(), 2u) << "peer " << i;
        EXPECT_EQ(texts[0].m_iDungeon, 2);
        EXPECT_EQ(texts[0].m_iCell, 5);
        EXPECT_EQ(texts[0].m_kText, "%d x");
        EXPECT_EQ(texts[0].m_uColour, 0xFFFFFF00u);
        EXPECT_EQ(texts[1].m_iCell, 6);
        EXPECT_EQ(texts[1].m_kText, "xy%z" + std::string(123, 'a'));
    }
    const size_t steps = std::min(mesh[0].m_kStepSums.size(), mesh[1].m_kStepSums.size());
    for (size_t step = 0; step < steps; ++step)
        ASSERT_EQ(mesh[0].m_kStepSums[step], mesh[1].m_kStepSums[step]) << "step " << step + 1;
    EXPECT_FALSE(m_log.Contains("Net Sync Failure"));
}
} // namespace

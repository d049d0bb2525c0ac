// Two peers of one match: worlds made from the sample scenario and levels with the same seed,
// each with its own script host on the recording dungeon scripts, play 200 steps of idle
// workers, orders and dungeon coroutines and add the same sums at every step.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Dungeon/DungeonFixture.h"
#include "Src/Actors/Dungeon/DungeonScripts.h"
#include "Src/Gfx/TexturedGround.h"
#include "Src/Level/Level.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Net/NetSyncCrcs.h"
#include "Src/Request/Build/BuildRequest.h"
#include "Src/Request/Transport/TransportRequest.h"
#include "Src/Session/SessionTestHost.h"

using namespace Gnar;

namespace
{
// A build order towards a cell of its dungeon.
class CPeerBuildRequest : public CBuildRequest
{
public:
    CPeerBuildRequest(CActorSession& session, int8_t dungeon, int32_t id, CNavCell* start)
        : CBuildRequest(&session)
    {
        SetDungeon(dungeon);
        SetRequestId(id);
        SetStartCellField(start);
    }
    uint32_t GetClassId() const override { return 0x9EE2u; }
};

// What one peer saw: its sums after every step and the script calls it made.
struct SRun
{
    std::vector<NetSyncCrcs> m_sums;
    std::string m_recorded;
    int m_builds = 0;
    int m_rounds = 0;
    int m_transports = 0;
    int m_orders = 0;
};

class PlayerDungeonPeersTest : public DungeonTest::CDungeonLevelTest
{
protected:
    static constexpr int kSteps = 200;
    static constexpr int kWorkersPerDungeon = 3;

    SRun Play(uint32_t seed, int32_t localMember)
    {
        SRun run;
        DungeonTest::CDungeonScripts scripts(m_folder.DataPath(""));
        SessionTest::CTestHost host(seed);
        host.SetScripts(&scripts.Lua());
        host.m_pSheets = &m_manager;
        host.m_iLocalMember = localMember;
        host.m_kSetups[1].m_uStyle = 1;
        CLevel level;
        host.m_pLevel = &level;
        CLevel::SetCurrent(&level);
        CActorSession world(host);
        EXPECT_TRUE(world.Init(Scenario(), 1, false));
        for (int8_t index = 1; index <= 2; ++index)
        {
            CActorPlayerDungeon* dungeon = world.GetPlayerDungeon(index);
            EXPECT_NE(dungeon, nullptr);
            if (!dungeon)
                return run;
            // On its own level, in its player's style, with the level's ground and grid.
            const auto* ground = dynamic_cast<const Gfx::CTexturedGround*>(dungeon->GetGround());
            EXPECT_NE(ground, nullptr);
            if (ground)
            {
                EXPECT_EQ(ground->GetAppliedSet(), index - 1);
            }
            EXPECT_EQ(dungeon->GetStyle(), index - 1);
            const CNavMap* grid = dungeon->GetGrid();
            EXPECT_TRUE(grid && grid->GetCellCount() > 0);
            if (!grid || grid->GetCellCount() == 0)
                return run;
            for (int i = 0; i < kWorkersPerDungeon; ++i)
                dungeon->AddAvailableWorker(
                    world.SpawnCharacter(index, 40 + 7 * i, "Imp.character", index, 0, 0));
            for (int32_t id = 1; id <= 4; ++id)
                dungeon->AddBuildRequest(
                    new CPeerBuildRequest(world, index, id, grid->GetCell((id * 37) % grid->GetCellCount())));
            auto* transport = new CTransportRequest(&world);
            transport->Create(index, 12, 0);
            transport->SetId(50);
            EXPECT_TRUE(scripts.Lua().StartCoroutine("TransportWatch", nullptr, transport->GetCoroutine()));
            dungeon->AddTransportRequest(transport);
            dungeon->StartScriptCoroutine("DungeonWatch");
        }
        world.StartPlay();
        for (int step = 0; step < kSteps; ++step)
        {
            // Orders finish along the way and leave the lists at the next step.
            if (step == 60)
                world.GetPlayerDungeon(1)->GetBuildRequest(2)->SetDone(true);
            if (step == 120)
                world.GetPlayerDungeon(2)->GetTransportRequest(50)->SetState(TransportExpired);
            world.Step(50.0f);
            const float frame = 10.0f + static_cast<float>(step % 3) * static_cast<float>(localMember);
            world.Update(&frame);
            run.m_sums.push_back(host.m_sums);
        }
        run.m_recorded = scripts.Recorded();
        run.m_rounds = scripts.Count("DungeonWatch");
        run.m_builds = scripts.Count("SkillBuild");
        run.m_transports = scripts.Count("TransportWatch 0 2");
        run.m_orders = world.GetPlayerDungeon(1)->GetBuildRequests().Count() +
                       world.GetPlayerDungeon(2)->GetTransportRequests().Count();
        world.Clear();
        CLevel::SetCurrent(&m_level);
        return run;
    }
};

TEST_F(PlayerDungeonPeersTest, TwoPeersFromOneSeedAddEqualSumsAtEveryStep)
{
    const SRun host = Play(91, 11);
    const SRun client = Play(91, 22);
    ASSERT_EQ(host.m_sums.size(), static_cast<size_t>(kSteps));
    ASSERT_EQ(client.m_sums.size(), static_cast<size_t>(kSteps));
    for (int step = 0; step < kSteps; ++step)
        ASSERT_EQ(host.m_sums[static_cast<size_t>(step)], client.m_sums[static_cast<size_t>(step)]) << step;
    EXPECT_EQ(host.m_recorded, client.m_recorded);
    EXPECT_EQ(host.m_recorded.rfind(
                  "DungeonWatch 1 1; DungeonWatch 2 1; StartScenario 0; StartDungeon 1; StartDungeon 2", 0),
              0u)
        << host.m_recorded.substr(0, 200);
    // Each coroutine wakes every quarter second (six steps).
    EXPECT_EQ(host.m_rounds, 2 * (1 + kSteps / 6));
    // Three idle workers take three of the four builds of each dungeon at every step (their
    // skill leaves them idle); the first dungeon has three builds from step 61 on.
    EXPECT_EQ(host.m_builds, 2 * 3 * kSteps);
    // The transport order of dungeon 2 is resumed at every step until it ends.
    EXPECT_EQ(host.m_transports, 120);
    EXPECT_EQ(host.m_orders, 3);
    EXPECT_NE(host.m_sums.back().m_aiValues[NetSyncCrcs::SYNC_DUNGEON_STATS], 0);

    const SRun other = Play(92, 11);
    EXPECT_NE(other.m_sums.back(), host.m_sums.back());
}
} // namespace

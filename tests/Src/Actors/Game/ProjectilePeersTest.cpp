// Two peers over UDP on 127.0.0.1 play the sample scenario on its levels, one at 16 ms frames
// and one at 40 ms. Player dungeon 1 gets an archer, a target imp, a crate and a squad whose
// leader walks along a row with a bat pet trotting after it. The step hook fires projectiles
// from the archer at the imp and at the crate; both peers see every hit in the same step, and
// the nine sums, Projectiles, Squad and Crc among them, agree at every step. The hosting peer's
// game saved while projectiles fly, read into a fresh world, hits in the same steps as the
// game it was saved from.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Common/Crc32.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Dungeon/DungeonProps.h"
#include "Src/Actors/Game/FreshWorld.h"
#include "Src/Actors/Game/SampleGameFixture.h"
#include "Src/Actors/Squad/ActorSquad.h"
#include "Src/Actors/Squad/SquadPet.h"
#include "Src/Game/CampaignInfo.h"
#include "Src/Game/GameFactories.h"
#include "Src/Level/Level.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Projectile/Projectile.h"
#include "Src/SaveManager/SaveManager.h"
#include "Support/TempFolder.h"

using namespace Gnar;
using namespace GameTest;

namespace
{
constexpr const char* kScenario = "SmallDungeon.scenario";
constexpr int8_t kDungeon = 1;
// Cells of row 10: the archer, the imp four cells on, the crate two cells on, the leader's walk.
constexpr int32_t kRow = 10;
constexpr int32_t kArcherX = 4;
constexpr int32_t kImpX = 8;
constexpr int32_t kCrateX = 6;
constexpr int32_t kWalkFromX = 3;
constexpr int32_t kWalkCells = 6;
// Steps of play before the first volley, between volleys, and steps played after the save.
constexpr size_t kFirstVolley = 10;
constexpr size_t kVolleyEvery = 25;
constexpr int kVolleys = 4;
constexpr size_t kStepsAfterSave = 60;
constexpr int32_t kSpeed = 150;

// What one world saw: the step of each change of the imp's and the crate's health.
struct SHits
{
    std::vector<std::pair<size_t, int32_t>> m_kImp;
    std::vector<std::pair<size_t, int32_t>> m_kCrate;
    bool operator==(const SHits&) const = default;
};

// The ids a world's dungeon 1 was given at its start.
struct SCast
{
    uint16_t m_uArcher = 0;
    uint16_t m_uImp = 0;
    uint16_t m_uCrate = 0;
    uint16_t m_uLeader = 0;
};

int32_t CellOf(const CActorSession& world, int32_t x)
{
    const CNavMap* grid = world.GetDungeon(kDungeon)->GetGrid();
    return kRow * grid->GetWidth() + x;
}

// Dungeon 1's start: the archer, the imp, the crate and the squad with its pet.
void Cast(CActorSession& world, CActorDungeon& dungeon, SCast& cast)
{
    if (dungeon.GetIndex() != kDungeon)
        return;
    CActorCharacter* archer =
        world.SpawnCharacter(kDungeon, CellOf(world, kArcherX), "Archer.character", kDungeon, 0, 0);
    CActorCharacter* imp =
        world.SpawnCharacter(kDungeon, CellOf(world, kImpX), "Imp.character", kDungeon, 0, 0);
    CActorCharacter* leader =
        world.SpawnCharacter(kDungeon, CellOf(world, kWalkFromX), "Imp.character", kDungeon, 0, 0);
    CDungeonProps* crate = dungeon.CreateProp("Crate", CellOf(world, kCrateX), 0);
    ASSERT_TRUE(archer && imp && leader && crate);
    CActorSquad* squad = world.CreateSquad(kDungeon, 0);
    ASSERT_NE(squad, nullptr);
    ASSERT_EQ(squad->AddMember(*leader), CActorSquad::kJoinedAsLeader);
    squad->SetPet("Bat.squadpet");
    cast = {archer->GetId(), imp->GetId(), crate->GetId(), leader->GetId()};
}

// One step of the hook: the leader takes the next cell of its walk every fifth step; a volley
// of two arrows leaves at each volley step.
void Play(CActorSession& world, const SCast& cast, size_t step, size_t firstVolley)
{
    if (CActorCharacter* leader = world.GetCharacterById(cast.m_uLeader); leader && step % 5 == 0)
    {
        const CNavMap* grid = world.GetDungeon(kDungeon)->GetGrid();
        const int32_t x = kWalkFromX + static_cast<int32_t>((step / 5) % kWalkCells);
        leader->SetPosition(grid->CellToPosition(x, kRow + 1), true);
    }
    if (step < firstVolley || (step - firstVolley) % kVolleyEvery != 0 ||
        (step - firstVolley) / kVolleyEvery >= size_t(kVolleys))
        return;
    ASSERT_NE(
        world.AddCharacterProjectile(cast.m_uArcher, 0, cast.m_uImp, kSpeed, 4, nullptr, false, 50.0f, false),
        nullptr);
    ASSERT_NE(world.AddCharacterProjectile(cast.m_uArcher, 0, cast.m_uCrate, kSpeed, 20, nullptr, false, 0.0f,
                                           true),
              nullptr);
}

// Notes the imp's and the crate's health when they change.
void Watch(const CActorSession& world, const SCast& cast, size_t step, SHits& hits)
{
    const CActorCharacter* imp = world.GetCharacterById(cast.m_uImp);
    const CDungeonProps* crate = world.GetDungeon(kDungeon)->GetProp(cast.m_uCrate);
    const int32_t impHealth = imp ? imp->GetHealth() : -1;
    const int32_t crateHealth = crate ? crate->GetHealth() : -1;
    if (hits.m_kImp.empty() || hits.m_kImp.back().second != impHealth)
        hits.m_kImp.push_back({step, impHealth});
    if (hits.m_kCrate.empty() || hits.m_kCrate.back().second != crateHealth)
        hits.m_kCrate.push_back({step, crateHealth});
}

class ProjectilePeersTest : public CSampleGameFixture
{
protected:
    ProjectilePeersTest() : CSampleGameFixture(ELevels::Sample)
    {
        RegisterGameFactories(); // as the program does at start-up: the workers' orders are saved
        std::filesystem::create_directories(m_saveFolder);
        m_kCampaign.m_iCreationTime = 13;
        m_saves.SetSaveFolder(m_saveFolder.string());
        m_saves.SetUserIdSource([] { return int64_t(5005); });
        CSaveManager::SGameLinks& links = m_saves.GetGameLinks();
        links.m_fnCurrentCampaign = [this] { return &m_kCampaign; };
        links.m_fnFindScenario = [this](uint32_t key) -> const CDataSheet_Scenario*
        {
            return key == Common::Crc32String(kScenario, 0xFFFFFFFFu)
                       ? GetSheet<CDataSheet_Scenario>(&m_manager, kScenario)
                       : nullptr;
        };
    }

    TestSupport::CTempFolder m_user{"ProjectilePeersUser"};
    const std::filesystem::path m_saveFolder = m_user.Path() / "Save";
    CCampaignInfo m_kCampaign;
    CSaveManager m_saves;
};

TEST_F(ProjectilePeersTest, HitsLandInTheSameStepOnBothPeersAndAfterASaveTakenInFlight)
{
    CGameMesh mesh(m_manager, 2, ESession::ZorNet);
    mesh.SetFrameFactors({0.8f, 2.0f}); // 16 ms and 40 ms frames
    std::vector<SCast> casts(mesh.Size());
    std::vector<SHits> hits(mesh.Size());
    std::vector<size_t> playFrom(mesh.Size(), size_t(-1));
    std::vector<std::vector<int32_t>> petCells(mesh.Size());
    for (size_t i = 0; i < mesh.Size(); ++i)
    {
        CGamePeer& peer = mesh[i];
        peer.m_kHost.m_bOnGameLevel = true;
        peer.m_kHost.m_fnOnDungeonStarted = [&casts, i](CActorSession& world, CActorDungeon& dungeon)
        { Cast(world, dungeon, casts[i]); };
        peer.m_fnOnStep = [&, i](CActorSession& world)
        {
            if (!casts[i].m_uArcher)
                return;
            const size_t step = mesh[i].m_kStepSums.size();
            if (playFrom[i] == size_t(-1))
                playFrom[i] = step;
            Play(world, casts[i], step - playFrom[i], kFirstVolley);
            Watch(world, casts[i], step, hits[i]);
            const CActorSquad* squad = world.GetCharacterById(casts[i].m_uLeader)
                                           ? world.GetCharacterById(casts[i].m_uLeader)->GetSquad()
                                           : nullptr;
            petCells[i].push_back(squad && squad->GetPet() ? squad->GetPet()->GetCellIndex() : -1);
        };
    }
    ASSERT_TRUE(mesh.Connect());
    CGamePeer& host = mesh.Host();
    CGamePeer& client = mesh[1];
    ASSERT_TRUE(PlayScenario(mesh, m_manager, kScenario));
    ASSERT_TRUE(mesh.RunUntil([&] { return playFrom[0] != size_t(-1) && playFrom[1] != size_t(-1); }, 600));
    ASSERT_EQ(playFrom[0], playFrom[1]);

    // Save on the host while the second volley flies.
    const size_t saveAt = playFrom[0] + kFirstVolley + kVolleyEvery + 3;
    ASSERT_TRUE(mesh.RunUntil([&] { return host.m_kStepSums.size() >= saveAt; }, 4000));
    ASSERT_GT(host.m_kActor.GetSession()->GetProjectiles().Count(), 0) << "the save is taken in flight";
    ASSERT_TRUE(host.SaveGame(m_saves, kScenario));
    const size_t savedAt = host.m_kStepSums.size();
    ASSERT_TRUE(mesh.RunBothTo(savedAt + kStepsAfterSave, 6000));

    // The same sums at every step, and the same hits in the same steps.
    const size_t steps = mesh.StepsBothRan();
    std::vector<int32_t> projectileSums;
    for (size_t step = 0; step < steps; ++step)
    {
        ASSERT_EQ(host.m_kStepSums[step], client.m_kStepSums[step]) << "step " << step + 1;
        projectileSums.push_back(host.m_kStepSums[step].m_aiValues[NetSyncCrcs::SYNC_PROJECTILES]);
    }
    SHits common[2];
    for (size_t i = 0; i < 2; ++i)
        for (const auto* list : {&hits[i].m_kImp, &hits[i].m_kCrate})
            for (const auto& entry : *list)
                if (entry.first < steps)
                    (list == &hits[i].m_kImp ? common[i].m_kImp : common[i].m_kCrate).push_back(entry);
    EXPECT_EQ(common[0], common[1]);
    EXPECT_GE(common[0].m_kImp.size(), 2u) << "the imp is hit";
    ASSERT_GE(common[0].m_kCrate.size(), 3u);
    EXPECT_EQ(common[0].m_kCrate[1].second, 70) << "20 damage off the crate's 90";
    EXPECT_NE(*std::max_element(projectileSums.begin(), projectileSums.end()), 0);
    const size_t cells = std::min(petCells[0].size(), petCells[1].size());
    EXPECT_TRUE(std::equal(petCells[0].begin(), petCells[0].begin() + cells, petCells[1].begin()));
    std::vector<int32_t> distinct(petCells[0].begin(), petCells[0].begin() + cells);
    std::sort(distinct.begin(), distinct.end());
    EXPECT_GE(std::unique(distinct.begin(), distinct.end()) - distinct.begin(), kWalkCells)
        << "the pet follows its leader along the walk";

    // A fresh world reads the save and sees the same hits in the same steps as the host.
    SFreshWorld fresh(m_manager, true);
    {
        CLuaManager::CScopedCurrent current(&fresh.lua);
        ASSERT_TRUE(fresh.ReadSlot(m_saves));
        fresh.world->StartPlay();
    }
    ASSERT_GT(fresh.world->GetProjectiles().Count(), 0) << "the save holds projectiles in flight";
    SHits freshHits;
    for (const auto& entry : hits[0].m_kImp)
        if (entry.first < savedAt)
            freshHits.m_kImp.push_back(entry);
    for (const auto& entry : hits[0].m_kCrate)
        if (entry.first < savedAt)
            freshHits.m_kCrate.push_back(entry);
    for (size_t k = 0; k < kStepsAfterSave; ++k)
    {
        ASSERT_EQ(fresh.Step(), host.m_kStepSums[savedAt + k]) << "step " << k + 1 << " after the save";
        // The step hook plays on in the fresh world as on the peers, after the step.
        Play(*fresh.world, casts[0], savedAt + k - playFrom[0], kFirstVolley);
        Watch(*fresh.world, casts[0], savedAt + k, freshHits);
    }
    SHits hostUntil;
    for (const auto& entry : hits[0].m_kImp)
        if (entry.first < savedAt + kStepsAfterSave)
            hostUntil.m_kImp.push_back(entry);
    for (const auto& entry : hits[0].m_kCrate)
        if (entry.first < savedAt + kStepsAfterSave)
            hostUntil.m_kCrate.push_back(entry);
    EXPECT_EQ(freshHits, hostUntil);
    EXPECT_FALSE(m_log.Contains("Net Sync Failure"));
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{});
}
} // namespace

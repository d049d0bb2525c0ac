// Two peers over UDP on 127.0.0.1, each running frames of its own length, play the sample
// scenario with units given to each player dungeon at its start. A step hook walks the units
// from cell to cell, centring them on each cell they reach, and draws a dig animation name; the
// units turn, walk to the move animation and idle between walks, on clips made here. What is
// drawn differs between the peers (their displayed positions and animation times follow their
// own frames), yet the nine sums, the dig names and the units' facings agree at every step.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "Common/Crc32.h"
#include "Platform/Skeleton/AnimationControl.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Character/CharacterAnim.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Game/SampleGameFixture.h"
#include "Src/Database/Sheets/DataSheet_Animations.h"
#include "Src/Database/Sheets/DataSheet_Model.h"
#include "Src/Gfx/Object.h"
#include "Src/Navigation/NavMap.h"
#include "ZorRenderer/SkeletonAnimSet.h"

using namespace Gnar;
using namespace GameTest;

namespace
{
constexpr const char* kScenario = "SmallDungeon.scenario";
constexpr const char* kStartUnits[] = {"Imp.character", "Warrior.character", "Imp.character"};
constexpr size_t kSteps = 160;
// Steps a unit stands between two walks.
constexpr size_t kPause = 6;

uint32_t Id(const char* name)
{
    return Common::Crc32Strings(name, nullptr, 0xFFFFFFFFu);
}

// One unit as the hook drives it: standing since a step, walking to a cell, centring on it.
struct SWalker
{
    uint16_t m_uId = 0;
    size_t m_uStoodSince = 0;
    int32_t m_iTarget = -1;
    bool m_bCentring = false;
    int m_iWalks = 0;
};

// What one peer saw, step by step.
struct SPeerRun
{
    std::vector<SWalker> m_kWalkers;
    std::vector<std::string> m_kDigs;
    // Per step, each walker's displayed x and y and its animation's local time.
    std::vector<std::vector<float>> m_kShown;
    // Per step, each walker's cell; and the cells each walker stood on.
    std::vector<std::vector<int32_t>> m_kCellsByStep;
    // The facings (x, y) the rules turned the walkers to, by step.
    std::vector<std::vector<float>> m_kFacingsByStep;
    std::map<uint16_t, std::set<int32_t>> m_kCells;
    std::set<uint32_t> m_kAnimations;
    bool m_bTurned = false;
};

class MovementPeersTest : public CSampleGameFixture
{
protected:
    ~MovementPeersTest() override { ZorRenderer::SkeletonAnimSet::ReleaseAll(); }

    // Every animation of the units' models gets a clip of a second with a swing mark.
    void MakeClips()
    {
        for (const char* name : {"Imp.model", "Warrior.model"})
        {
            const CDataSheet_Model* model = GetSheet<CDataSheet_Model>(&m_manager, name);
            ASSERT_NE(model, nullptr);
            ZorRenderer::SkeletonAnimSet& set =
                ZorRenderer::SkeletonAnimSet::Retrieve(model->AnimationSet.Get());
            for (int i = 0; i < model->Animations.Count(); ++i)
                set.SetAnimation(Id(model->Animations.GetAt(i)->Name.Get()),
                                 Skeleton::Animation(1.0f, {{0, 0.5f, "sound"}}));
        }
    }

    // The next cell of a walk: a neighbour inside the grid, by the walk's number (the sample
    // dungeons stand on plain ground here, whose cells the mover crosses unchecked).
    static int32_t NextCell(const CNavMap& grid, const CActorCharacter& unit, int walk)
    {
        const CNavCell* cell = unit.GetCurrentCell();
        const int32_t steps[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
        for (int k = 0; k < 4; ++k)
        {
            const int32_t* step = steps[(walk + k) % 4];
            const int32_t x = cell->m_iX + step[0];
            const int32_t y = cell->m_iY + step[1];
            if (grid.IsInside(x, y))
                return grid.GetCellIndex(*grid.GetCellAt(x, y));
        }
        return -1;
    }

    // The hook of one step: walkers stand, start a walk, centre on the cell they reached, stop.
    static void Drive(CActorSession& world, SPeerRun& run, size_t step)
    {
        // Before the player dungeons start there is nobody to drive.
        if (run.m_kWalkers.empty())
            return;
        Look(world, run);
        std::vector<int32_t> cells;
        std::vector<float> facings;
        for (SWalker& walker : run.m_kWalkers)
        {
            CActorCharacter* unit = world.GetCharacterById(walker.m_uId);
            ASSERT_NE(unit, nullptr);
            facings.push_back(unit->GetFacing().x);
            facings.push_back(unit->GetFacing().y);
            const CNavMap* grid = unit->GetGrid();
            ASSERT_NE(grid, nullptr);
            run.m_kCells[walker.m_uId].insert(unit->GetCurrentCellIndex());
            cells.push_back(unit->GetCurrentCellIndex());
            const uint32_t status = unit->GetStateFlags();
            if (!(status & ECharacterStatus::Moving))
            {
                if (step - walker.m_uStoodSince < kPause)
                    continue;
                walker.m_iTarget = NextCell(*grid, *unit, walker.m_iWalks++);
                ASSERT_GE(walker.m_iTarget, 0);
                unit->SetTargetCell(walker.m_iTarget);
                unit->SetStateFlags(status | ECharacterStatus::Moving);
                walker.m_bCentring = false;
                char move[CCharacterAnim::kMoveNameSize];
                unit->GetAnim().GetStringAnim(EAnimType::Move, move);
                unit->GetAnim().PlayLoop(move, 1.0f, 0.0f);
                continue;
            }
            if (unit->GetCurrentCellIndex() != walker.m_iTarget)
                continue;
            if (!walker.m_bCentring)
            {
                walker.m_bCentring = true;
                unit->SetStateFlags(status | ECharacterStatus::MustCenter);
                continue;
            }
            if (status & ECharacterStatus::MustCenter)
                continue;
            unit->SetStateFlags(status & ~static_cast<uint32_t>(ECharacterStatus::Moving));
            unit->GetAnim().StopLoop(nullptr);
            walker.m_uStoodSince = step;
        }
        run.m_kCellsByStep.push_back(cells);
        run.m_kFacingsByStep.push_back(facings);
        char dig[CCharacterAnim::kMoveNameSize];
        world.GetCharacterById(run.m_kWalkers.front().m_uId)->GetAnim().GetStringAnim(EAnimType::Dig, dig);
        run.m_kDigs.push_back(dig);
    }

    // What the peer shows at this step, after the frames it ran so far.
    static void Look(CActorSession& world, SPeerRun& run)
    {
        std::vector<float> shown;
        for (const SWalker& walker : run.m_kWalkers)
        {
            const CActorCharacter* unit = world.GetCharacterById(walker.m_uId);
            const Common::Vector3 at = unit->GetRenderPosition().ToVector3();
            const SAnimRecord current = unit->GetAnim().GetCurrent();
            shown.push_back(at.x);
            shown.push_back(at.y);
            shown.push_back(current.m_pControl ? current.m_pControl->GetLocalTime() : -1.0f);
            if (current.m_pControl)
                run.m_kAnimations.insert(current.m_uAnimationId);
            const Common::Vector3 facing = unit->GetFacing();
            run.m_bTurned = run.m_bTurned || facing.y > -0.5f;
        }
        run.m_kShown.push_back(shown);
    }
};

TEST_F(MovementPeersTest, UnitsWalkTurnAndAnimateAlikeInTheRulesWhateverEachPeersFrames)
{
    MakeClips();
    CGameMesh mesh(m_manager, 2, ESession::ZorNet);
    std::vector<SPeerRun> runs(mesh.Size());
    for (size_t i = 0; i < mesh.Size(); ++i)
    {
        CGamePeer& peer = mesh[i];
        SPeerRun& run = runs[i];
        SpawnStartUnits(peer, kStartUnits,
                        [&run](CActorCharacter& unit, int8_t) { run.m_kWalkers.push_back({unit.GetId()}); });
        peer.m_fnOnStep = [&peer, &run](CActorSession& world) { Drive(world, run, peer.m_kStepSums.size()); };
    }
    ASSERT_TRUE(mesh.Connect());
    ASSERT_TRUE(PlayScenario(mesh, m_manager, kScenario));
    ASSERT_EQ(runs[0].m_kWalkers.size(), 2 * std::size(kStartUnits));
    for (size_t i = 0; i < runs[0].m_kWalkers.size(); ++i)
        ASSERT_EQ(runs[0].m_kWalkers[i].m_uId, runs[1].m_kWalkers[i].m_uId);

    // The host runs frames of 20 ms, the other peer frames of 33 ms.
    const float frames[2] = {20.0f, 33.0f};
    const size_t start = mesh.StepsBothRan();
    for (int round = 0; round < 4000; ++round)
    {
        if (mesh.StepsBothRan() >= start + kSteps)
            break;
        for (size_t i = 0; i < mesh.Size(); ++i)
        {
            mesh.FrameHolding(1 - i, frames[i]);
            ZorRenderer::SkeletonAnimSet::StepAll(frames[i], frames[i]);
        }
    }
    const size_t steps = mesh.StepsBothRan();
    ASSERT_GE(steps, start + kSteps);
    ASSERT_NO_FATAL_FAILURE(ExpectEqualStepSums(mesh));
    const size_t digs = std::min(runs[0].m_kDigs.size(), runs[1].m_kDigs.size());
    ASSERT_GE(digs, kSteps);
    for (size_t k = 0; k < digs; ++k)
        ASSERT_EQ(runs[0].m_kDigs[k], runs[1].m_kDigs[k]) << "dig " << k;
    EXPECT_NE(std::set<std::string>(runs[0].m_kDigs.begin(), runs[0].m_kDigs.end()).size(), 0u);

    for (size_t i = 0; i < mesh.Size(); ++i)
    {
        SCOPED_TRACE("peer " + std::to_string(i));
        const SPeerRun& run = runs[i];
        for (const SWalker& walker : run.m_kWalkers)
        {
            EXPECT_GE(walker.m_iWalks, 2) << "unit " << walker.m_uId;
            EXPECT_GE(run.m_kCells.at(walker.m_uId).size(), 2u) << "unit " << walker.m_uId;
        }
        EXPECT_TRUE(run.m_bTurned);
        EXPECT_TRUE(run.m_kAnimations.count(Id("movecycle")));
        EXPECT_TRUE(run.m_kAnimations.count(Id("slack_01")) || run.m_kAnimations.count(Id("slack_02")) ||
                    run.m_kAnimations.count(Id("slack_03")));
    }
    // Both peers walked the same cells; what they showed at a step was their own.
    const size_t looks = std::min(runs[0].m_kShown.size(), runs[1].m_kShown.size());
    for (size_t k = 0; k < looks; ++k)
    {
        ASSERT_EQ(runs[0].m_kCellsByStep[k], runs[1].m_kCellsByStep[k]) << "step " << k;
        ASSERT_EQ(runs[0].m_kFacingsByStep[k], runs[1].m_kFacingsByStep[k]) << "step " << k;
    }
    size_t differing = 0;
    for (size_t k = 0; k < looks; ++k)
        differing += runs[0].m_kShown[k] != runs[1].m_kShown[k] ? 1 : 0;
    EXPECT_GT(differing, looks / 4);
    EXPECT_EQ(m_asserts.Count(), 0u) << (m_asserts.Count() ? m_asserts.Messages().front() : "");
}
} // namespace

// Dungeon props on the sample levels: placement from the sheet, damage states taken by hits,
// the active and inactive looks, cell moves and the fixed-point move rule, the hero ladder's
// walls, loop sounds, zone 0 closed under a prop, and the prop's record read into a fresh world
// and written again byte for byte.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Common/Math/FixedVector3.h"
#include "Common/Stream/IOSTreamExistingMemory.h"
#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Actors/Dungeon/DungeonFixture.h"
#include "Src/Actors/Dungeon/DungeonProps.h"
#include "Src/Game/GameSound.h"
#include "Src/Gfx/Fx.h"
#include "Src/Gfx/FxManager.h"
#include "Src/Gfx/Object.h"
#include "Src/Level/LevelNodeDungeon.h"
#include "Src/Level/LevelNodeElement.h"
#include "Src/Navigation/NavCell.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Navigation/NavZone.h"
#include "Src/Navigation/ZonePath.h"
#include "Src/SaveManager/SaveManager.h"
#include "Src/Session/WorldBytes.h"

using namespace Gnar;

namespace
{
constexpr float kPi = 3.14159265358979f;

// Fixture for the prop tests. It takes dungeon 1 and its grid from the world; the tests create
// props through that dungeon, drive them with hits, frames and steps, and read the outcome from
// the state objects, the grid and the records of the test host.
class DungeonPropsTest : public DungeonTest::CDungeonLevelTest
{
protected:
    void SetUp() override
    {
        InitWorld();
        m_pDungeon = World().GetDungeon(1);
        ASSERT_NE(m_pDungeon, nullptr);
        ASSERT_NE(m_pDungeon->GetLevelNode(), nullptr);
        m_pGrid = m_pDungeon->GetGrid();
        ASSERT_NE(m_pGrid, nullptr);
        // The tests place props at fixed cells, the farthest at x = 15 and y = 12, so a smaller
        // grid would break them. A failed ASSERT in SetUp keeps the test body from running.
        ASSERT_GE(m_pGrid->GetWidth(), 20);
        ASSERT_GE(m_pGrid->GetHeight(), 20);
    }
    // Cells are numbered row by row: on a grid 20 wide, (8, 9) is 9 * 20 + 8 = 188. The
    // coordinates are not checked against the grid.
    int32_t Cell(int32_t x, int32_t y) const { return y * m_pGrid->GetWidth() + x; }
    CDungeonProps& Make(const char* name, int32_t cell, int32_t angle = 0)
    {
        // The dungeon keeps the prop, so the reference returned here holds only until DestroyProp.
        // Tests that destroy a prop take its id instead.
        CDungeonProps* prop = m_pDungeon->CreateProp(name, cell, angle);
        EXPECT_NE(prop, nullptr) << name;
        return *prop;
    }
    // Collects the states whose objects are not hidden. It asks the objects and not the prop's own
    // state number, so a state object left showing by mistake appears in the result.
    std::vector<int32_t> ShownStates(const CDungeonProps& prop) const
    {
        std::vector<int32_t> shown;
        for (int32_t i = 0; i < prop.GetStateObjects().Count(); ++i)
            if (!prop.GetStateObjects()[i]->GetLink().IsHidden())
                shown.push_back(i);
        return shown;
    }
    int Notices() const
    {
        int count = 0;
        // rfind with position 0 tests whether the record starts with this text, so a notice counts
        // whatever its arguments are.
        for (const std::string& call : m_host.m_kScripts)
            count += call.rfind("Script:DeliverNoticePropDestructed(", 0) == 0 ? 1 : 0;
        return count;
    }
    int HitSounds() const
    {
        int count = 0;
        for (const std::string& sound : m_host.m_kSounds)
            count += sound == "destruct_small" ? 1 : 0;
        return count;
    }
    // Counts the effects of the whole world. Effects of earlier hits stay in it, so a test that
    // makes several props compares the count before and after.
    int FxCount() { return m_host.m_world.GetFxManager()->GetFxCount(); }

    CActorDungeon* m_pDungeon = nullptr;
    CNavMap* m_pGrid = nullptr;
};

TEST_F(DungeonPropsTest, APropStandsOnTheTurnedCornerOfItsCellWithOneObjectPerState)
{
    const int32_t cell = Cell(8, 9);
    CDungeonProps& crate = Make("Crate", cell, 90);
    EXPECT_STREQ(crate.GetName(), "Crate.dungeonprop");
    // The angle given to CreateProp is relative to the dungeon; the prop stores it with the
    // dungeon's own rotation added.
    EXPECT_EQ(crate.GetAngle(), 90 + m_pDungeon->GetRotationDegrees());
    ASSERT_NE(crate.GetElement(), nullptr);
    EXPECT_EQ(crate.GetElement()->GetParent(), m_pDungeon->GetLevelNode());
    // The corner (-50, -50) turned by the angle, from the cell's centre.
    const float radians = static_cast<float>(crate.GetAngle()) * kPi / 180.0f;
    // Cells are 100 units wide, so the corner lies 50 from the centre on both axes. A turn by a
    // multiple of 90 degrees moves it to another corner of the same cell.
    const Common::Vector3 corner =
        Common::Quaternion::FromAxisAngle(radians, {0.0f, 0.0f, 1.0f}).RotateVector({-50.0f, -50.0f, 0.0f});
    // The offset is added to the fixed-point position, as the comparison below is exact and allows
    // no rounding difference.
    const Common::FixedVector3 expected =
        Common::AddOffsetToPosition(m_pGrid->GetCellPosition(*m_pGrid->GetCell(cell)), corner);
    EXPECT_EQ(crate.GetCellPosition(1, cell), expected);
    EXPECT_EQ(crate.GetElement()->GetPosition(), expected.ToVector3());

    // Four states, the whole crate (the last tile) first; only state 0 shows; outlines are green.
    ASSERT_EQ(crate.GetStateObjects().Count(), 4);
    EXPECT_TRUE(crate.IsDestructible());
    EXPECT_EQ(crate.GetHealth(), 90);
    EXPECT_EQ(ShownStates(crate), std::vector<int32_t>{0});
    EXPECT_STREQ(crate.GetStateObjects()[0]->GetDesc().m_szModelFile, "models/props/crate_whole.mdl");
    EXPECT_STREQ(crate.GetStateObjects()[3]->GetDesc().m_szModelFile, "models/props/crate_rubble.mdl");
    for (const Gfx::CObject* object : crate.GetStateObjects())
    {
        const Gfx::CObject::SMaterialParameter* outline = object->FindMaterialParameter("OUTLINE_COLOR");
        ASSERT_NE(outline, nullptr);
        EXPECT_EQ(outline->m_value.x, 0.0f);
        EXPECT_EQ(outline->m_value.y, 1.0f);
        EXPECT_EQ(outline->m_value.z, 0.0f);
    }
    // The interest link of its hold point: one cell up (+100 in y) from the prop's cell.
    ASSERT_EQ(crate.GetInterestLinks().Count(), 1);
    EXPECT_EQ(crate.GetInterestCell(0), crate.GetInterestLinks()[0].m_iCell);
    // An index past the links gives 0 and no error. As 0 is also the number of the cell (0, 0),
    // compare the index with the link count before trusting the answer.
    EXPECT_EQ(crate.GetInterestCell(1), 0);
    EXPECT_EQ(crate.GetVisibleState(), 0);
    EXPECT_EQ(crate.GetStateObject(), crate.GetStateObjects()[0]);
}

TEST_F(DungeonPropsTest, APropOfNoSheetIsRefusedAndNotKept)
{
    // The name is passed without an extension; the log line below shows that ".dungeonprop" was
    // added before the sheet was looked up.
    EXPECT_EQ(m_pDungeon->CreateProp("NoSuchThing", Cell(8, 9), 0), nullptr);
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"Trying to create a prop that does not exist!"});
    EXPECT_TRUE(m_log.Contains("prop NoSuchThing.dungeonprop does not exist"));
    EXPECT_EQ(m_pDungeon->GetProps().Count(), 0);
}

// Each row hits the same fresh four-state crate of health 90 (thresholds 0, 30, 60 for states
// 3, 2, 1) with the damages in turn; the last hit's results are checked.
struct SHitCase
{
    const char* what;
    std::vector<int32_t> damages;
    // The health after the last hit. It is not cut off at zero: 20 less 25 leaves -5.
    int32_t health;
    int32_t state;
    bool active;
    int hitEffects; // the fx and the sound, once per state shown
    int notices;
};

TEST_F(DungeonPropsTest, HitsShowTheLowestStateTheyCrossAndDestroyAtZero)
{
    // Reaching a threshold is enough to cross it, and one hit gives one effect however many it
    // crosses: 90 - 20 = 70 keeps state 0, then 70 - 70 = 0 passes 60, 30 and 0 and shows state 3
    // at once. In the last row 90 + 2147483647 does not fit in 32 bits, so the health must stop at
    // INT32_MAX instead of wrapping to a negative value, which would destroy the crate.
    const std::vector<SHitCase> cases = {
        {"90 to 70 changes only the health", {20}, 70, 0, true, 0, 0},
        {"70 to 50 crosses 60: state 1", {20, 20}, 50, 1, true, 1, 0},
        {"50 to 20 crosses 30: state 2", {20, 20, 30}, 20, 2, true, 2, 0},
        {"20 to -5 crosses 0: state 3, inactive, told", {20, 20, 30, 25}, -5, 3, false, 3, 1},
        {"70 to 0 crosses 60, 30 and 0: only state 3", {20, 70}, 0, 3, false, 1, 1},
        {"a destroyed prop ignores hits", {20, 70, 10}, 0, 3, false, 1, 1},
        {"a hit below zero heals up to the top of the range", {INT32_MIN + 1}, INT32_MAX, 0, true, 0, 0},
    };
    // The crates of earlier rows stay in the dungeon, so each row gets a cell of its own: x = 3,
    // 5, up to 15.
    int32_t x = 3;
    for (const SHitCase& row : cases)
    {
        m_host.m_kScripts.clear();
        m_host.m_kSounds.clear();
        // Scripts and sounds can be cleared between rows, but the effects of earlier rows live on
        // in the manager, so the row is judged by the difference.
        const int fxBefore = FxCount();
        CDungeonProps& crate = Make("Crate", Cell(x, 12));
        x += 2;
        for (const int32_t damage : row.damages)
            crate.Hit(damage, 7);
        EXPECT_EQ(crate.GetHealth(), row.health) << row.what;
        EXPECT_EQ(crate.GetState(), row.state) << row.what;
        EXPECT_EQ(ShownStates(crate), std::vector<int32_t>{row.state}) << row.what;
        EXPECT_EQ(crate.IsActive(), row.active) << row.what;
        EXPECT_EQ(HitSounds(), row.hitEffects) << row.what;
        EXPECT_EQ(FxCount() - fxBefore, row.hitEffects) << row.what;
        EXPECT_EQ(Notices(), row.notices) << row.what;
        // back() needs a recorded script, and a row without a notice may have none. The script
        // gets the dungeon's index, the prop's id and the second argument of Hit, here 7.
        if (row.notices)
            EXPECT_EQ(m_host.m_kScripts.back(),
                      "Script:DeliverNoticePropDestructed(1," + std::to_string(crate.GetId()) + ",7)")
                << row.what;
    }
}

TEST_F(DungeonPropsTest, TheHitFxRisesFromTheCellCentre)
{
    CDungeonProps& crate = Make("Crate", Cell(6, 6));
    // 90 - 40 = 50 crosses the threshold of 60; a hit that changed only the health would start no
    // effect.
    crate.Hit(40, 3);
    ASSERT_EQ(FxCount(), 1);
    // The manager hands out ids in rising order, so the newest effect has the id before the next
    // one.
    const Gfx::CFx* fx =
        m_host.m_world.GetFxManager()->GetFx(m_host.m_world.GetFxManager()->GetNextFxId() - 1);
    ASSERT_NE(fx, nullptr);
    Common::Vector3 centre = m_pGrid->GetCellPosition(*m_pGrid->GetCell(Cell(6, 6))).ToVector3();
    // The effect starts 150 above the centre of the cell, not at the corner where the prop's
    // element stands.
    centre.z += 150.0f;
    EXPECT_EQ(fx->m_position, Common::FixedVector3::FromVector3(centre));
    EXPECT_STREQ(fx->m_pObject->GetDesc().m_szModelFile, "fx/dig.fx");
}

TEST_F(DungeonPropsTest, AOneStatePropIsDestroyedWithoutChangingStateAndOthersIgnoreHits)
{
    CDungeonProps& flag = Make("KOTHFlag", Cell(5, 5));
    ASSERT_EQ(flag.GetStateObjects().Count(), 1);
    // The flag has 600 health: 599 leaves it active and one more point destroys it. It has no
    // other state to show, so state 0 stays and the sound tied to a new state is not played, but
    // the notice is still sent.
    flag.Hit(599, 2);
    EXPECT_TRUE(flag.IsActive());
    flag.Hit(1, 2);
    EXPECT_EQ(flag.GetState(), 0);
    EXPECT_FALSE(flag.IsActive());
    EXPECT_EQ(Notices(), 1);
    EXPECT_EQ(HitSounds(), 0);

    // Not destructible, or no longer active: nothing happens.
    CDungeonProps& ladder = Make("HeroLadder", Cell(9, 5));
    EXPECT_FALSE(ladder.IsDestructible());
    ladder.Hit(50, 2);
    // A prop that cannot be destroyed has health 0 from the start, so health 0 alone does not mean
    // that a prop was destroyed.
    EXPECT_EQ(ladder.GetHealth(), 0);
    CDungeonProps& crate = Make("Crate", Cell(12, 5));
    // An inactive crate keeps its full 90 health under a hit, though its sheet makes it
    // destructible. The notice count below is still the one from the flag.
    crate.SetActive(false);
    crate.Hit(50, 2);
    EXPECT_EQ(crate.GetHealth(), 90);
    EXPECT_EQ(Notices(), 1);
}

TEST_F(DungeonPropsTest, StatesShowHideAndAttach)
{
    CDungeonProps& crate = Make("Crate", Cell(6, 8));
    crate.SetState(2);
    EXPECT_EQ(ShownStates(crate), std::vector<int32_t>{2});
    EXPECT_EQ(crate.GetVisibleState(), 2);
    // Hiding the prop does not forget its state: the visible state is -1 while hidden, and showing
    // the prop again brings back state 2.
    crate.Show(false);
    EXPECT_EQ(crate.GetVisibleState(), -1);
    crate.Show(true);
    EXPECT_EQ(crate.GetVisibleState(), 2);
    crate.AttachStateToMain(1, true);
    EXPECT_TRUE(crate.IsAttached(1));
    crate.AttachStateToMain(9, true); // beyond the states: nothing
    crate.AttachStateToMain(1, false);
    EXPECT_FALSE(crate.IsAttached(1));
    EXPECT_TRUE(m_asserts.Messages().empty());

    CDungeonProps bare(World());
    // A prop made without a sheet has no state objects. Here the call asserts, while an index past
    // the end of a filled list, as above, is passed over in silence.
    bare.AttachStateToMain(0, true);
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"Trying to access an empty array"});

    crate.SetPaintColour({0.25f, 0.5f, 1.0f});
    // The colour goes to all state objects, hidden ones too, so a later change of state shows the
    // same paint.
    for (const Gfx::CObject* object : crate.GetStateObjects())
    {
        const Gfx::CObject::SMaterialParameter* paint = object->FindMaterialParameter("PAINTCOLOR10");
        ASSERT_NE(paint, nullptr);
        EXPECT_EQ(paint->m_value.y, 0.5f);
    }
    crate.SetOutlined(true);
    // The outline width is read after a frame has run, and from the object of state 3, which is
    // hidden while state 2 shows: the width too is set on each object and not just on the visible
    // one.
    crate.Update(16.0f);
    const Gfx::CObject::SMaterialParameter* width =
        crate.GetStateObjects()[3]->FindMaterialParameter("OUTLINE_WIDTH");
    ASSERT_NE(width, nullptr);
    EXPECT_EQ(width->m_value.x, 4.0f);
}

// MoveTowards in world units along d; a row starts at the origin.
struct SMoveCase
{
    const char* what;
    Common::Vector3 target;
    // Units per second, while dt is in milliseconds: speed 100 for 250 ms is a step of 25.
    float speed;
    float dt;
    bool arrived;
    Common::Vector3 position; // where it stands after the call
};

TEST(MoveTowardsTest, StepsAlongTheWayAndLandsExactly)
{
    // The target (30, 40) is 50 units away. A step of 25 covers half the way and ends at (15, 20);
    // a step of exactly 50 counts as arrived. Speed 0 arrives only when the position is the target
    // already.
    const std::vector<SMoveCase> cases = {
        {"a step longer than the rest lands exactly",
         {30.0f, 40.0f, 0.0f},
         100.0f,
         1000.0f,
         true,
         {30.0f, 40.0f, 0.0f}},
        {"a step as long as the rest lands",
         {30.0f, 40.0f, 0.0f},
         50.0f,
         1000.0f,
         true,
         {30.0f, 40.0f, 0.0f}},
        {"a shorter step goes part of the way",
         {30.0f, 40.0f, 0.0f},
         100.0f,
         250.0f,
         false,
         {15.0f, 20.0f, 0.0f}},
        {"speed 0 never arrives", {30.0f, 40.0f, 0.0f}, 0.0f, 50.0f, false, {0.0f, 0.0f, 0.0f}},
        {"already there", {0.0f, 0.0f, 0.0f}, 0.0f, 50.0f, true, {0.0f, 0.0f, 0.0f}},
    };
    for (const SMoveCase& row : cases)
    {
        const Common::FixedVector3 target = Common::FixedVector3::FromVector3(row.target);
        Common::FixedVector3 position;
        EXPECT_EQ(MoveTowards(target, position, row.speed, row.dt), row.arrived) << row.what;
        // Within the rounding of the conversions.
        const Common::FixedVector3 expected = Common::FixedVector3::FromVector3(row.position);
        // The bound of 8 is in the smallest steps of the fixed-point numbers, x and y added
        // together.
        EXPECT_LE(std::llabs(position.x - expected.x) + std::llabs(position.y - expected.y), 8) << row.what;
        // Arrival is checked without tolerance: the position must be the target itself and not a
        // rounded sum, so repeated moves gather no error.
        if (row.arrived)
            EXPECT_EQ(position, target) << row.what;
    }
    // Speed 0: still not there after many steps.
    Common::FixedVector3 position;
    // A caller that waits for arrival at speed 0 would wait forever, as no number of steps changes
    // the answer.
    for (int i = 0; i < 100; ++i)
        EXPECT_FALSE(MoveTowards(Common::FixedVector3(1000, 0, 0), position, 0.0f, 50.0f));
}

TEST(MoveTowardsTest, AFrameLongEnoughTurnsAllTheWay)
{
    // t x 0.001 x 4 >= 1: the whole difference; less: that share of it; the way round is the short one.
    EXPECT_FLOAT_EQ(YawTurn(0.0f, 1.0f, 250.0f), 1.0f);
    // 1000 ms would give a share of 4; it is held at 1, or a long frame would turn past the goal.
    EXPECT_FLOAT_EQ(YawTurn(0.0f, 1.0f, 1000.0f), 1.0f);
    EXPECT_FLOAT_EQ(YawTurn(0.0f, 1.0f, 125.0f), 0.5f);
    // From 3 to -3 the plain difference is -6, nearly a full turn. The short way crosses pi and is
    // 2 * pi - 6, about 0.283.
    EXPECT_NEAR(YawTurn(3.0f, -3.0f, 250.0f), 2.0f * kPi - 6.0f, 1e-5f);
    // YawOf gives back the angle of a turn about z with its sign, so a turn to the right stays
    // negative.
    EXPECT_NEAR(YawOf(Common::Quaternion::FromAxisAngle(-0.75f, {0.0f, 0.0f, 1.0f})), -0.75f, 1e-6f);
}

TEST_F(DungeonPropsTest, AMovingPropsCellFollowsItsLogicalPosition)
{
    const int32_t from = Cell(5, 10);
    const int32_t to = Cell(9, 10);
    CDungeonProps& crate = Make("Crate", from, 0);
    // Four cells of 100 units at 100 units per second; a step of 50 ms covers 5 units. The last
    // argument makes the prop turn along its way, and the save test below passes false for it.
    crate.MoveToCell(to, 100.0f, true);
    EXPECT_EQ(crate.GetTargetCell(), to);
    ASSERT_NE(crate.GetMove(), nullptr);
    EXPECT_EQ(crate.GetMove()->GetTarget(), crate.GetCellPosition(1, to));
    // Each frame's follow comes before its step, at the same pace.
    std::vector<int32_t> cells;
    // The limit of 100 ends the loop if the move fails to arrive; the check for 80 steps then
    // reports it.
    for (int i = 0; i < 100 && crate.GetMove(); ++i)
    {
        crate.Update(50.0f);
        crate.Step(50.0f);
        cells.push_back(crate.GetCell());
    }
    EXPECT_EQ(crate.GetMove(), nullptr) << "an arrived move is deleted";
    EXPECT_EQ(crate.GetCell(), to);
    // 400 units at 5 units a step: 80 steps, the cell changing on the way, one cell at a time.
    ASSERT_EQ(cells.size(), 80u);
    // After 5 steps the prop has gone 25 units and is still in its first cell; after 26 steps it
    // has gone 130 and is in the next; after 46 it has gone 230 and is in the third.
    EXPECT_EQ(cells[4], from);
    EXPECT_EQ(cells[25], from + 1);
    EXPECT_EQ(cells[45], from + 2);
    // The element has followed in the frames and stands on the target.
    EXPECT_EQ(crate.GetElement()->GetPosition(), crate.GetCellPosition(1, to).ToVector3());
}

TEST_F(DungeonPropsTest, RemovingAHeroLadderClearsTrapWallAroundIt)
{
    // Counts TrapWall over the whole grid, so a flag cleared in the wrong place changes the result
    // too.
    auto walled = [&]
    {
        int count = 0;
        for (int32_t i = 0; i < m_pGrid->GetCellCount(); ++i)
            count += (m_pGrid->GetCells()[i].m_uFlags & TrapWall) ? 1 : 0;
        return count;
    };
    // With the flag on all cells, the count after a removal tells exactly how many cells were
    // cleared.
    for (int32_t i = 0; i < m_pGrid->GetCellCount(); ++i)
        m_pGrid->GetCells()[i].m_uFlags |= TrapWall;
    const int all = walled();
    // Only the id is kept, because the prop is gone after DestroyProp. The crate also leaves the
    // cell free for the ladder.
    const uint16_t crate = Make("Crate", Cell(10, 10)).GetId();
    m_pDungeon->DestroyProp(crate);
    EXPECT_EQ(walled(), all) << "another prop clears nothing";
    const uint16_t ladder = Make("HeroLadder", Cell(10, 10)).GetId();
    m_pDungeon->DestroyProp(ladder);
    // The ladder clears two cells in each direction, 5 x 5 = 25: from (8, 8) to (12, 12), while
    // (13, 10) keeps its wall.
    EXPECT_EQ(walled(), all - 25);
    EXPECT_FALSE(m_pGrid->GetCellAt(8, 8)->m_uFlags & TrapWall);
    EXPECT_FALSE(m_pGrid->GetCellAt(12, 12)->m_uFlags & TrapWall);
    EXPECT_TRUE(m_pGrid->GetCellAt(13, 10)->m_uFlags & TrapWall);
    // In the corner only the 3 x 3 cells inside the grid.
    const uint16_t corner = Make("HeroLadder", Cell(0, 0)).GetId();
    m_pDungeon->DestroyProp(corner);
    // Around (0, 0) only x and y from 0 to 2 exist, which gives 9 cells. They do not overlap the
    // 25 cleared before, so both numbers are subtracted.
    EXPECT_EQ(walled(), all - 25 - 9);
    EXPECT_EQ(m_pDungeon->GetProps().Count(), 0);
}

TEST_F(DungeonPropsTest, LoopSoundsReplaceEachOtherAndStopWithTheProp)
{
    CDungeonProps& crate = Make("Crate", Cell(4, 4));
    crate.PlayLoopSound("ambient_cave");
    crate.PlayLoopSound("snd_ambiant_metalgrid");
    // Started sounds are recorded by sound id, stopped ones by the handle the host gave at the
    // start. The first sound had handle 1 and is stopped when the second takes its place, and the
    // prop then holds handle 2.
    EXPECT_EQ(m_host.m_kLoopSounds, (std::vector<uint32_t>{CGameSound::GetSoundId("ambient_cave"),
                                                           CGameSound::GetSoundId("snd_ambiant_metalgrid")}));
    EXPECT_EQ(m_host.m_kStoppedSounds, std::vector<int32_t>{1});
    EXPECT_EQ(crate.GetLoopSound(), 2);
    m_pDungeon->DestroyProp(crate.GetId());
    // Destroying the prop must stop the sound it still holds, or the loop would play on with
    // nobody left to stop it.
    EXPECT_EQ(m_host.m_kStoppedSounds, (std::vector<int32_t>{1, 2}));
}

TEST_F(DungeonPropsTest, AnActivableObjectShowsTheLookOfItsPropsActivity)
{
    // The flag's tile is activable; the crate's are not.
    CDungeonProps& flag = Make("KOTHFlag", Cell(6, 7));
    CDungeonProps& crate = Make("Crate", Cell(9, 7));
    ASSERT_EQ(flag.GetStateObjects().Count(), 1);
    const Gfx::CObject& look = *flag.GetStateObjects()[0];
    ASSERT_TRUE(look.HasActiveLook());
    const uint32_t active = Gfx::CObject::kPainterStepBit;
    EXPECT_TRUE(look.IsPainterActive()) << "a new prop is active";
    EXPECT_EQ(look.GetRenderStepBits("props_painter_activ"), active);
    flag.SetActive(false);
    EXPECT_FALSE(look.IsPainterActive());
    // The inactive look clears the bit from the step that had it.
    EXPECT_EQ(look.GetRenderStepBits("props_painter_activ"), 0u);
    EXPECT_EQ(look.GetRenderStepBits("army_painter"), 0u);
    // The object logs its changes of look. A second SetActive(false) must leave that log as long
    // as it was.
    const size_t changes = look.GetRenderStepChanges().size();
    flag.SetActive(false);
    EXPECT_EQ(look.GetRenderStepChanges().size(), changes) << "a look already shown is left alone";
    flag.SetActive(true);
    EXPECT_EQ(look.GetRenderStepBits("tree_billboard_activ"), active);

    // The crate's objects have no active look, so SetActive changes the prop alone and writes
    // nothing to their logs.
    crate.SetActive(false);
    for (const Gfx::CObject* object : crate.GetStateObjects())
    {
        EXPECT_FALSE(object->HasActiveLook());
        EXPECT_FALSE(object->IsPainterActive());
        EXPECT_TRUE(object->GetRenderStepChanges().empty());
    }
}

// A world with a turned, hit, closed, half-moved crate that plays a loop sound, saved and read
// into a fresh world set up for a load.
class DungeonPropsSaveTest : public DungeonPropsTest
{
protected:
    DungeonPropsSaveTest()
    {
        // The second host shares the sheets and the level with the first, so a saved sheet name
        // leads to the same data. The loading flag is set before the session is made.
        m_restoredHost.m_pSheets = &m_manager;
        m_restoredHost.m_pLevel = &m_level;
        m_restoredHost.m_bLoadingSave = true;
        m_pRestored = std::make_unique<CActorSession>(m_restoredHost);
    }
    bool Restore(const std::string& bytes)
    {
        bool read = false;
        // The world calls this back while Init runs. It refers to locals of Restore, so it must
        // not be called after Restore has returned.
        m_restoredHost.m_fnReadSave = [&](CActorSession& world)
        {
            // The stream takes a writable buffer, so it gets a copy and the caller's bytes stay as
            // they are for later comparison.
            std::string copy = bytes;
            ZorRenderer::IOSTreamExistingMemory in(copy.data(), static_cast<uint32_t>(copy.size()), false,
                                                   true);
            read = CSaveManager::SaveSession(world, &in);
        };
        m_pRestored->Init(Scenario(), 1, false);
        // Stays false if Init did not reach the read at all, so a skipped read counts as a failed
        // one.
        return read;
    }

    // Declared before the session that is built on it: members are destroyed in reverse order, so
    // the host outlives the session.
    SessionTest::CTestHost m_restoredHost;
    std::unique_ptr<CActorSession> m_pRestored;
};

TEST_F(DungeonPropsSaveTest, ARestoredPropKeepsItsStateAndSavesAgainByteForByte)
{
    CDungeonProps& crate = Make("Crate", Cell(6, 7), 90);
    // 90 - 35 = 55 gives state 1, and the next line sets state 2. Health and state then disagree,
    // so a read that worked the state out from the health would be noticed.
    crate.Hit(35, 4);
    crate.SetState(2);
    crate.Show(false);
    crate.SetZoneNavigable(0);
    crate.PlayLoopSound("ambient_cave");
    crate.MoveToCell(Cell(9, 7), 100.0f, false);
    // One step of 5 units leaves the move under way, so its position must be saved as well as its
    // target.
    crate.Step(50.0f);
    const std::string saved = SessionTest::SavedWorldBytes(World());
    ASSERT_FALSE(saved.empty());

    ASSERT_TRUE(Restore(saved));
    CActorDungeon& dungeon = *m_pRestored->GetDungeon(1);
    ASSERT_EQ(dungeon.GetProps().Count(), 1);
    const CDungeonProps& read = *dungeon.GetProps()[0];
    EXPECT_EQ(read.GetId(), crate.GetId());
    EXPECT_EQ(read.GetCell(), crate.GetCell());
    EXPECT_EQ(read.GetAngle(), crate.GetAngle());
    EXPECT_EQ(read.GetHealth(), 55);
    EXPECT_EQ(read.GetState(), 2);
    EXPECT_TRUE(read.IsActive());
    EXPECT_EQ(read.GetVisibleState(), -1) << "every state object stays hidden";
    EXPECT_EQ(read.GetZoneNavigable(), 0);
    const CNavMap& grid = *dungeon.GetGrid();
    // The zone depends on where the crate stands in the level, so the closed zone is checked only
    // for an index above 0; zone 0 has a test of its own below.
    const int16_t zone = grid.GetCell(read.GetCell())->m_iZone;
    if (zone > 0)
        EXPECT_FALSE(grid.GetZone(zone)->m_bOpen);
    ASSERT_NE(read.GetMove(), nullptr);
    EXPECT_EQ(read.GetMove()->GetPosition(), crate.GetMove()->GetPosition());
    // The move of the read prop must drive the new world's element, as a pointer cannot come from
    // the save.
    EXPECT_EQ(read.GetMove()->GetObject(), read.GetElement());
    EXPECT_FALSE(read.GetMove()->IsOriented());
    // The loop sound waits for play to begin.
    EXPECT_TRUE(m_restoredHost.m_kLoopSounds.empty());
    EXPECT_EQ(read.GetLoopSoundId(), CGameSound::GetSoundId("ambient_cave"));
    // Saved again before play starts: StartPlay plays the waiting sound and sets its id back to 0.
    EXPECT_EQ(SessionTest::SavedWorldBytes(*m_pRestored), saved);
    m_pRestored->StartPlay();
    EXPECT_EQ(m_restoredHost.m_kLoopSounds, std::vector<uint32_t>{CGameSound::GetSoundId("ambient_cave")});
    EXPECT_EQ(read.GetLoopSoundId(), 0u);
}

TEST_F(DungeonPropsSaveTest, ADamagedPropRecordFailsTheRead)
{
    CDungeonProps& crate = Make("Crate", Cell(6, 7), 0);
    crate.SetState(3);
    const std::string saved = SessionTest::SavedWorldBytes(World());
    ASSERT_FALSE(saved.empty());
    // The prop record: id, dungeon byte, cell, active, angle, navigable, state, health, name.
    std::string head(2 + 1 + 4 + 1 + 4 + 1, '\0');
    const uint16_t id = crate.GetId();
    const int32_t cell = crate.GetCell();
    const int32_t angle = crate.GetAngle();
    std::memcpy(head.data(), &id, 2);
    head[2] = 1;
    std::memcpy(head.data() + 3, &cell, 4);
    head[7] = 1;
    std::memcpy(head.data() + 8, &angle, 4);
    head[12] = 1;
    const size_t at = saved.find(head);
    ASSERT_NE(at, std::string::npos);
    const size_t stateAt = at + head.size();
    // State and health take four bytes each, so the name starts 8 bytes after the state.
    const size_t nameAt = stateAt + 8;
    // Proves that the pattern found the prop's record and not equal bytes elsewhere; the offsets
    // below depend on it.
    ASSERT_EQ(saved.compare(nameAt, 17, "Crate.dungeonprop"), 0);

    struct SDamage
    {
        const char* what;
        size_t offset;
        std::string bytes;
    };
    const int32_t offGrid = 1 << 20;
    // The crate has states 0 to 3, so 4 is the first value that has no object.
    const int32_t pastStates = 4;
    const std::vector<SDamage> damages = {
        {"a name of no sheet", nameAt, "Crane"},
        {"a name without its terminator", nameAt, std::string(64, 'x')},
        {"a cell off the grid", at + 3, std::string(reinterpret_cast<const char*>(&offGrid), 4)},
        {"a state past the objects", stateAt, std::string(reinterpret_cast<const char*>(&pastStates), 4)},
    };
    for (const SDamage& damage : damages)
    {
        std::string bad = saved;
        bad.replace(damage.offset, damage.bytes.size(), damage.bytes);
        // Each damage is read into a new session, so nothing from the previous failed read can
        // affect the result.
        m_pRestored = std::make_unique<CActorSession>(m_restoredHost);
        EXPECT_FALSE(Restore(bad)) << damage.what;
        // A failed read leaves no dungeons behind, not a world loaded halfway.
        EXPECT_EQ(m_pRestored->GetDungeons().Count(), 0) << damage.what;
    }
}

TEST_F(DungeonPropsSaveTest, APropOnAHallCellClosesZoneZeroForPathsAndAReadKeepsItClosedAndInactive)
{
    // Two zones of their own in the halls, each linked to zone 0 and not to the other: the only
    // way between them leads through zone 0.
    const int32_t hall = Cell(10, 10);
    ASSERT_EQ(m_pGrid->GetCell(hall)->m_iZone, 0);
    // Each zone in this test gets a centre cell of its own, and the prop will stand on the one of
    // zone 0.
    m_pGrid->GetZone(0)->m_iCentreCell = hall;
    int16_t zones[2] = {};
    const int32_t cells[2] = {Cell(8, 10), Cell(12, 10)};
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_EQ(m_pGrid->GetCell(cells[i])->m_iZone, 0);
        zones[i] = m_pGrid->AddZone();
        m_pGrid->SetCellZone(*m_pGrid->GetCell(cells[i]), zones[i]);
        m_pGrid->GetZone(zones[i])->m_iCentreCell = cells[i];
        // The link is entered on both sides, so a path can lead into zone 0 and out again.
        m_pGrid->GetZone(zones[i])->AddNeighbour(0);
        m_pGrid->GetZone(0)->AddNeighbour(zones[i]);
    }
    // The way must exist before the prop closes it; otherwise the failed search below would prove
    // nothing.
    ASSERT_TRUE(FindZonePath(0, 1, zones[0], zones[1], nullptr, false));
    CDungeonProps& flag = Make("KOTHFlag", hall);
    flag.SetZoneNavigable(0);
    EXPECT_FALSE(m_pGrid->GetZone(0)->m_bOpen);
    EXPECT_FALSE(FindZonePath(0, 1, zones[0], zones[1], nullptr, false)) << "the way led through zone 0";
    flag.SetActive(false);
    const std::string saved = SessionTest::SavedWorldBytes(World());
    ASSERT_FALSE(saved.empty());
    // Opening the zone again after the save brings the path back, so the closure can be undone.
    // The saved bytes still hold the closed zone.
    flag.SetZoneNavigable(1);
    EXPECT_TRUE(FindZonePath(0, 1, zones[0], zones[1], nullptr, false));

    ASSERT_TRUE(Restore(saved));
    const CActorDungeon& dungeon = *m_pRestored->GetDungeon(1);
    ASSERT_EQ(dungeon.GetProps().Count(), 1);
    const CDungeonProps& read = *dungeon.GetProps()[0];
    EXPECT_FALSE(dungeon.GetGrid()->GetZone(0)->m_bOpen) << "zone 0 stays closed";
    EXPECT_FALSE(read.IsActive());
    ASSERT_EQ(read.GetStateObjects().Count(), 1);
    // Being inactive must reach the object as well: a new prop starts with the active look, so the
    // read has to switch it.
    EXPECT_FALSE(read.GetStateObjects()[0]->IsPainterActive()) << "the read prop shows its inactive look";
    EXPECT_EQ(SessionTest::SavedWorldBytes(*m_pRestored), saved);
}
} // namespace

// The player dungeon's hall decoration: light records by style, props covering five cells,
// lights placed across a hall by the game generator, and props removed from dug cells.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Common/Math/FixedVector3.h"
#include "Common/Random.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Dungeon/DungeonFixture.h"
#include "Src/Actors/Dungeon/HallProp.h"
#include "Src/Database/Sheets/DataSheet_HallLight.h"
#include "Src/Gfx/Ground.h"
#include "Src/Level/LevelNodeDungeon.h"
#include "Src/Navigation/NavMap.h"

using namespace Gnar;

namespace
{
constexpr float kHallPi = 3.14159265358979f;

// Starts a test world, takes dungeon 1 and its grid, and turns every cell to rock, so that a light
// or prop depends just on the cells a test opens. The level has already hung props of its own by
// then, so SetUp keeps their count and the helpers look at what was added beyond it. Tests that
// check random draws seed a second generator like the host's, replay the expected draws on it and
// compare the next number of both: one draw too many or too few sets them apart.
class HallPropTest : public DungeonTest::CDungeonLevelTest
{
protected:
    // The style comes in through the constructor because gtest builds the fixture before it calls
    // SetUp, where the style is needed.
    explicit HallPropTest(uint8_t firstStyle = 0) : m_uFirstStyle(firstStyle) {}

    void SetUp() override
    {
        // Setup 0 belongs to dungeon 1 and setup 1 to dungeon 2. Both styles must be written
        // before InitWorld, which creates the dungeons that collect their light records by style.
        m_host.m_kSetups[0].m_uStyle = m_uFirstStyle;
        m_host.m_kSetups[1].m_uStyle = 1;
        InitWorld();
        m_pDungeon = dynamic_cast<CActorPlayerDungeon*>(World().GetDungeon(1));
        // A failed ASSERT here ends SetUp, and gtest then skips the test body, so the tests use
        // m_pDungeon and m_pGrid without checking them again.
        ASSERT_NE(m_pDungeon, nullptr);
        m_pGrid = m_pDungeon->GetGrid();
        ASSERT_NE(m_pGrid, nullptr);
        // The tests use fixed coordinates up to column 15 and row 15, and GetCellAt's result is
        // used unchecked, so a smaller grid has to stop here.
        ASSERT_GE(m_pGrid->GetWidth(), 20);
        ASSERT_GE(m_pGrid->GetHeight(), 20);
        // Solid rock everywhere; each test digs what it needs.
        for (int32_t i = 0; i < m_pGrid->GetCellCount(); ++i)
            m_pGrid->GetCells()[i].m_uFlags &= static_cast<uint16_t>(~Navigable);
        // Taken before a test adds anything; AddedProps and NewestProp both count from here.
        m_iBaseProps = m_pDungeon->GetHallProps().Count();
    }

    // Both corners are included, so Open(5, 9, 15, 11) opens 11 x 3 cells. It only sets Navigable
    // and never closes a cell: a test that needs rock again clears the flag itself.
    void Open(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
    {
        for (int32_t y = y0; y <= y1; ++y)
            for (int32_t x = x0; x <= x1; ++x)
                m_pGrid->GetCellAt(x, y)->m_uFlags |= Navigable;
    }
    // Cells are numbered row by row: on a grid 20 wide, Cell(10, 12) is 12 * 20 + 10 = 250.
    // Nothing checks the range.
    int32_t Cell(int32_t x, int32_t y) const { return y * m_pGrid->GetWidth() + x; }
    // A hall three cells wide along x, rows 9..11, columns 5..15.
    void DigHallAlongX() { Open(5, 9, 15, 11); }
    // Relies on new props being appended to the list. Gives null when nothing was added, so a
    // level prop is never taken for the new one.
    const CHallProp* NewestProp() const
    {
        const auto& props = m_pDungeon->GetHallProps();
        return props.Count() > m_iBaseProps ? props[props.Count() - 1] : nullptr;
    }
    // Goes below zero if a test removes one of the level's own props, so a check for 0 also
    // notices that.
    int32_t AddedProps() const { return m_pDungeon->GetHallProps().Count() - m_iBaseProps; }
    // Needs a style that has a hall light; in UnlitStyleTest the list is empty and this must not
    // be called.
    const CDataSheet_HallLight& HallLight() const { return *m_pDungeon->GetHallLights()[0]; }
    // The cell a light's node stands on.
    int32_t NodeCell(const CLevelNode& node) const
    {
        const CNavCell* cell = m_pGrid->PositionToCell(Common::FixedVector3::FromVector3(node.GetPosition()));
        // A node off the grid gives -1, which is no valid cell index.
        return cell ? m_pGrid->GetCellIndex(*cell) : -1;
    }

    uint8_t m_uFirstStyle;
    CActorPlayerDungeon* m_pDungeon = nullptr;
    CNavMap* m_pGrid = nullptr;
    int32_t m_iBaseProps = 0;
};

// Dungeon 1 of a style no light record belongs to.
class UnlitStyleTest : public HallPropTest
{
protected:
    UnlitStyleTest() : HallPropTest(2) {}
};

TEST_F(HallPropTest, EachStyleKeepsItsHallAndVestibuleLights)
{
    struct Case
    {
        int32_t dungeon;
        float hallOffset;
        float vestibuleOffset;
    };
    for (const Case& c : {Case{1, 90.0f, 70.0f}, Case{2, 80.0f, 75.0f}})
    {
        auto* dungeon = dynamic_cast<CActorPlayerDungeon*>(World().GetDungeon(c.dungeon));
        ASSERT_NE(dungeon, nullptr);
        ASSERT_EQ(dungeon->GetHallLights().Count(), 1) << c.dungeon;
        ASSERT_EQ(dungeon->GetVestibuleLights().Count(), 1) << c.dungeon;
        EXPECT_FALSE(dungeon->GetHallLights()[0]->Vestibule);
        EXPECT_TRUE(dungeon->GetVestibuleLights()[0]->Vestibule);
        // FirstStyle must be set for dungeon 1, which has style 0, and clear for dungeon 2, which
        // has style 1.
        EXPECT_EQ(dungeon->GetHallLights()[0]->FirstStyle, c.dungeon == 1)
            << "style 0 takes the flagged records";
        EXPECT_FLOAT_EQ(dungeon->GetHallLights()[0]->WallOffset, c.hallOffset);
        EXPECT_FLOAT_EQ(dungeon->GetVestibuleLights()[0]->WallOffset, c.vestibuleOffset);
    }
    EXPECT_FALSE(m_asserts.Contains("No Hall light defined in DataBase"));
}

TEST_F(HallPropTest, TheLevelsHallPropsAreRegisteredAtSetUp)
{
    ASSERT_EQ(m_iBaseProps, 2) << "dungeon_west hangs two lights under its HallProps group";
    const char* names[] = {"torch_hall_01", "torch_vestibule_01"};
    for (int32_t i = 0; i < 2; ++i)
    {
        const CHallProp& prop = *m_pDungeon->GetHallProps()[i];
        EXPECT_STREQ(prop.GetNode()->GetName(), names[i]);
        EXPECT_EQ(prop.GetDungeon(), 1);
        EXPECT_EQ(prop.GetCells().Count(), 5);
        EXPECT_TRUE(prop.Covers(NodeCell(*prop.GetNode()))) << "a prop covers its own cell";
    }
}

// The five cells run along x when the open neighbour is above or below, and along y when it is
// left or right. With no open neighbour they run along y too.
TEST_F(HallPropTest, APropCoversFiveCellsAcrossTheOpenSide)
{
    struct Case
    {
        const char* what;
        int32_t openX, openY; // one open neighbour of cell (10, 10)
        bool alongX;
    };
    for (const Case& c :
         {Case{"open below", 10, 11, true}, Case{"open above", 10, 9, true}, Case{"open left", 9, 10, false},
          Case{"open right", 11, 10, false}, Case{"closed all round", -1, -1, false}})
    {
        // Closes the neighbour the previous case opened; otherwise two sides would be open and the
        // direction would not come from this case alone.
        for (int32_t i = 0; i < m_pGrid->GetCellCount(); ++i)
            m_pGrid->GetCells()[i].m_uFlags &= static_cast<uint16_t>(~Navigable);
        if (c.openX >= 0)
            Open(c.openX, c.openY, c.openX, c.openY);
        m_pDungeon->RegisterHallProp(Cell(10, 10), nullptr);
        const CHallProp* prop = NewestProp();
        ASSERT_NE(prop, nullptr);
        ASSERT_EQ(prop->GetCells().Count(), 5) << c.what;
        for (int32_t k = -2; k <= 2; ++k)
        {
            // The cells are listed in order from -2 to 2, so index 2 is the prop's own cell. For
            // "open below" the list is (8, 10) to (12, 10).
            const int32_t expected = c.alongX ? Cell(10 + k, 10) : Cell(10, 10 + k);
            EXPECT_EQ(prop->GetCells()[k + 2], expected) << c.what << " k " << k;
        }
        m_pDungeon->RemoveHallPropsAt(Cell(10, 10));
        EXPECT_EQ(AddedProps(), 0);
    }
}

TEST_F(HallPropTest, ACellOutsideTheGridRegistersNothing)
{
    // The two indices just outside the valid range, one at each end.
    for (const int32_t cell : {-1, m_pGrid->GetCellCount()})
    {
        // Cleared in each pass so that the count of two below covers just this pass's two calls.
        m_asserts.Clear();
        m_pDungeon->RegisterHallProp(cell, nullptr);
        m_pDungeon->PlaceHallLights(cell, false, 1, 0);
        EXPECT_EQ(AddedProps(), 0);
        EXPECT_EQ(m_asserts.Count(), 2u);
        EXPECT_TRUE(m_asserts.Contains("index out of range."));
    }
}

// PlaceLight is called directly on solid rock, so place and turn follow from where the light's
// cell lies relative to the hall cell, not from open ground.
TEST_F(HallPropTest, ALightFacesTheHallFromItsWall)
{
    struct Case
    {
        const char* what;
        int32_t lightX, lightY; // hall cell (10, 10)
        float offsetX, offsetY; // in the dungeon's frame, times the wall offset
        // The turn about z that carries (0, -1) onto the case's offset: a half turn gives (0, 1)
        // for the wall above, a quarter turn back gives (-1, 0) for the wall on the right.
        float radians;
    };
    for (const Case& c :
         {Case{"wall below", 10, 12, 0.0f, -1.0f, 0.0f}, Case{"wall above", 10, 8, 0.0f, 1.0f, kHallPi},
          Case{"wall right", 12, 10, -1.0f, 0.0f, -kHallPi / 2.0f},
          Case{"wall left", 8, 10, 1.0f, 0.0f, kHallPi / 2.0f}})
    {
        const CDataSheet_HallLight& record = HallLight();
        m_pDungeon->PlaceLight(record, Cell(10, 10), Cell(c.lightX, c.lightY));
        const CHallProp* prop = NewestProp();
        ASSERT_NE(prop, nullptr) << c.what;
        ASSERT_NE(prop->GetNode(), nullptr);
        EXPECT_TRUE(prop->Covers(Cell(c.lightX, c.lightY)));
        const Common::Quaternion& dungeonTurn = m_pGrid->GetOrientation();
        // The offset points from the light's cell back towards the hall. It is given in the grid's
        // frame and must be turned with the grid before it is added to the world position. With
        // dungeon 1's offset of 90, the wall below gives (0, -90, 0) before that turn.
        const Common::Vector3 expected =
            m_pGrid->CellToPosition(c.lightX, c.lightY).ToVector3() +
            dungeonTurn.RotateVector({c.offsetX * record.WallOffset, c.offsetY * record.WallOffset, 0.0f});
        const Common::Vector3& position = prop->GetNode()->GetPosition();
        EXPECT_NEAR(position.x, expected.x, 0.5f) << c.what;
        EXPECT_NEAR(position.y, expected.y, 0.5f) << c.what;
        const Common::Quaternion turn =
            dungeonTurn.Multiply(Common::Quaternion::FromAxisAngle(c.radians, {0.0f, 0.0f, 1.0f}));
        const Common::Quaternion& rotation = prop->GetNode()->GetRotation();
        // q and -q are the same turn.
        const float dot =
            rotation.x * turn.x + rotation.y * turn.y + rotation.z * turn.z + rotation.w * turn.w;
        // For unit quaternions the dot product is the cosine of half the angle between the turns,
        // so this tolerance allows about 1.6 degrees.
        EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-4f) << c.what;
        m_pDungeon->RemoveHallPropsAt(Cell(c.lightX, c.lightY));
    }
}

TEST_F(HallPropTest, AHallLightGoesToTheDrawnSideWhereAWallClosesTheHall)
{
    DigHallAlongX();
    struct Case
    {
        const char* what;
        bool openBelow; // opening row 13 makes the wall at row 12 no light wall
        bool openAbove; // likewise row 7 for the wall at row 8
    };
    for (const Case& c : {Case{"both walls", false, false}, Case{"only the upper wall", true, false},
                          Case{"only the lower wall", false, true}})
    {
        Open(5, 9, 15, 11);
        for (int32_t x = 5; x <= 15; ++x)
        {
            // Rows 13 and 7 go back to rock, since an earlier case may have opened one of them.
            m_pGrid->GetCellAt(x, 13)->m_uFlags &= static_cast<uint16_t>(~Navigable);
            m_pGrid->GetCellAt(x, 7)->m_uFlags &= static_cast<uint16_t>(~Navigable);
        }
        if (c.openBelow)
            Open(5, 13, 15, 13);
        if (c.openAbove)
            Open(5, 7, 15, 7);
        Common::CRandom twin;
        twin.Seed(77);
        m_host.m_random.Seed(77);
        // The hall runs along x; the lights stand across it, at rows 8 and 12.
        m_pDungeon->PlaceHallLights(Cell(10, 10), false, 1, 0);
        int32_t side = 0;
        // Replays the side draws: 0 becomes -1, the wall at row 8, and 1 becomes 1, the wall at
        // row 12. A side whose wall is no light wall is drawn again. Another seed must reach a
        // usable wall within nine draws, because a wall found on the tenth is not lit.
        do
            side = static_cast<int32_t>(twin.Rand32Range(1, 0)) * 2 - 1;
        while ((side > 0 && c.openBelow) || (side < 0 && c.openAbove));
        const CHallProp* prop = NewestProp();
        ASSERT_NE(prop, nullptr) << c.what;
        EXPECT_TRUE(prop->Covers(Cell(10, 10 + 2 * side))) << c.what;
        EXPECT_EQ(prop->GetCells()[2], Cell(10, 10 + 2 * side)) << c.what << ": the light's own cell";
        EXPECT_EQ(m_host.m_random.Rand32(), twin.Rand32()) << c.what << ": one record, no record draw";
        m_pDungeon->RemoveHallPropsAt(Cell(10, 10 + 2 * side));
        EXPECT_EQ(AddedProps(), 0);
    }
}

TEST_F(HallPropTest, AWallFoundOnlyOnTheTenthTryIsNotLit)
{
    // Open row 13, so only the upper wall (row 8, side -1) can hold a light.
    DigHallAlongX();
    Open(5, 13, 15, 13);
    uint32_t seed = 1;
    // Looks for a seed whose first nine draws are all 1, the open lower side, and whose tenth is
    // 0, the upper wall. About one seed in 1024 does this, so the limit below only ends a search
    // that cannot succeed.
    for (;; ++seed)
    {
        Common::CRandom probe;
        probe.Seed(seed);
        int32_t lower = 0;
        while (lower < 9 && probe.Rand32Range(1, 0) == 1)
            ++lower;
        // The loop above stops at nine without drawing again, and the tenth draw is made only
        // after nine ones.
        if (lower == 9 && probe.Rand32Range(1, 0) == 0)
            break;
        ASSERT_LT(seed, 200000u);
    }
    Common::CRandom twin;
    twin.Seed(seed);
    for (int i = 0; i < 10; ++i)
        twin.Rand32Range(1, 0);
    m_host.m_random.Seed(seed);
    m_pDungeon->PlaceHallLights(Cell(10, 10), false, 1, 0);
    EXPECT_EQ(AddedProps(), 0);
    EXPECT_TRUE(m_log.Contains("No try left!!!"));
    EXPECT_EQ(m_host.m_random.Rand32(), twin.Rand32()) << "ten side draws";
}

TEST_F(HallPropTest, NoWallAnywhereLogsThatNoTryIsLeft)
{
    // The lights would stand at rows 8 and 12, both inside this open square, so neither side has a
    // wall to offer.
    Open(5, 5, 15, 15);
    m_pDungeon->PlaceHallLights(Cell(10, 10), false, 1, 0);
    EXPECT_EQ(AddedProps(), 0);
    EXPECT_TRUE(m_log.Contains("No try left!!!"));
}

TEST_F(HallPropTest, VestibuleLightsStandMirroredTwoCellsAway)
{
    DigHallAlongX();
    struct Case
    {
        int32_t dy, dx;
    };
    // The step is given as dy, then dx, in the order PlaceHallLights takes it. {1, 0} puts the
    // lights at (10, 12) and (10, 8), {0, 1} at (12, 10) and (8, 10). The second pair stands on
    // the hall's open floor, so vestibule lights do not depend on a wall.
    for (const Case& c : {Case{1, 0}, Case{0, 1}})
    {
        m_pDungeon->PlaceHallLights(Cell(10, 10), true, c.dy, c.dx);
        ASSERT_EQ(AddedProps(), 2);
        const auto& props = m_pDungeon->GetHallProps();
        const int32_t first = Cell(10 + 2 * c.dx, 10 + 2 * c.dy);
        const int32_t second = Cell(10 - 2 * c.dx, 10 - 2 * c.dy);
        EXPECT_EQ(props[m_iBaseProps]->GetCells()[2], first);
        EXPECT_EQ(props[m_iBaseProps + 1]->GetCells()[2], second);
        EXPECT_STREQ(props[m_iBaseProps]->GetNode()->GetName(),
                     m_pDungeon->GetVestibuleLights()[0]->ModelFile.Get());
        m_pDungeon->RemoveHallPropsAt(first);
        m_pDungeon->RemoveHallPropsAt(second);
        EXPECT_EQ(AddedProps(), 0);
    }
}

TEST_F(HallPropTest, DiggingACoveredCellRemovesThePropAndItsNode)
{
    DigHallAlongX();
    // The light at (10, 12) covers columns 8 to 12 of its row. Steps -2 to 2 try each of them on a
    // fresh light; step 3 tries column 13, just past the end.
    for (int32_t k = -2; k <= 3; ++k)
    {
        m_pDungeon->PlaceLight(HallLight(), Cell(10, 10), Cell(10, 12));
        ASSERT_EQ(AddedProps(), 1);
        // Node and child count are read before the removal, while the prop is still there; the
        // count includes the light's node.
        const CLevelNode* node = NewestProp()->GetNode();
        const int32_t children = m_pDungeon->GetLevelNode()->GetChildren().Count();
        ASSERT_GE(m_pDungeon->GetLevelNode()->GetChildren().Find(const_cast<CLevelNode*>(node)), 0);
        m_pDungeon->RemoveHallPropsAt(Cell(10 + k, 12));
        if (k == 3)
        {
            EXPECT_EQ(AddedProps(), 1) << "a cell beside the five leaves the prop";
            // Takes away the light this step left standing, so the final check finds no added
            // prop.
            m_pDungeon->RemoveHallPropsAt(Cell(10, 12));
            continue;
        }
        EXPECT_EQ(AddedProps(), 0) << k;
        EXPECT_EQ(m_pDungeon->GetLevelNode()->GetChildren().Count(), children - 1) << k;
    }
    EXPECT_EQ(AddedProps(), 0);
}
TEST_F(UnlitStyleTest, AStyleWithoutLightsDrawsNoRecordAndPlacesNothing)
{
    EXPECT_EQ(m_pDungeon->GetHallLights().Count(), 0);
    EXPECT_EQ(m_pDungeon->GetVestibuleLights().Count(), 0);
    DigHallAlongX();
    // Drops the asserts reported while the world was set up, so the message checked below comes
    // from this call.
    m_asserts.Clear();
    m_host.m_random.Seed(5);
    Common::CRandom twin;
    twin.Seed(5);
    m_pDungeon->PlaceHallLights(Cell(10, 10), true, 1, 0);
    EXPECT_TRUE(m_asserts.Contains("No datasheet for vestibule lights!"));
    EXPECT_EQ(m_host.m_random.Rand32(), twin.Rand32()) << "no vestibule draw";
    // Both walls close the hall, so the first try finds one; with no record nothing is drawn.
    m_host.m_random.Seed(5);
    // Both generators start over, so the draws of the hall call are counted apart from the
    // vestibule call.
    twin.Seed(5);
    twin.Rand32Range(1, 0);
    m_pDungeon->PlaceHallLights(Cell(10, 10), false, 1, 0);
    EXPECT_EQ(AddedProps(), 0);
    EXPECT_TRUE(m_log.Contains("No try left!!!"));
    EXPECT_EQ(m_host.m_random.Rand32(), twin.Rand32()) << "one side draw, no record draw";
}
} // namespace

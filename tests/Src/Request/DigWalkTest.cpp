// The dig walk and dig step every build order shares: legs three cells wide, two rows a step,
// one turn where the head comes level with the end, done at the end; a step opens the cells,
// zones them, removes decorations and counts a third of them as the "Dig" event.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BuildOrderFixture.h"
#include "Common/Random.h"
#include "Src/Actors/Dungeon/AchievementRowsFixture.h"
#include "Src/Actors/Session/RandomDrop.h"

using namespace Gnar;

namespace
{
// An order that digs with the base walk and step and records what the step calls.
class CWalkOrder : public CBuildRequest
{
public:
    using CBuildRequest::CBuildRequest;
    void Place(int8_t dungeon, CNavCell* start, CNavCell* end, int32_t dx, int32_t dy)
    {
        SetDungeon(dungeon);
        SetStartCellField(start);
        SetEndCellField(end);
        SetCurrentCell(start);
        SetDirection(dx, dy);
    }
    void UpdateGround(const Gfx::CGround::SBuildRecord& record, const IndexList& cells,
                      IndexList& changed) override
    {
        record.m_pGround->UpdateRegion(record, changed, cells, GetDirectionX(), GetDirectionY(), 1);
    }
    void AssignZone(const CellList& cells, bool) override { m_zoned.push_back(cells.Count()); }
    int32_t GetRoomType() const override { return m_iRoomType; }
    float UpdateBuildTime() override
    {
        ++m_iBuildTimeUpdates;
        return 0.0f;
    }

    std::vector<int32_t> m_zoned;
    int m_iBuildTimeUpdates = 0;
    int32_t m_iRoomType = 0; // 0: a hall
};

// The cells of a list as "x,y" texts.
std::vector<std::string> Names(const Common::TArray<CNavCell*>& cells)
{
    std::vector<std::string> names;
    for (const CNavCell* cell : cells)
        names.push_back(std::to_string(cell->m_iX) + "," + std::to_string(cell->m_iY));
    return names;
}

// Rock, open ground around (10, 9), and a band ordered for a hall over x 9..11, y 10..20.
std::string StraightBand()
{
    std::string text;
    for (int y = 0; y < 24; ++y)
    {
        for (int x = 0; x < 21; ++x)
            text +=
                (y == 9 && x >= 8 && x <= 12) ? '.' : ((x >= 9 && x <= 11 && y >= 10 && y <= 20) ? 'h' : '#');
        text += '\n';
    }
    return text;
}

class DigWalkTest : public BuildTest::CBuildOrderTest
{
protected:
    // Counts the dungeon's "Dig" events (row 2, type 12).
    void CountDigEvents()
    {
        m_counters.Add(2, 12, 0, 100000, false);
        m_counters.Attach(World(), kDungeon);
    }
    int32_t DigEvents() const { return m_counters.GetRow(2)[0]->m_iValue; }

    DungeonTest::CTestAchievements m_counters;
};
} // namespace

TEST_F(DigWalkTest, AStraightLegDigsRowsThreeWideTwoRowsAStep)
{
    SetGrid(StraightBand());
    CountDigEvents();
    CWalkOrder order(&World());
    order.Place(kDungeon, At(10, 10), At(10, 20), 0, 1);
    const std::vector<std::vector<std::string>> expected = {
        {"9,10", "10,10", "11,10", "9,11", "10,11", "11,11"},
        {"9,12", "10,12", "11,12", "9,13", "10,13", "11,13"},
    };
    for (int step = 0; step < 5; ++step)
    {
        Common::TArray<CNavCell*> stand;
        ASSERT_EQ(order.GetNextCellsToDig(0, stand), 0) << step;
        const int32_t y = 10 + 2 * step;
        EXPECT_EQ(Names(stand),
                  (std::vector<std::string>{"10," + std::to_string(y - 1), "10," + std::to_string(y)}))
            << step;
        if (step < int(expected.size()))
        {
            EXPECT_EQ(Names(order.GetDigPath()), expected[size_t(step)]) << step;
        }
        EXPECT_EQ(order.GetDigPath().Count(), 6) << step;
        order.Dig(0);
        EXPECT_EQ(DigEvents(), 2 * (step + 1)) << step;
        EXPECT_EQ(order.GetDirectionX(), 0);
        EXPECT_EQ(order.GetDirectionY(), 1);
    }
    // Rows 20: the end's row is the last the walk takes.
    Common::TArray<CNavCell*> stand;
    ASSERT_EQ(order.GetNextCellsToDig(0, stand), 0);
    EXPECT_EQ(Names(order.GetDigPath()), (std::vector<std::string>{"9,20", "10,20", "11,20"}));
    order.Dig(0);
    EXPECT_EQ(DigEvents(), 11);
    // The head stands on the end: the next call reports the order done.
    EXPECT_EQ(order.GetCurrentCell(), At(10, 20));
    EXPECT_FALSE(order.IsDone());
    stand.RemoveAll();
    EXPECT_EQ(order.GetNextCellsToDig(0, stand), 1);
    EXPECT_TRUE(order.IsDone());
    EXPECT_TRUE(stand.IsEmpty());
    EXPECT_TRUE(order.m_zoned.size() >= 6u);
    for (int32_t y = 10; y <= 20; ++y)
        for (int32_t x = 9; x <= 11; ++x)
            EXPECT_TRUE(At(x, y)->IsNavigable()) << x << "," << y;
}

TEST_F(DigWalkTest, AnOrderAtItsEndIsDoneAndDigsNothing)
{
    SetGrid(StraightBand());
    CWalkOrder order(&World());
    order.Place(kDungeon, At(10, 20), At(10, 20), 0, 1);
    Common::TArray<CNavCell*> stand;
    EXPECT_EQ(order.GetNextCellsToDig(0, stand), 1);
    EXPECT_TRUE(order.IsDone());
    EXPECT_TRUE(stand.IsEmpty());
    order.Dig(0); // an empty dig path: nothing happens
    EXPECT_EQ(order.m_iBuildTimeUpdates, 0);
    // No direction: nothing to walk.
    CWalkOrder still(&World());
    still.Place(kDungeon, At(10, 10), At(10, 20), 0, 0);
    EXPECT_EQ(still.GetNextCellsToDig(0, stand), 0);
    EXPECT_TRUE(stand.IsEmpty());
}

TEST_F(DigWalkTest, ALegAlongXTurnsOnceLevelWithTheEnd)
{
    // Dug floor from (2, 5) to (8, 5); the order heads +x toward (8, 12), ordered cells below.
    std::string text;
    for (int y = 0; y < 16; ++y)
    {
        for (int x = 0; x < 14; ++x)
            text += (y >= 4 && y <= 6 && x >= 2 && x <= 9)
                        ? '.'
                        : ((x >= 7 && x <= 9 && y >= 7 && y <= 12) ? 'h' : '#');
        text += '\n';
    }
    SetGrid(text);
    CWalkOrder order(&World());
    order.Place(kDungeon, At(2, 5), At(8, 12), 1, 0);
    Common::TArray<CNavCell*> stand;
    ASSERT_EQ(order.GetNextCellsToDig(0, stand), 0);
    EXPECT_EQ(order.GetDirectionX(), 0);
    EXPECT_EQ(order.GetDirectionY(), 1);
    EXPECT_EQ(order.GetZoneFlag(), 1);
    EXPECT_EQ(Names(stand), (std::vector<std::string>{"8,6", "8,7"}));
    EXPECT_EQ(Names(order.GetDigPath()),
              (std::vector<std::string>{"7,7", "8,7", "9,7", "7,8", "8,8", "9,8"}));
    EXPECT_EQ(order.m_zoned, (std::vector<int32_t>{0}));
}

TEST_F(DigWalkTest, DigStepRemovesDecorationsAtTheEndsAndBesideTheCells)
{
    SetGrid(StraightBand());
    CWalkOrder order(&World());
    order.Place(kDungeon, At(10, 10), At(10, 20), 0, 1);
    Common::TArray<CNavCell*> stand;
    ASSERT_EQ(order.GetNextCellsToDig(0, stand), 0);
    order.Dig(0);
    // The start cell's own decorations go; beside the dug cells no second open neighbour
    // exists yet (each touches one open cell of row 9 before it opens).
    const int32_t width = Grid().GetWidth();
    EXPECT_EQ(m_orders.m_propsRemoved, (std::vector<int32_t>{10 + 10 * width}));
    EXPECT_EQ(order.m_iBuildTimeUpdates, 1);
    EXPECT_EQ(order.m_zoned.back(), 6); // the opened cells
    // With the zone flag set, the first dug cell's decorations go and the flag clears.
    order.SetZoneFlag(1);
    stand.RemoveAll();
    ASSERT_EQ(order.GetNextCellsToDig(0, stand), 0);
    order.Dig(0);
    EXPECT_EQ(order.GetZoneFlag(), 0);
    EXPECT_EQ(m_orders.m_propsRemoved, (std::vector<int32_t>{10 + 10 * width, 9 + 12 * width}));
}

TEST_F(DigWalkTest, AHallsDigStepRollsTheDigListOnceARoomsNever)
{
    struct SCase
    {
        const char* name;
        int32_t roomType;
        int32_t total;
        bool withList;
        bool draws;
    };
    const SCase cases[] = {
        {"hall", 0, 10, true, true},
        {"room", 4, 10, true, false},
        {"hall, total weight 0", 0, 0, true, false},
        {"hall, empty dig list", 0, 10, false, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetGrid(StraightBand());
        SDropTable& table = World().GetDropTable();
        table.m_iTotalWeight = c.total;
        table.m_aDig.Clear();
        if (c.withList)
        {
            table.m_aDig.Add(CRandomDrop{5, 40, 3});
            table.m_aDig.Add(CRandomDrop{1, 200, 0}); // never chosen
            table.m_aDig.Add(CRandomDrop{3, 7, 3});
        }
        CWalkOrder order(&World());
        order.m_iRoomType = c.roomType;
        order.Place(kDungeon, At(10, 10), At(10, 20), 0, 1);
        Common::CRandom& random = World().GetRandom();
        for (uint32_t step = 0; step < 5; ++step)
        {
            Common::TArray<CNavCell*> stand;
            ASSERT_EQ(order.GetNextCellsToDig(0, stand), 0) << step;
            const uint32_t seed = 11 + 17 * step;
            Common::CRandom reference;
            reference.Seed(seed);
            const uint32_t r = reference.Rand32() % 10;
            random.Seed(seed);
            const CLuaParamsInts drop = order.Dig(0);
            const int drawn = random.GetIndex() == reference.GetIndex() ? 1 : 0;
            if (!c.draws)
            {
                EXPECT_EQ(drop.GetNumParams(), 0) << step;
                EXPECT_EQ(drawn, 0) << step;
                continue;
            }
            EXPECT_EQ(drawn, 1) << "one draw per step " << step;
            const std::vector<int32_t> expected = r < 3   ? std::vector<int32_t>{5, 40}
                                                  : r < 6 ? std::vector<int32_t>{3, 7}
                                                          : std::vector<int32_t>{};
            std::vector<int32_t> got;
            for (int32_t i = 0; i < drop.GetNumParams(); ++i)
                got.push_back(drop.GetParam(i));
            EXPECT_EQ(got, expected) << "draw " << r;
        }
    }
}

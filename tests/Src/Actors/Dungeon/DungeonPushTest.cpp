// Characters of a dungeon pushed apart in its step: the push records of the overlapping pairs
// (48 bytes, 16-byte aligned, padded to four), the formula's pushes, who is never pushed, two
// characters at one point, and the mover's five tries towards walls.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Common/Random.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Actors/Dungeon/AllOverlapPairs.h"
#include "Src/Actors/Dungeon/OverlapPairs.h"
#include "Src/Actors/Dungeon/PushRecordArray.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Session/OpenFloorFixture.h"

using namespace Gnar;

namespace
{
// Fixed-point steps in one world unit. The offset check below scales by it, rounds to a whole step
// and divides back to get the float a record must hold.
constexpr double kUnits = 671088.625;

// Shares one record array between the builds of a test. A builder replaces what an earlier build
// left there, so a test can build twice in a row and count each result on its own.
class DungeonPushTest : public SessionTest::COpenFloorTest
{
protected:
    // A unit of the central zone at a world position, set up there.
    CActorCharacter* At(float x, float y) { return ImpAt(Common::FixedVector3::FromVector3({x, y, 0.0f})); }
    Common::TArray<CActorCharacter*> List(std::initializer_list<CActorCharacter*> units)
    {
        // The order of the list matters: a record names its two characters by their index here, so
        // {a, b} gives first 0 and second 1.
        Common::TArray<CActorCharacter*> list;
        for (CActorCharacter* unit : units)
            list.Add(unit);
        return list;
    }
    // The cell centre of (x, y) in world units.
    Common::Vector3 Centre(int32_t x, int32_t y) const { return m_pGrid->CellToPosition(x, y).ToVector3(); }

    CPushRecordArray m_records;
};

// The push on B of a pair A -> B as the formula gives it, in double precision.
void FormulaPush(double dx, double dy, double& px, double& py)
{
    // Two characters on one point have no direction between them. The fallback is the first axis,
    // (1, 0), which avoids a division by zero.
    const double length = std::sqrt(dx * dx + dy * dy);
    const double nx = length > 0.0 ? dx / length : 1.0;
    const double ny = length > 0.0 ? dy / length : 0.0;
    // Adds 10 units at a right angle to the line. As the two parts are perpendicular, d is the
    // root of length squared plus 100, so it is at least 10 and the divisions by d are sound even
    // for a length of 0.
    const double ox = dx + 10.0 * ny;
    const double oy = dy - 10.0 * nx;
    const double d = std::sqrt(ox * ox + oy * oy);
    // The overlap runs out once d reaches 100, which is a length of about 99.5. For 30 units along
    // x the offset is (30, -10), d is 31.62, the overlap 68.38 and the push (194.61, -64.87).
    const double overlap = 100.0 - std::min(d, 100.0);
    px = ox / d * 3.0 * overlap;
    py = oy / d * 3.0 * overlap;
}

TEST(PushRecordArrayTest, RecordsAre48BytesOnSixteenAndTheBlockOnlyGrows)
{
    EXPECT_EQ(sizeof(SPushRecord), 48u);
    EXPECT_EQ(alignof(SPushRecord), 16u);
    // A raw block belongs to the caller and goes back through the matching free function; no array
    // owns this one.
    SPushRecord* block = CPushRecordArray::AllocPushRecords(5);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
    CPushRecordArray::FreePushRecords(block);

    CPushRecordArray records;
    // The second group of four floats is the offset, whose 7 is read back after the growth. Two
    // groups of 16 bytes, two radii and two indices make the 48 bytes.
    SPushRecord record{{}, {7.0f, 0.0f, 0.0f, 0.0f}, 50.0f, 50.0f, 0, 1};
    records.Add(record);
    EXPECT_EQ(records.Capacity(), CPushRecordArray::kFirstCapacity);
    // Nine records in all, one more than 8 places hold, so growth by doubling has to end at 16.
    for (int i = 0; i < 8; ++i)
        records.Add(record);
    EXPECT_EQ(records.Capacity(), 16) << "then the capacity doubles";
    // A reservation takes the exact number asked for and is not rounded up to the next doubling,
    // which would be 64.
    records.ReservePushRecords(40);
    EXPECT_EQ(records.Capacity(), 40);
    EXPECT_EQ(records.Count(), 9) << "the records are kept";
    EXPECT_EQ(records[8].m_afOffset[0], 7.0f);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(records.Data()) % 16, 0u);
    records.ReservePushRecords(10);
    EXPECT_EQ(records.Capacity(), 40) << "never shrinks";
    // Clearing drops the records but keeps the block, so an array used again in each step need not
    // allocate anew.
    records.Clear();
    EXPECT_EQ(records.Capacity(), 40);
}

TEST_F(DungeonPushTest, TwoUnitsThirtyUnitsApartArePushedByTheFormula)
{
    const Common::Vector3 at = Centre(10, 10);
    CActorCharacter* a = At(at.x, at.y);
    CActorCharacter* b = At(at.x + 30.0f, at.y);
    const Common::TArray<CActorCharacter*> units = List({a, b});
    // The order is fixed: build the records, resolve them into pushes, apply those to the
    // characters, and only then let the mover spend them. Each stage reads what the one before it
    // wrote.
    BuildOverlapPairs(units, m_records);
    ASSERT_EQ(m_records.Count(), 4) << "one record, padded to four";
    EXPECT_EQ(m_records.FillerCount(), 3);
    EXPECT_EQ(m_records[0].m_iFirst, 0);
    EXPECT_EQ(m_records[0].m_iSecond, 1);
    EXPECT_EQ(m_records[0].m_fRadiusA, 50.0f);
    EXPECT_EQ(m_records[0].m_fRadiusB, 50.0f);
    // The offset turns 10 units off the line between them, on the fixed-point grid.
    EXPECT_FLOAT_EQ(m_records[0].m_afOffset[0], 30.0f);
    EXPECT_FLOAT_EQ(m_records[0].m_afOffset[1], -10.0f);
    // Adding 0.5 and truncating rounds a negative value towards zero: -6710886.25 steps become
    // -6710885, or about -9.999998. The check above allows for that difference, this one wants the
    // exact float.
    EXPECT_EQ(m_records[0].m_afOffset[1], static_cast<float>(std::trunc(-10.0 * kUnits + 0.5) / kUnits));
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(m_records[i].m_iFirst, -1) << "filler " << i;
    ResolveOverlapPairs(m_records);
    ApplyOverlapPairs(units, m_records);
    double px = 0.0;
    double py = 0.0;
    FormulaPush(30.0, 0.0, px, py);
    EXPECT_NEAR(b->GetPush().x, px, 1e-3);
    EXPECT_NEAR(b->GetPush().y, py, 1e-3);
    EXPECT_NEAR(px, 194.61, 0.01);
    EXPECT_NEAR(py, -64.87, 0.01);
    // Compared exactly, without a tolerance: A takes the same float as B with its sign turned, so
    // a pair's pushes cancel out.
    EXPECT_EQ(a->GetPush().x, -b->GetPush().x);
    EXPECT_EQ(a->GetPush().y, -b->GetPush().y);
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(m_records[i].m_afPush[0], 0.0f) << "a filler pushes nothing";

    // The mover moves them by their push over 50 ms and zeroes it.
    const Common::FixedVector3 before = b->GetPosition();
    const Common::Vector3 push = b->GetPush();
    // The time is in milliseconds, so 50 scales the push by 0.05: a push of 194.61 along x moves B
    // by about 9.73 units.
    CActorDungeon::ApplyCharacterPushes(50.0f, units);
    EXPECT_EQ(b->GetPosition(), Common::AddOffsetToPosition(before, push * 0.05f));
    EXPECT_EQ(b->GetPush(), Common::Vector3{});
}

TEST_F(DungeonPushTest, ImmuneAndDeadUnitsArePushedByNoOneAndFarOnesByNothing)
{
    const Common::Vector3 at = Centre(10, 10);
    CActorCharacter* immune = At(at.x, at.y);
    CActorCharacter* dead = At(at.x + 10.0f, at.y);
    CActorCharacter* alive = At(at.x + 20.0f, at.y);
    CActorCharacter* far = At(at.x + 500.0f, at.y);
    CActorCharacter* near = At(at.x + 80.0f, at.y);
    immune->SetStateFlags(ECharacterStatus::SPHImmune);
    dead->SetStateFlags(0x10);
    // The list indices are immune 0, dead 1, alive 2, far 3 and near 4. The records checked below
    // name the characters by these numbers.
    const Common::TArray<CActorCharacter*> units = List({immune, dead, alive, far, near});
    BuildOverlapPairs(units, m_records);
    ASSERT_EQ(m_records.Count() - m_records.FillerCount(), 1) << "alive and near only: far would push by 0";
    EXPECT_EQ(m_records[0].m_iFirst, 2);
    EXPECT_EQ(m_records[0].m_iSecond, 4);
    ResolveOverlapPairs(m_records);
    ApplyOverlapPairs(units, m_records);
    for (const CActorCharacter* unit : {immune, dead, far})
        EXPECT_EQ(unit->GetPush(), Common::Vector3{}) << unit->GetId();
    // The first of a pair gets the negative push. Near stands 60 units further along x, so alive
    // goes back and near goes forward by the same amount.
    EXPECT_LT(alive->GetPush().x, 0.0f);
    EXPECT_EQ(near->GetPush().x, -alive->GetPush().x);

    // Every pair of the list would give the far one a push of 0 all the same.
    DungeonTest::BuildAllOverlapPairs(units, m_records);
    // Immune and dead are left out by this builder too. Three characters remain, which make three
    // pairs: alive with far, alive with near, and far with near.
    EXPECT_EQ(m_records.Count() - m_records.FillerCount(), 3);
    ResolveOverlapPairs(m_records);
    for (int32_t i = 0; i < m_records.Count(); ++i)
        if (m_records[i].m_iSecond == 3 || m_records[i].m_iFirst == 3)
            EXPECT_EQ(m_records[i].m_afPush[0], 0.0f) << i;
}

// Units strewn over both sides of the buckets' edges, some on one point, some just within and
// just beyond the reach, one at negative coordinates: the near pairs push every unit by the same
// bits as every pair of the list did, and keep its records' order.
TEST_F(DungeonPushTest, NearPairsPushEveryUnitByTheBitsOfEveryPair)
{
    const Common::Vector3 at = Centre(8, 8);
    std::vector<Common::Vector3> places = {{at.x, at.y, 0},         {at.x, at.y, 0},
                                           {at.x + 99.9f, at.y, 0}, {at.x + 100.5f, at.y, 0},
                                           {at.x, at.y + 95.0f, 0}, {-30.0f, -40.0f, 0},
                                           {-60.0f, -10.0f, 0},     {at.x + 199.0f, at.y + 201.0f, 0}};
    Common::CRandom random;
    // A fixed seed gives the same places in each run, so a difference in bits can be reproduced.
    random.Seed(11);
    // Tenths of a unit from -200 to 600 around the cell.
    auto strewn = [&random] { return static_cast<float>(random.Rand32Range(8000, 0)) * 0.1f - 200.0f; };
    for (int i = 0; i < 120; ++i)
    {
        const float x = strewn();
        places.push_back({at.x + x, at.y + strewn(), 0});
    }
    Common::TArray<CActorCharacter*> units;
    for (const Common::Vector3& place : places)
        units.Add(At(place.x, place.y));
    units[3]->SetStateFlags(ECharacterStatus::SPHImmune);

    // Runs one builder through the whole chain and returns the push of each unit in list order.
    // The records that really push are handed out through the second argument.
    auto pushes = [&](OverlapPairBuilder build, std::vector<SPushRecord>& pushing)
    {
        // Both builders work on the same units, so what the first run left in them must be zeroed
        // before the second.
        for (CActorCharacter* unit : units)
            unit->GetPush() = {};
        build(units, m_records);
        ResolveOverlapPairs(m_records);
        ApplyOverlapPairs(units, m_records);
        pushing.clear();
        // Fillers sit at the end and are cut off by the count. Records with a zero push are
        // skipped as well, since the builder of every pair makes them for far units and the other
        // does not.
        for (int32_t i = 0; i < m_records.Count() - m_records.FillerCount(); ++i)
            if (m_records[i].m_afPush[0] != 0.0f || m_records[i].m_afPush[1] != 0.0f)
                pushing.push_back(m_records[i]);
        std::vector<Common::Vector3> result;
        for (const CActorCharacter* unit : units)
            result.push_back(unit->GetPush());
        return result;
    };
    std::vector<SPushRecord> allPushing;
    std::vector<SPushRecord> nearPushing;
    const std::vector<Common::Vector3> all = pushes(&DungeonTest::BuildAllOverlapPairs, allPushing);
    const std::vector<Common::Vector3> near = pushes(&BuildOverlapPairs, nearPushing);
    // Guards against an empty comparison: with few pushing pairs the checks below would prove
    // little.
    ASSERT_GT(allPushing.size(), 50u);
    // The array still holds the second run, the near pairs. The 128 units form 8128 pairs, and the
    // bound of 4064 is half of them.
    EXPECT_LT(m_records.Count(), 128 * 127 / 4) << "far pairs make no record";
    ASSERT_EQ(nearPushing.size(), allPushing.size());
    for (size_t i = 0; i < allPushing.size(); ++i)
    {
        // The order of the records counts as well as their content: float sums depend on the order
        // of adding, so another order could change a unit's last bits.
        EXPECT_EQ(nearPushing[i].m_iFirst, allPushing[i].m_iFirst) << i;
        EXPECT_EQ(nearPushing[i].m_iSecond, allPushing[i].m_iSecond) << i;
        // Compares the bytes of x and y, which is stricter than ==: it would also tell 0 from -0.
        EXPECT_EQ(std::memcmp(nearPushing[i].m_afPush, allPushing[i].m_afPush, sizeof(float) * 2), 0) << i;
    }
    for (size_t i = 0; i < all.size(); ++i)
    {
        EXPECT_EQ(near[i].x, all[i].x) << i;
        EXPECT_EQ(near[i].y, all[i].y) << i;
    }
    EXPECT_NE(near[2], Common::Vector3{}) << "99.9 units off: within the reach";
}

TEST_F(DungeonPushTest, UnitsAtOnePointPartAlongTheFirstAxisAndNeverByNaN)
{
    const Common::Vector3 at = Centre(10, 10);
    CActorCharacter* a = At(at.x, at.y);
    CActorCharacter* b = At(at.x, at.y);
    ASSERT_EQ(a->GetPosition(), b->GetPosition());
    const Common::TArray<CActorCharacter*> units = List({a, b});
    BuildOverlapPairs(units, m_records);
    ResolveOverlapPairs(m_records);
    ApplyOverlapPairs(units, m_records);
    double px = 0.0;
    double py = 0.0;
    FormulaPush(0.0, 0.0, px, py);
    EXPECT_FALSE(std::isnan(b->GetPush().x) || std::isnan(b->GetPush().y));
    EXPECT_NEAR(b->GetPush().x, px, 1e-3);
    EXPECT_NEAR(b->GetPush().y, py, 1e-3);
    // With a length of 0 the offset is (0, -10), d is 10 and the overlap 90, so the push is -1 * 3
    // * 90 = -270 along y.
    EXPECT_NEAR(py, -270.0, 1e-3);
    CActorDungeon::ApplyCharacterPushes(50.0f, units);
    EXPECT_NE(a->GetPosition(), b->GetPosition());
    // Each one moves 270 * 0.05 = 13.5 units, A up and B down, so they end about 27 units apart.
    EXPECT_GT(a->GetPosition().y, b->GetPosition().y);
}

TEST_F(DungeonPushTest, APushIntoWallsFiveTimesOverLeavesTheUnitWhereItStands)
{
    // One open cell among walls.
    for (int32_t y = 0; y < m_pGrid->GetHeight(); ++y)
        for (int32_t x = 0; x < m_pGrid->GetWidth(); ++x)
            m_pGrid->GetCellAt(x, y)->m_uFlags = 0;
    m_pGrid->GetCellAt(10, 10)->m_uFlags = Navigable;
    const Common::Vector3 at = Centre(10, 10);
    CActorCharacter* unit = At(at.x, at.y);
    const Common::FixedVector3 before = unit->GetPosition();
    // 2000, 1000, 500, 250 and 125 units: every try lands on a wall or off the grid.
    unit->GetPush() = {40000.0f, 0.0f, 0.0f};
    unit->GetStepVelocity() = {0.0f, 0.0f, 0.0f};
    CActorDungeon::ApplyCharacterPushes(50.0f, List({unit}));
    EXPECT_EQ(unit->GetPosition(), before);
    // The push is used up even though no try succeeded; otherwise it would be added to that of the
    // next step.
    EXPECT_EQ(unit->GetPush(), Common::Vector3{});
    EXPECT_EQ(unit->GetStepVelocity(), Common::Vector3{});

    // Step velocity and push together: 80 units would reach the wall, the second try's 40 not.
    unit->GetStepVelocity() = {0.0f, 600.0f, 0.0f};
    unit->GetPush() = {0.0f, 1000.0f, 0.0f};
    CActorDungeon::ApplyCharacterPushes(50.0f, List({unit}));
    // The sum of 1600 is halved once to 800, and 800 * 0.05 gives the 40 units that still lie in
    // the open cell.
    EXPECT_EQ(unit->GetPosition(),
              Common::AddOffsetToPosition(before, Common::Vector3{0.0f, 800.0f, 0.0f} * 0.05f));
    EXPECT_EQ(unit->GetCurrentCell(), m_pGrid->GetCellAt(10, 10));
    EXPECT_EQ(unit->GetStepVelocity(), Common::Vector3{});
}

TEST_F(DungeonPushTest, AUnitOffTheWalkableCellsIsMovedByItsWholePushUnchecked)
{
    // Both the cell the unit stands on and the one it will reach are walls. The start cell
    // decides: from a cell that is not navigable the mover makes no wall check and does not halve
    // the way.
    m_pGrid->GetCellAt(10, 10)->m_uFlags = 0;
    m_pGrid->GetCellAt(11, 10)->m_uFlags = 0;
    const Common::Vector3 at = Centre(10, 10);
    CActorCharacter* unit = At(at.x, at.y);
    const Common::FixedVector3 before = unit->GetPosition();
    unit->GetPush() = {1000.0f, 0.0f, 0.0f};
    unit->GetStepVelocity() = {400.0f, 0.0f, 0.0f};
    CActorDungeon::ApplyCharacterPushes(50.0f, List({unit}));
    EXPECT_EQ(unit->GetPosition(),
              Common::AddOffsetToPosition(before, Common::Vector3{1400.0f, 0.0f, 0.0f} * 0.05f));
    EXPECT_EQ(unit->GetCurrentCell(), m_pGrid->GetCellAt(11, 10)) << "70 units on: the wall cell next to it";
    EXPECT_EQ(unit->GetPush(), Common::Vector3{});
}

TEST_F(DungeonPushTest, TheDungeonStepSeparatesTheUnitsOfItsListsInOrder)
{
    const Common::Vector3 at = Centre(10, 10);
    CActorCharacter* a = At(at.x, at.y);
    CActorCharacter* b = At(at.x + 30.0f, at.y);
    CActorCharacter* c = At(at.x, at.y + 20.0f);
    const float before = b->GetPosition().ToVector3().x;
    // One call runs the whole chain on the dungeon's own lists, from building the records to
    // moving the units, so the pushes are already back at zero when it returns.
    World().GetDungeon(0)->Step(50.0f);
    EXPECT_GT(b->GetPosition().ToVector3().x, before);
    for (const CActorCharacter* unit : {a, b, c})
        EXPECT_EQ(unit->GetPush(), Common::Vector3{});
    // Three pushable units: three pairs and one filler, in the world's scratch array.
    EXPECT_EQ(World().GetPushRecords().Count(), 4);
    // The distances are 30, 20 and about 36 units, so each of the three pairs overlaps and makes a
    // record.
    EXPECT_EQ(World().GetPushRecords().FillerCount(), 1);
}
} // namespace

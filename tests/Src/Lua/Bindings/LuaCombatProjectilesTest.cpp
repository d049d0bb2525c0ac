// The projectile and line script functions on the room-build fixture's world: the three
// launchers with their differing optional arguments, a prop that is not there, refused speeds,
// and the units found along a line in front of a unit or between two cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Actors/Dungeon/DungeonProps.h"
#include "Src/Actors/Trap/ActorTrap.h"
#include "Src/Database/Sheets/DataSheet_FX.h"
#include "Src/Database/Sheets/DataSheet_Prop.h"
#include "Src/Gfx/Fx.h"
#include "Src/Gfx/FxManager.h"
#include "Src/Gfx/World.h"
#include "Src/Lua/Bindings/LuaWorldFixture.h"
#include "Src/Projectile/Projectile.h"

using namespace Gnar;

namespace
{
// Sends Lua calls to the world and checks which projectiles, effects and messages they leave
// behind. SetUp stands a shooter and a target on exact cell centres. Head launches a flight effect
// and joins its id with theirs into the leading arguments of a call, and Last then reads the
// newest projectile. The line tests use the same shooter and add further units through Placed. The
// base SetUp has to run first, because placing units needs its world and grid, and m_asserts tells
// a reported refusal from a silent one.
class LuaCombatProjectilesTest : public LuaTest::CLuaWorldTest
{
protected:
    void SetUp() override
    {
        CLuaWorldTest::SetUp();
        Fx()->SetNextFxId(1);
        // These two cells matter to the line tests as well: both units stand a column or more away
        // from the lines searched there, so neither turns up in the expected results.
        m_uShooter = Placed(2, 5);
        m_uTarget = Placed(4, 8);
    }
    Gfx::CFxManager* Fx() { return m_host.GetGraphicsWorld()->GetFxManager(); }
    // Takes the end of the list as the newest shot and answers null for an empty list, so callers
    // assert the count before they dereference it.
    const CProjectile* Last()
    {
        const auto& list = World().GetProjectiles();
        return list.Count() ? list[list.Count() - 1] : nullptr;
    }
    // "<fx>, <shooter>, <target>" for a fresh flight fx on the cell of the shooter.
    std::string Head()
    {
        // Launches a real effect on each call. A case table that uses Head in several rows has
        // therefore launched one effect per row before the first row runs.
        const std::string fx = Call("dkLaunchFx('Glow', 1, %d, 0, false)", Index(2, 5));
        return fx + ", " + std::to_string(m_uShooter) + ", " + std::to_string(m_uTarget);
    }

    // An imp standing exactly on the centre of the cell (spawns stand a little off it).
    uint16_t Placed(int32_t x, int32_t y)
    {
        const uint16_t id = Worker(x, y);
        // The distances in the line tests, such as 100 ahead, are true only when measured from
        // exact centres.
        World().GetCharacterById(id)->SetPosition(Grid().CellToPosition(x, y), true);
        return id;
    }

    uint16_t m_uShooter = 0;
    uint16_t m_uTarget = 0;
};

// The optional arguments swap places between the two functions: a unit's shot takes critical and
// then the aim height, a trap's shot the aim height and then critical.
TEST_F(LuaCombatProjectilesTest, AUnitsAndATrapsShotReadCriticalAndAimTheOtherWayRound)
{
    CActorTrap* trap = World().CreateTrap(kDungeon, kDungeon, "spikes", Index(3, 3), 0);
    ASSERT_NE(trap, nullptr);
    // Runs once, so the trap rows share one effect id, with the trap's id where a unit's shot
    // names its shooter.
    const std::string trapHead = [&]
    {
        const std::string fx = Call("dkLaunchFx('Glow', 1, %d, 0, false)", Index(3, 3));
        return fx + ", " + std::to_string(trap->GetId()) + ", " + std::to_string(m_uTarget);
    }();
    struct SCase
    {
        std::string call;
        bool critical;
        float aim;
        bool notify;
    };
    // Left out, critical is false and the aim is 100. Notify is no argument: it is true for the
    // trap's shots and false for the unit's. In Lua -1/0 is minus infinity and 0/0 is not a
    // number, so those rows expect -1.0e6 and 0, while 1e30 stops at 1.0e6.
    const SCase kCases[] = {
        {"dkAddProjectile(" + Head() + ", 300, 12, 'Dig')", false, 100.0f, false},
        {"dkAddProjectile(" + Head() + ", 300, 12, 'Dig', true, 40)", true, 40.0f, false},
        {"dkAddProjectile(" + Head() + ", 300, 12, 'Dig', false)", false, 100.0f, false},
        {"dkAddTrapProjectile(" + trapHead + ", 300, 12, 'Dig')", false, 100.0f, true},
        {"dkAddTrapProjectile(" + trapHead + ", 300, 12, 'Dig', 40, true)", true, 40.0f, true},
        // Heights no dungeon has stop far above and below it; not a number aims at the floor.
        {"dkAddProjectile(" + Head() + ", 300, 12, 'Dig', false, -1/0)", false, -1.0e6f, false},
        {"dkAddProjectile(" + Head() + ", 300, 12, 'Dig', false, 1e30)", false, 1.0e6f, false},
        {"dkAddTrapProjectile(" + trapHead + ", 300, 12, 'Dig', 0/0, false)", false, 0.0f, true},
    };
    for (const SCase& c : kCases)
    {
        SCOPED_TRACE(c.call);
        const int32_t before = World().GetProjectiles().Count();
        // Reads the effect id back out of the call text: stoi starts behind the bracket and stops
        // at the first comma, so "dkAddProjectile(7, 3, 4" would give 7.
        const int32_t fx = std::stoi(c.call.substr(c.call.find('(') + 1));
        Run(c.call);
        // Has to stop the test on failure, otherwise Last would be null or the shot of an earlier
        // row.
        ASSERT_EQ(World().GetProjectiles().Count(), before + 1);
        const CProjectile* shot = Last();
        EXPECT_EQ(shot->GetFxId(), fx);
        EXPECT_EQ(shot->GetSpeed(), 300);
        EXPECT_EQ(shot->GetDamage(), 12);
        EXPECT_EQ(shot->IsCritical(), c.critical);
        EXPECT_EQ(shot->GetTargetHeight(), c.aim);
        EXPECT_EQ(shot->IsNotify(), c.notify);
        EXPECT_EQ(shot->GetTargetCharacter(), m_uTarget);
        ASSERT_NE(shot->GetImpactFx(), nullptr);
        EXPECT_STREQ(shot->GetImpactFx()->File.Get(), "fx/dig.fx");
    }
    // The infinite and not-a-number heights are replaced without any message.
    EXPECT_TRUE(m_asserts.Messages().empty());
}

TEST_F(LuaCombatProjectilesTest, AShotAtAPropAimsAtItsHeightAndAPropNotThereStopsTheFlightFx)
{
    const std::string prop = Call("dkCreateProp('Crate', 1, %d, 0)", Index(3, 6));
    // "0" means no prop was made, and going on would look up a prop that does not exist.
    ASSERT_NE(prop, "0");
    const CDungeonProps* crate = World().GetDungeon(kDungeon)->GetProp(uint16_t(std::stoi(prop)));
    const std::string fx = Call("dkLaunchFx('Glow', 1, %d, 0, false)", Index(2, 5));
    Run("dkAddPropProjectile(" + fx + ", " + std::to_string(m_uShooter) + ", " + prop +
        ", 200, 0, 'Nothing', 1, true)");
    ASSERT_EQ(World().GetProjectiles().Count(), 1);
    EXPECT_EQ(Last()->GetTargetProp(), crate->GetId());
    // The expected height comes from the crate's own sheet, not from a number in the call.
    EXPECT_EQ(Last()->GetTargetHeight(), float(crate->GetSheet()->Integer2));
    EXPECT_TRUE(Last()->IsCritical());
    EXPECT_EQ(Last()->GetDamage(), 0);
    EXPECT_EQ(Last()->GetImpactFx(), nullptr) << "an unknown impact leaves it without one";

    // A second effect is launched for the failing call, so its state cannot be confused with that
    // of the effect already flying with the first shot.
    const std::string lost = Call("dkLaunchFx('Glow', 1, %d, 0, false)", Index(2, 5));
    Run("dkAddPropProjectile(" + lost + ", " + std::to_string(m_uShooter) + ", 4242, 200, 5, 'Dig')");
    EXPECT_EQ(World().GetProjectiles().Count(), 1);
    // The effect must still be found by its id: the refused shot lets it fade out over 0.5 instead
    // of removing it at once.
    EXPECT_EQ(Fx()->GetFx(std::stoi(lost))->m_iState, Gfx::CFx::STATE_FADING);
    EXPECT_EQ(Fx()->GetFx(std::stoi(lost))->m_fFadeOut, 0.5f);
    Run("dkAddPropProjectile(" + fx + ", 4242, " + prop + ", 200, 5, 'Dig')");
    EXPECT_EQ(World().GetProjectiles().Count(), 1) << "no shooter";
    EXPECT_TRUE(m_asserts.Messages().empty());
}

TEST_F(LuaCombatProjectilesTest, FewArgumentsAndSpeedsNotAboveZeroLaunchNothing)
{
    struct SCase
    {
        std::string call;
        std::string message;
        bool launched;
    };
    // Six arguments are the least for a shot, and the first row stops at five. Nine are too many
    // and are reported, yet still launch. The last row shows that a numeric string passes as the
    // speed and a table as critical without a message.
    const SCase kCases[] = {
        {"dkAddProjectile(" + Head() + ", 300, 12)", "dkAddProjectile: Bad Arguments", false},
        {"dkAddProjectile(" + Head() + ", 0, 12, 'Dig')", "dkAddProjectile: the speed must be above 0",
         false},
        {"dkAddTrapProjectile(" + Head() + ", -5, 12, 'Dig')",
         "dkAddTrapProjectile: the speed must be above 0", false},
        {"dkAddPropProjectile(1, 2, 3, 4, 5)", "dkAddPropProjectile: Bad Arguments", false},
        // Past the message the shot goes all the same.
        {"dkAddProjectile(" + Head() + ", 300, 12, 'Dig', 1, 2, 3)", "dkAddProjectile: Bad Arguments", true},
        {"dkAddProjectile(" + Head() + ", '300', 12, 'Dig', {})", "", true},
    };
    for (const SCase& c : kCases)
    {
        SCOPED_TRACE(c.call);
        m_asserts.Clear();
        const int32_t before = World().GetProjectiles().Count();
        Run(c.call);
        // An empty message in the row stands for no message at all, so it is compared with an
        // empty list and not with a list holding one empty string.
        EXPECT_EQ(m_asserts.Messages(),
                  c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
        EXPECT_EQ(World().GetProjectiles().Count(), before + (c.launched ? 1 : 0));
    }
    m_asserts.Clear();
    Run("dkAddTrapProjectile(1, 4242, " + std::to_string(m_uTarget) + ", 300, 12, 'Dig')");
    // The 2 are the launching rows of the table; the call naming trap 4242 adds none and stays
    // silent.
    EXPECT_EQ(World().GetProjectiles().Count(), 2) << "no trap";
    EXPECT_TRUE(m_asserts.Messages().empty());
}

TEST_F(LuaCombatProjectilesTest, ALineInFrontOfAUnitStartsFiftyUnitsAheadAndFiltersBySide)
{
    CActorCharacter* shooter = World().GetCharacterById(m_uShooter);
    // The shooter at the centre of (2, 5) faces (2, 6): the line runs down the column.
    const Common::Vector3 ahead =
        Grid().CellToPosition(2, 6).ToVector3() - Grid().CellToPosition(2, 5).ToVector3();
    // Facing is taken from the difference of two cell centres, so the test does not have to assume
    // which world axis the rows follow.
    shooter->SetFacing(ahead.x, ahead.y);
    const uint16_t near = Placed(2, 6);   // 100 ahead
    const uint16_t far = Placed(2, 8);    // 300 ahead
    const uint16_t beside = Placed(3, 6); // 100 ahead and 100 to the side
    const std::string unit = std::to_string(m_uShooter);
    struct SCase
    {
        std::string call;
        std::vector<uint16_t> found;
    };
    // From 50 ahead, a length of 100 ends at 150 and takes the unit at 100, 300 ends at 350 and
    // takes both, and 20 ends at 70, short of the nearest. Width 60 leaves out the unit 100 to the
    // side, 260 takes it in. An explicit nil filters like false, whereas a missing fourth argument
    // finds nobody, like true.
    const SCase kCases[] = {
        {"dkGetCharactersInTrajectory(" + unit + ", 60, 100, false)", {near}},
        {"dkGetCharactersInTrajectory(" + unit + ", 60, 300, nil)", {near, far}},
        {"dkGetCharactersInTrajectory(" + unit + ", 260, 100, false)", {near, beside}},
        {"dkGetCharactersInTrajectory(" + unit + ", 60, 300)", {}},
        {"dkGetCharactersInTrajectory(" + unit + ", 60, 300, true)", {}},
        {"dkGetCharactersInTrajectory(" + unit + ", 60, 0, false)", {}},
        {"dkGetCharactersInTrajectory(" + unit + ", 60, 20, false)", {}},
    };
    for (const SCase& c : kCases)
    {
        SCOPED_TRACE(c.call);
        // Wrapping the call in a table keeps its first result at found[1], so an empty list can be
        // told from no result.
        Run("found = {" + c.call + "}");
        ASSERT_EQ(Lua("type(found[1])"), "table") << "a table, empty when nobody is near";
        std::vector<uint16_t> ids;
        for (int i = 1; i <= std::stoi(Lua("#found[1]")); ++i)
            ids.push_back(uint16_t(std::stoi(Lua("found[1][" + std::to_string(i) + "]"))));
        // The order in which units are found is not checked, so both lists are sorted before
        // comparing.
        std::sort(ids.begin(), ids.end());
        std::vector<uint16_t> expected = c.found;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(ids, expected);
    }
    // select('#') counts the values returned: an unknown unit gives none at all, not an empty
    // table.
    EXPECT_EQ(Lua("select('#', dkGetCharactersInTrajectory(4242, 60, 100))"), "0");
    EXPECT_TRUE(m_asserts.Messages().empty());
}

TEST_F(LuaCombatProjectilesTest, ALineBetweenTwoCellsKeepsADungeonAndDropsATeam)
{
    const uint16_t ours = Placed(3, 6);
    // The call is left open so that each row can close it with its own two filters. The line runs
    // down column 3 through (3, 6), while the shooter and target stand one column to either side,
    // outside the width of 80.
    const std::string line = "dkGetCharactersInCellRange(1, " + std::to_string(Index(3, 4)) + ", " +
                             std::to_string(Index(3, 9)) + ", 80, ";
    struct SCase
    {
        std::string filters;
        std::string count;
    };
    // The first filter keeps only the named dungeon and the second drops the named team; -1 and
    // 255 both switch a filter off. So "2, -1" loses the unit by dungeon, "-1, 1" loses it by
    // team, and "-1, 2" keeps it.
    const SCase kCases[] = {
        {"-1, -1)", "1"}, {"255, 255)", "1"}, {"1, -1)", "1"},
        {"2, -1)", "0"},  {"-1, 1)", "0"},    {"-1, 2)", "1"},
    };
    for (const SCase& c : kCases)
    {
        SCOPED_TRACE(c.filters);
        EXPECT_EQ(Lua("#" + line + c.filters), c.count);
    }
    EXPECT_EQ(Lua(line + "-1, -1)[1]"), std::to_string(ours));
    EXPECT_TRUE(m_asserts.Messages().empty());
    // A bad cell and a bad first argument both still answer an empty table, but with different
    // messages, which is why the list is cleared between them.
    EXPECT_EQ(Lua("#dkGetCharactersInCellRange(1, 0, 100000, 80, -1, -1)"), "0");
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"index out of range"});
    m_asserts.Clear();
    EXPECT_EQ(Lua("#dkGetCharactersInCellRange(40, 0, 1, 80, -1, -1)"), "0");
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"TArray Index out of range"});
}
} // namespace

// The script functions that make units and read their owner, on a world whose units run their
// scripts on the script host of the functions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Common/Random.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Dungeon/ActorCrafter.h"
#include "Src/Database/GetSheet.h"
#include "Src/Database/RecipeLookup.h"
#include "Src/Database/Sheets/DataSheet_Character.h"
#include "Src/Database/Sheets/DataSheet_RecipeCharacter.h"
#include "Src/Lua/Bindings/LuaWorldFixture.h"
#include "Src/Lua/LuaCoroutine.h"

using namespace Gnar;

namespace
{
// Runs short Lua snippets against a live world and checks two sides of each: the text the script
// gets back and the C++ unit that the call touched. A spawn answers with an id as text, which Unit
// turns into the character so that its sheet, level, dungeons, flags or action can be read
// directly. Assert messages and log text pile up in m_asserts and m_log over a test, so loops that
// compare them exactly clear them before the call. SetUp finishes the base world before it adds
// the unit scripts and then the skill effects.
class LuaCharacterSpawnTest : public LuaTest::CLuaWorldTest
{
protected:
    void SetUp() override
    {
        CLuaWorldTest::SetUp();
        RunUnitScripts();
        // The warriors' skills start their effects.
        LoadDataScript("Skills/SkillEffects");
    }
    // The unit of an id a script was given, as a number.
    CActorCharacter* Unit(const std::string& id) { return World().GetCharacterById(uint16_t(std::stoi(id))); }
    // Taken before and after a refused spawn; an equal count shows that the refusal left no
    // half-made unit in the session.
    int32_t Units() const { return m_pSession->GetCharacters().Count(); }
    // Both dungeon arguments are 1 and no level is passed, so the unit belongs to and stands in
    // dungeon 1 at level 0. The result is the id as text, or "-1" on refusal, so callers check the
    // unit before they use it.
    std::string SpawnAt(const char* sheet, int32_t x, int32_t y)
    {
        return Lua(std::string("dkSpawn('") + sheet + "', 1, 1, " + std::to_string(Index(x, y)) + ")");
    }
    // The sample recipe of the unit goes into the crafter's character list of that number.
    void AllowRecipe(const char* unit, int32_t list)
    {
        // The lookup wants the full sheet name, so "Imp" becomes "Imp.recipecharacter", while
        // AllowCraft below takes the bare unit name.
        auto* recipe = GetSheet<CDataSheet_RecipeCharacter>(&m_manager,
                                                            (std::string(unit) + ".recipecharacter").c_str());
        ASSERT_NE(recipe, nullptr);
        // The list number is written into the loaded sheet before AllowCraft, and the last
        // assertion confirms that the crafter filed the recipe under that number. An ASSERT here
        // leaves this helper alone: the calling test would go on.
        recipe->CraftList = list;
        Dungeon().GetCrafter()->AllowCraft(RecipeType_Character, unit);
        ASSERT_NE(Dungeon().GetCrafter()->GetRecipes(list, RecipeType_Character), nullptr);
    }
    // Words drawn from the shared generator since its position was at before (fewer than 624).
    int32_t DrawsSince(int32_t before) const
    {
        // The position wraps at 624, and % keeps the sign of its left side in C++, so 624 is added
        // first. From 622 to 3 this gives 3 - 622 + 624 = 5 words; without the addition it would
        // be -619.
        return (m_pSession->GetRandom().GetIndex() - before + 624) % 624;
    }
};

// The three calls differ in suffix, level and weapon function, yet must lead to the same sheet.
// They also share one cell, so a unit already standing there does not block the next spawn.
TEST_F(LuaCharacterSpawnTest, AUnitIsMadeFromItsSheetWithOrWithoutTheSuffix)
{
    const int32_t cell = Index(2, 6);
    struct Case
    {
        std::string call;
        int32_t level;
    };
    // After the sheet come the parent dungeon, the current dungeon and the cell; the level is an
    // optional fifth argument that counts as 0 when left out, as the first case shows.
    const Case cases[] = {
        {"dkSpawn('Imp', 1, 1, " + std::to_string(cell) + ")", 0},
        {"dkSpawn('Imp.character', 1, 1, " + std::to_string(cell) + ", 2)", 2},
        {"dkSpawnNoWeapon('Imp', 1, 1, " + std::to_string(cell) + ", 1)", 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.call);
        const std::string id = Lua(c.call);
        ASSERT_NE(id, "-1");
        CActorCharacter* unit = Unit(id);
        ASSERT_NE(unit, nullptr);
        ASSERT_NE(unit->GetSheet(), nullptr);
        // The sheet keeps its full name whichever form the script used, so comparisons with a
        // sheet name need the suffix.
        EXPECT_STREQ(unit->GetSheet()->GetName(), "Imp.character");
        EXPECT_EQ(unit->GetLevel(), c.level);
        EXPECT_EQ(unit->GetParentDungeon(), 1);
        EXPECT_EQ(unit->GetCurrentDungeon(), 1);
        EXPECT_EQ(unit->GetCurrentCell(), Grid().GetCell(cell));
        EXPECT_EQ(Lua("dkGetParentDungeon(" + id + ")"), "1");
    }
    EXPECT_TRUE(m_asserts.Messages().empty());
    EXPECT_FALSE(m_log.Contains("not available yet"));
}

// Two kinds of refusal are told apart: a malformed call shows a message, while a well-formed call
// for a cell or dungeon that is not there answers -1 silently. An unknown sheet has a message of
// its own.
TEST_F(LuaCharacterSpawnTest, BadArgumentsSpawnNothingAndAnswerMinusOne)
{
    const std::string cell = std::to_string(Index(2, 6));
    struct Case
    {
        std::string call;
        std::vector<std::string> messages;
    };
    // dkSpawn needs at least four arguments and takes at most six, so three and seven are both
    // refused. A table cannot serve as a sheet name and ends the call, unlike the wrong kind of
    // cell in the next test.
    const Case cases[] = {
        {"dkSpawn('Imp', 1, 1)", {"dkSpawn: Bad Arguments"}},
        {"dkSpawn('Imp', 1, 1, " + cell + ", 0, 'AIWorker', 7)", {"dkSpawn: Bad Arguments"}},
        {"dkSpawn({}, 1, 1, " + cell + ")", {"dkSpawn: Bad Arguments"}},
        {"dkSpawnNoWeapon()", {"dkSpawnNoWeapon: Bad Arguments"}},
        // No such sheet, a cell off the grid, a dungeon the world does not have.
        {"dkSpawn('Gargoyle', 1, 1, " + cell + ")", {"Trying to create a character that does not exist!"}},
        {"dkSpawn('Imp', 1, 1, 100000)", {}},
        {"dkSpawn('Imp', 9, 9, " + cell + ")", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.call);
        // The message lists are compared whole, so one left over from the previous case would fail
        // this one.
        m_asserts.Clear();
        const int32_t before = Units();
        EXPECT_EQ(Lua(c.call), "-1");
        EXPECT_EQ(Units(), before);
        EXPECT_EQ(m_asserts.Messages(), c.messages);
    }
}

// An argument of the wrong kind is reported but does not stop the call, in contrast to a wrong
// number of arguments. The spawn goes on with 0 in its place.
TEST_F(LuaCharacterSpawnTest, AWrongKindIsReadAsZeroAndTheUnitStillComes)
{
    // The cell reads 0: the first cell of the grid.
    const std::string id = Lua("dkSpawn('Imp', 1, 1, 'east')");
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"dkSpawn: Bad Arguments"});
    CActorCharacter* unit = Unit(id);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->GetCurrentCell(), Grid().GetCell(0));
    // A sheet named by a number is the text of the number.
    m_asserts.Clear();
    // Cell 0 is valid, as the first half has shown, so the missing sheet is the reason for -1
    // here. The log line proves the name that was looked up: 7 became "7" and then gained the
    // suffix.
    EXPECT_EQ(Lua("dkSpawn(7, 1, 1, 0)"), "-1");
    EXPECT_TRUE(m_log.Contains("7.character"));
}

// The action's first stretch runs inside the spawn call: Greeted already holds the id when dkSpawn
// returns, with no update of the world in between.
TEST_F(LuaCharacterSpawnTest, TheSixthArgumentStartsTheUnitsActionWithItsId)
{
    // LuaWait(-1) keeps the coroutine suspended. If Greet simply returned, its action could be
    // over before the checks on GetAction and GetCurrentSkill.
    Run("function Greet(id) Greeted = id LuaWait(-1) end\nfunction GreetCancel(id) end");
    const std::string id = Lua("dkSpawn('Imp', 1, 1, " + std::to_string(Index(2, 6)) + ", 0, 'Greet')");
    CActorCharacter* unit = Unit(id);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(Lua("Greeted"), id);
    ASSERT_NE(unit->GetAction(), nullptr);
    EXPECT_STREQ(unit->GetCurrentSkill(), "Greet");
    EXPECT_NE(unit->GetAI(), nullptr) << "the unit's AI runs beside its action";
}

TEST_F(LuaCharacterSpawnTest, TheParentDungeonOfNoUnitIsTheCentralZone)
{
    // Parent 2 and current 1 differ on purpose: with equal numbers, a mix-up of the two arguments
    // or of the two getters would go unnoticed.
    const std::string id = Lua("dkSpawn('Imp', 2, 1, " + std::to_string(Index(2, 6)) + ")");
    ASSERT_NE(id, "-1");
    EXPECT_EQ(Lua("dkGetParentDungeon(" + id + ")"), "2");
    EXPECT_EQ(Unit(id)->GetCurrentDungeon(), 1);
    // An id without a unit is an ordinary question and gives 0 without a message; leaving the id
    // out gives the same 0 but is reported. A script cannot tell the two from the result.
    EXPECT_EQ(Lua("dkGetParentDungeon(999)"), "0");
    EXPECT_TRUE(m_asserts.Messages().empty());
    EXPECT_EQ(Lua("dkGetParentDungeon()"), "0");
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"dkGetParentDungeon: Bad arguments"});
}

// A second generator with the same seed repeats the draws the function makes, so the test can
// predict the chosen list, the value and the log line for each seed instead of fixing one lucky
// seed.
TEST_F(LuaCharacterSpawnTest, ARandomUnitIsTheRecipeTheSeededWalkNames)
{
    // Clan 0 draws from lists 1 and 3: the imp weighs 50 - 20, the warrior 50 - 65, which is 0.
    ASSERT_EQ(Dungeon().GetCrafter()->GetClan(), 0);
    AllowRecipe("Imp", 1);
    AllowRecipe("Warrior", 3);
    const std::string cell = std::to_string(Index(2, 6));
    // One spawn and one refusal are enough, so the loop ends as soon as both have been seen. The
    // check after the loop fails if 40 seeds did not bring both.
    bool spawned = false, refused = false;
    for (uint32_t seed = 1; seed <= 40 && !(spawned && refused); ++seed)
    {
        SCOPED_TRACE(seed);
        m_pSession->GetRandom().Seed(seed);
        Common::CRandom mirror;
        mirror.Seed(seed);
        // The order of the draws matters: first the list, then the value within its total.
        // Rand32Range takes the upper bound first, so (1, 0) yields 0 or 1; 0 stands for list 1
        // with the imp, 1 for list 3 with the warrior.
        const bool firstList = mirror.Rand32Range(1, 0) == 0;
        const int32_t total = firstList ? 30 : 0;
        // With the imp's list the value lies in 0 to 30, so even that list is refused when the
        // draw is exactly 0. With the warrior's total of 0 the value can be nothing but 0.
        const int32_t value = int32_t(mirror.Rand32Range(uint32_t(total), 0));
        const std::string line = "Random recipe value is " + std::to_string(value) + "/" +
                                 std::to_string(total) + " (Nb Recipe: 1)";
        // Each seed must write its own line; an equal line from an earlier seed would otherwise
        // satisfy the search.
        m_log.Clear();
        const int32_t before = m_pSession->GetRandom().GetIndex();
        const std::string id = Lua("dkSpawnRandomUnit(1, 1, " + cell + ", 2)");
        EXPECT_TRUE(m_log.Contains(line)) << line;
        if (value <= 0)
        {
            refused = true;
            EXPECT_EQ(id, "-1");
            // A range from 0 to 0 takes no word from the generator, so the warrior's list costs
            // one draw, the choice of list, and the imp's list two. The count is checked on a
            // refusal, where no unit was made that might draw more.
            EXPECT_EQ(DrawsSince(before), total > 0 ? 2 : 1);
            continue;
        }
        spawned = true;
        CActorCharacter* unit = Unit(id);
        ASSERT_NE(unit, nullptr);
        EXPECT_STREQ(unit->GetSheet()->GetName(), "Imp.character");
        EXPECT_EQ(unit->GetLevel(), 2);
    }
    EXPECT_TRUE(spawned && refused);
    EXPECT_TRUE(m_asserts.Messages().empty());
}

// The answer is -1 for empty lists, for a dungeon without recipes and for two or six arguments
// alike; the messages tell a wrong call from a world that has nothing to offer. The unit count at
// the end covers all four calls.
TEST_F(LuaCharacterSpawnTest, ARandomUnitWithoutRecipesOrPlayerDungeonIsNone)
{
    const std::string cell = std::to_string(Index(2, 6));
    const int32_t units = Units();
    // Two empty lists weigh 0: the value is 0 and nothing comes.
    EXPECT_EQ(Lua("dkSpawnRandomUnit(1, 1, " + cell + ")"), "-1");
    EXPECT_TRUE(m_log.Contains("Random recipe value is 0/0 (Nb Recipe: 0)"));
    // The central zone has no recipes.
    EXPECT_EQ(Lua("dkSpawnRandomUnit(0, 1, " + cell + ")"), "-1");
    EXPECT_TRUE(m_asserts.Messages().empty());
    for (const char* call : {"dkSpawnRandomUnit(1, 1)", "dkSpawnRandomUnit(1, 1, 2, 0, 'AIWorker', 3)"})
    {
        m_asserts.Clear();
        EXPECT_EQ(Lua(call), "-1") << call;
        EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"dkSpawnRandomUnit: Bad Arguments"});
    }
    EXPECT_EQ(Units(), units);
}

// The answer is the number 1 or 0, not a boolean. In Lua the number 0 counts as true, so a script
// has to compare the result with 1 instead of testing it bare; the type check guards that form.
TEST_F(LuaCharacterSpawnTest, AValidCharacterIsTheNumberOne)
{
    const std::string id = SpawnAt("Imp", 2, 6);
    CActorCharacter* unit = Unit(id);
    ASSERT_NE(unit, nullptr);
    struct Case
    {
        uint32_t status;
        std::string call;
        std::string expected;
    };
    // The second argument decides about units that cannot be attacked: left out or true, they are
    // invalid; nil or false, they pass. An explicit nil therefore differs from no argument. Dead,
    // imprisoned and hidden units stay invalid even with nil or false where those are tried.
    const Case cases[] = {
        {0, "dkIsValidCharacter(%d)", "1"},
        {0, "dkIsValidCharacter(60000)", "0"},
        {ECharacterStatus::Dead, "dkIsValidCharacter(%d)", "0"},
        {ECharacterStatus::Prisoner, "dkIsValidCharacter(%d, nil)", "0"},
        {ECharacterStatus::Hidden, "dkIsValidCharacter(%d, false)", "0"},
        {ECharacterStatus::NonAttackable, "dkIsValidCharacter(%d)", "0"},
        {ECharacterStatus::NonAttackable, "dkIsValidCharacter(%d, true)", "0"},
        {ECharacterStatus::NonAttackable, "dkIsValidCharacter(%d, nil)", "1"},
        {ECharacterStatus::NonAttackable, "dkIsValidCharacter(%d, false)", "1"},
        {ECharacterStatus::Neutral, "dkIsValidCharacter(%d)", "1"},
    };
    // Each case adds its status to these starting flags, not to the flags of the case before;
    // otherwise Dead from the third case would make all later ones invalid.
    const uint32_t start = unit->GetStateFlags();
    for (const Case& c : cases)
    {
        unit->SetStateFlags(start | c.status);
        std::string call = c.call;
        // The cases with 60000 have no placeholder and are run as written; they ask about an id
        // that no unit has.
        if (const size_t at = call.find("%d"); at != std::string::npos)
            call.replace(at, 2, std::to_string(unit->GetId()));
        EXPECT_EQ(Lua("type(" + call + ")"), "number");
        EXPECT_EQ(Lua(call), c.expected) << call << " status " << c.status;
    }
    EXPECT_TRUE(m_asserts.Messages().empty());
}

// Reads two units of different kinds beside an absent id and an unknown sheet, so each getter
// shows its real value and its fallback. The fallback is not uniform: job type and attractions
// fall back to 1, kind, faction, dungeon and team to 0.
TEST_F(LuaCharacterSpawnTest, KindsSheetsAndOwnersAreRead)
{
    DefineJoin();
    const std::string imp = SpawnAt("Imp", 2, 6);
    const std::string warrior = SpawnAt("Warrior", 3, 6);
    ASSERT_NE(Unit(imp), nullptr);
    ASSERT_NE(Unit(warrior), nullptr);
    // The expected team is read from the unit, so the case checks that script and unit agree
    // without fixing a number.
    const std::string team = std::to_string(Unit(warrior)->GetTeam());
    struct Case
    {
        std::string expression;
        std::string expected;
    };
    // A job type can be asked by id, by an id written as text, or by sheet name. select('#', ...)
    // counts the returned values, which shows that an absent unit's name and sheet name are no
    // value at all, not nil.
    const Case cases[] = {
        {"dkGetCharacterType(" + imp + ")", "2"},
        {"dkGetCharacterType(" + warrior + ")", "3"},
        {"dkGetCharacterType(60000)", "0"},
        {"dkGetCharacterFaction(" + warrior + ")", "1"},
        {"dkGetCharacterFaction(60000)", "0"},
        {"dkGetCharacterJobType(" + warrior + ")", "2"},
        {"dkGetCharacterJobType('" + warrior + "')", "2"},
        {"dkGetCharacterJobType('Warrior')", "2"},
        {"dkGetCharacterJobType('Gargoyle')", "1"},
        {"dkGetCharacterJobType(60000)", "1"},
        // The name with its suffix must fit 47 characters; a longer one names no sheet.
        {"dkGetCharacterJobType('Warrior' .. string.rep(' ', 30))", "1"},
        {"J(dkGetCharacterAttractions('Warrior'))", "3,2"},
        {"J(dkGetCharacterAttractions(" + imp + "))", "2,1"},
        {"J(dkGetCharacterAttractions('Nobody'))", "1,1"},
        {"J(dkGetCharacterName(" + warrior + "))", "char.warrior"},
        {"select('#', dkGetCharacterName(60000))", "0"},
        {"J(dkGetCharacterSheetName(" + imp + "))", "Imp.character"},
        {"select('#', dkGetCharacterSheetName(60000))", "0"},
        {"dkGetCurrentDungeon(" + imp + ")", "1"},
        {"dkGetCurrentDungeon(60000)", "0"},
        {"dkGetTeam(" + warrior + ")", team},
        {"dkGetTeam(60000)", "0"},
        {"dkIsAuthorisedMonsterDen(60000)", "false"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Lua(c.expression), c.expected) << c.expression;
    EXPECT_TRUE(m_asserts.Messages().empty());

    // A team change writes the team byte alone.
    Run("dkChangeTeam(" + warrior + ", 9)");
    EXPECT_EQ(Lua("dkGetTeam(" + warrior + ")"), "9");
    EXPECT_EQ(Unit(warrior)->GetParentDungeon(), 1);
}

// The unit starts with parent and current dungeon both 1. dkChangeAllegiance moves the parent,
// dkChangeDungeon the place where it stands.
TEST_F(LuaCharacterSpawnTest, OwnersDungeonsAndVisibilityChange)
{
    const std::string id = SpawnAt("Warrior", 3, 6);
    CActorCharacter* unit = Unit(id);
    ASSERT_NE(unit, nullptr);
    Run("dkSetCharacterVisible(" + id + ", false)");
    EXPECT_TRUE(unit->GetRenderLink().IsHidden());
    Run("dkSetCharacterVisible(" + id + ", true)");
    EXPECT_FALSE(unit->GetRenderLink().IsHidden());
    Run("dkChangeAllegiance(" + id + ", 2)");
    EXPECT_EQ(unit->GetParentDungeon(), 2);
    Run("dkChangeDungeon(" + id + ", 255)");
    EXPECT_TRUE(unit->IsInLimbo()) << "255 is the signed byte -1: limbo";
    EXPECT_TRUE(m_asserts.Messages().empty());
    // The flag has to be a real boolean: the number 1 brings the message, although Lua itself
    // would count it as true.
    Run("dkSetCharacterVisible(" + id + ", 1)");
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"dkSetCharacterVisible: Bad Arguments"});

    Run("dkDestroy(" + id + ")");
    // dkDestroy marks the unit and leaves it in memory for now, which is why the pointer can still
    // be read here.
    EXPECT_TRUE(unit->IsMarkedForDeletion());
    Run("dkDestroy(60000) dkChangeDungeon(60000, 1) dkChangeAllegiance(60000, 1) dkChangeTeam(60000, 1)");
}

// The same call acts in two ways, depending on who makes it: within the victim's own action the
// death script runs as a nested call, from outside it takes the action's place. In both cases the
// unit ends up marked for deletion.
TEST_F(LuaCharacterSpawnTest, InstantDeathKeepsTheVictimsOwnActionAndReplacesOthers)
{
    // Deaths records each run of the death script in order, and AfterDeath notes which action is
    // current once dkInstantDeath has returned inside Victim. The endless waits keep Victim and
    // Idle running while the test looks at them.
    Run("Deaths = {} function SkillInstantDeath(id) table.insert(Deaths, id) end "
        "function SkillInstantDeathCancel(id) end "
        "function Victim(id) dkInstantDeath(id) AfterDeath = dkGetCurrentAction(id) LuaWait(-1) end "
        "function VictimCancel(id) end "
        "function Idle(id) LuaWait(-1) end function IdleCancel(id) end");
    // From its own action: a plain call, and the action goes on.
    const std::string own = Lua("dkSpawn('Warrior', 1, 1, " + std::to_string(Index(3, 6)) + ", 0, 'Victim')");
    CActorCharacter* first = Unit(own);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Lua("AfterDeath"), "Victim");
    EXPECT_STREQ(first->GetCurrentSkill(), "Victim");
    EXPECT_EQ(Lua("Deaths[1]"), own);
    EXPECT_TRUE(first->IsMarkedForDeletion());

    // From elsewhere: the death becomes the new action.
    const std::string other = Lua("dkSpawn('Warrior', 1, 1, " + std::to_string(Index(4, 6)) + ", 0, 'Idle')");
    CActorCharacter* second = Unit(other);
    ASSERT_NE(second, nullptr);
    Run("dkInstantDeath(" + other + ")");
    EXPECT_EQ(Lua("Deaths[2]"), other);
    EXPECT_STREQ(second->GetCurrentSkill(), "SkillInstantDeath");
    EXPECT_TRUE(second->IsMarkedForDeletion());

    // The dead die once.
    second->SetStateFlags(second->GetStateFlags() | ECharacterStatus::Dead);
    Run("dkInstantDeath(" + other + ")");
    // Two entries, one from each unit, so the third call did not run the death script. The test
    // sets the Dead flag by hand beforehand.
    EXPECT_EQ(Lua("#Deaths"), "2");
    EXPECT_TRUE(m_asserts.Messages().empty());
}

TEST_F(LuaCharacterSpawnTest, BadArgumentsShowTheirTextAndGiveTheDefault)
{
    DefineJoin();
    struct Case
    {
        std::string expression;
        std::string expected;
        std::string message;
    };
    // Messages are matched letter for letter, and some functions write "Arguments" where others
    // write "arguments". The job type with one argument too many still answers 2, the warrior's
    // real value: the message does not end that call.
    const Case cases[] = {
        {"J(dkDestroy())", "", "dkDestroy: Bad Arguments"},
        {"J(dkInstantDeath('x'))", "", "dkInstantDeath: Bad Arguments"},
        {"J(dkChangeAllegiance(1))", "", "dkChangeAllegiance: Bad Arguments"},
        {"J(dkChangeDungeon(1, 2, 3))", "", "dkChangeDungeon: Bad Arguments"},
        {"J(dkSetCharacterVisible(1))", "", "dkSetCharacterVisible: Bad Arguments"},
        {"dkIsValidCharacter()", "0", "dkIsValidCharacter: Bad Arguments"},
        {"dkGetCharacterType()", "0", "dkGetCharacterType: Bad arguments"},
        {"dkGetCharacterFaction(1, 2)", "0", "dkGetCharacterFaction: Bad arguments"},
        {"dkGetCharacterJobType({})", "1", "dkGetCharacterJobType: Bad arguments"},
        {"dkGetCharacterJobType('Warrior', 1)", "2", "dkGetCharacterJobType: Bad arguments"},
        {"J(dkGetCharacterAttractions())", "1,1", "dkGetCharacterAttractions: Bad arguments"},
        {"J(dkGetCharacterName())", "", "dkGetCharacterName: Bad arguments"},
        {"J(dkGetCharacterSheetName({}))", "", "dkGetCharacterSheetName: Bad arguments"},
        {"dkGetCurrentDungeon()", "0", "dkGetCurrentDungeon: Bad arguments"},
        {"dkGetTeam()", "0", "dkGetTeam: Bad arguments"},
        {"J(dkChangeTeam(1))", "", "dkChangeTeam: Bad arguments"},
        {"dkIsAuthorisedMonsterDen()", "false", "dkIsAuthorisedMonsterDen: Bad arguments"},
    };
    for (const Case& c : cases)
    {
        m_asserts.Clear();
        EXPECT_EQ(Lua(c.expression), c.expected) << c.expression;
        EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{c.message}) << c.expression;
    }
    EXPECT_FALSE(m_log.Contains("not available yet"));
}
} // namespace

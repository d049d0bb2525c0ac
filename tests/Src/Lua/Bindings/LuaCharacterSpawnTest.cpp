// The script functions that make units and read their owner, on a world whose units run their
// scripts on the script host of the functions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Database/Sheets/DataSheet_Character.h"
#include "Src/Lua/Bindings/LuaWorldFixture.h"
#include "Src/Lua/LuaCoroutine.h"

using namespace Gnar;

namespace
{
class LuaCharacterSpawnTest : public LuaTest::CLuaWorldTest
{
protected:
    void SetUp() override
    {
        CLuaWorldTest::SetUp();
        RunUnitScripts();
    }
    // The unit of an id a script was given, as a number.
    CActorCharacter* Unit(const std::string& id) { return World().GetCharacterById(uint16_t(std::stoi(id))); }
    int32_t Units() const { return m_pSession->GetCharacters().Count(); }
};

TEST_F(LuaCharacterSpawnTest, AUnitIsMadeFromItsSheetWithOrWithoutTheSuffix)
{
    const int32_t cell = Index(2, 6);
    struct Case
    {
        std::string call;
        int32_t level;
    };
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

TEST_F(LuaCharacterSpawnTest, BadArgumentsSpawnNothingAndAnswerMinusOne)
{
    const std::string cell = std::to_string(Index(2, 6));
    struct Case
    {
        std::string call;
        std::vector<std::string> messages;
    };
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
        m_asserts.Clear();
        const int32_t before = Units();
        EXPECT_EQ(Lua(c.call), "-1");
        EXPECT_EQ(Units(), before);
        EXPECT_EQ(m_asserts.Messages(), c.messages);
    }
}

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
    EXPECT_EQ(Lua("dkSpawn(7, 1, 1, 0)"), "-1");
    EXPECT_TRUE(m_log.Contains("7.character"));
}

TEST_F(LuaCharacterSpawnTest, TheSixthArgumentStartsTheUnitsActionWithItsId)
{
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
    const std::string id = Lua("dkSpawn('Imp', 2, 1, " + std::to_string(Index(2, 6)) + ")");
    ASSERT_NE(id, "-1");
    EXPECT_EQ(Lua("dkGetParentDungeon(" + id + ")"), "2");
    EXPECT_EQ(Unit(id)->GetCurrentDungeon(), 1);
    EXPECT_EQ(Lua("dkGetParentDungeon(999)"), "0");
    EXPECT_TRUE(m_asserts.Messages().empty());
    EXPECT_EQ(Lua("dkGetParentDungeon()"), "0");
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"dkGetParentDungeon: Bad arguments"});
}
} // namespace

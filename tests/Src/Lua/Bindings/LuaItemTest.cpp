// The loot of a dead unit through its script function: a roll of its kind's list on the shared
// generator, its values as separate results; nothing, and no draw, in its own dungeon, for a
// worker or for an id of no unit.
#include <gtest/gtest.h>

#include <string>

#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Session/RandomDrop.h"
#include "Src/Lua/Bindings/LuaWorldFixture.h"

using namespace Gnar;

namespace
{
class LuaItemTest : public LuaTest::CLuaWorldTest
{
protected:
    // Every monster's roll gives its entry; a hero's list has none.
    void FillDropTable()
    {
        SDropTable& table = World().GetDropTable();
        table.m_iTotalWeight = 10;
        table.m_aMonster.RemoveAll();
        table.m_aMonster.Add({7, 30, 10});
        table.m_aHero.RemoveAll();
    }
    std::string Drop(uint16_t id)
    {
        return Lua("table.concat({dkCharacterDeathDrop(" + std::to_string(id) + ")}, ',')");
    }
    // Draws of the shared generator since the last reseed (one draw made at the reseed itself,
    // so the count does not wrap within a test).
    void Reseed()
    {
        World().GetRandom().Seed(7);
        World().GetRandom().Rand32();
        m_iBase = World().GetRandom().GetIndex();
    }
    int Draws() { return World().GetRandom().GetIndex() - m_iBase; }

    int m_iBase = 0;
};

TEST_F(LuaItemTest, AUnitThatDiedOutsideItsDungeonRollsTheListOfItsKind)
{
    FillDropTable();
    CActorCharacter* away = World().SpawnCharacter(kDungeon, 5, "Warrior.character", 0, 0, 0);
    CActorCharacter* home = World().SpawnCharacter(kDungeon, 5, "Warrior.character", kDungeon, 0, 0);
    CActorCharacter* worker = World().SpawnCharacter(kDungeon, 5, "Imp.character", 0, 0, 0);
    CActorCharacter* hero = World().SpawnCharacter(2, 5, "Archer.character", 0, 0, 0);
    ASSERT_TRUE(away && home && worker && hero);
    Reseed();
    const int before = Draws();
    EXPECT_EQ(Drop(away->GetId()), "7,30");
    EXPECT_EQ(Draws(), before + 1);
    EXPECT_EQ(Lua("select('#', dkCharacterDeathDrop(" + std::to_string(away->GetId()) + "))"), "2");
    // A hero's list without entries draws and gives nothing.
    EXPECT_EQ(Drop(hero->GetId()), "");
    EXPECT_EQ(Draws(), before + 3);
    // In its own dungeon, a worker, an id of no unit: nothing and no draw.
    for (const uint16_t id : {home->GetId(), worker->GetId(), uint16_t(999)})
        EXPECT_EQ(Drop(id), "") << id;
    EXPECT_EQ(Draws(), before + 3);
    EXPECT_TRUE(m_asserts.Messages().empty());
}

TEST_F(LuaItemTest, BadArgumentsShowTheMessageAndDropNothing)
{
    FillDropTable();
    CActorCharacter* away = World().SpawnCharacter(kDungeon, 5, "Warrior.character", 0, 0, 0);
    ASSERT_NE(away, nullptr);
    m_asserts.Clear();
    EXPECT_EQ(Lua("table.concat({dkCharacterDeathDrop()}, ',')"), "");
    EXPECT_EQ(Lua("table.concat({dkCharacterDeathDrop({})}, ',')"), "");
    EXPECT_EQ(m_asserts.Messages(), (std::vector<std::string>{"dkCharacterDeathDrop: Bad Arguments",
                                                              "dkCharacterDeathDrop: Bad Arguments"}));
}
} // namespace

// The script functions of experience and levels: a kill's worth with the dungeon's bonus cards
// for the avatar and the killer's squad, experience and single levels given by scripts, and the
// level the menus read while no game runs.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Character/CombatStats.h"
#include "Src/Actors/Dungeon/DungeonEconomy.h"
#include "Src/Actors/Game/ActorGame.h"
#include "Src/Actors/Gui/ActorGui.h"
#include "Src/Actors/Gui/ProfileBox.h"
#include "Src/Actors/Squad/ActorSquad.h"
#include "Src/Gfx/Object.h"
#include "Src/Gfx/ObjectDesc.h"
#include "Src/Lua/Bindings/LuaWorldFixture.h"

using namespace Gnar;

namespace
{
// Checks how experience reaches units: through a kill, where the victim's last attacker decides
// who is paid, and through scripts that give an amount or a whole level. Victims are prepared in
// C++ with a fixed worth and a chosen killer, then the script call on the victim hands out the
// experience. Amounts pile up on the same avatar and squad within a test, so later expectations
// build on earlier ones. A last test, outside this fixture, asks for a level with no world behind
// it.
class LuaCharacterExperienceTest : public LuaTest::CLuaWorldTest
{
protected:
    void TearDown() override
    {
        // Units are removed before the base fixture is taken down.
        World().Clear();
        CLuaWorldTest::TearDown();
    }
    CActorCharacter& Spawn(const char* sheet, int8_t parent = kDungeon)
    {
        return SpawnAtTwoSix(sheet, parent);
    }
    // Inserts the unit's id behind the first bracket, so "dkGainXP(, 10)" for unit 7 runs as
    // "dkGainXP(7, 10)".
    std::string Do(const CActorCharacter& unit, const std::string& call)
    {
        const size_t at = call.find('(') + 1;
        return Lua(call.substr(0, at) + std::to_string(unit.GetId()) + call.substr(at));
    }
    // A victim worth 30 whose last attacker is the killer.
    CActorCharacter& Victim(const CActorCharacter& killer, const char* sheet = "Warrior.character")
    {
        // Parent 0 puts the victim in the central zone, apart from the killer's dungeon.
        CActorCharacter& victim = Spawn(sheet, 0);
        victim.GetData().m_iDeathExperience = 30;
        // The killer's dungeon is stored next to its id, so the two can be set apart, as the case
        // of a killer that does not exist does below.
        victim.GetCombatStats()->SetLastAttacker(killer.GetId(), uint8_t(killer.GetParentDungeon()));
        return victim;
    }
    CActorCharacter& Avatar()
    {
        CActorCharacter& avatar = Spawn("Avatar.character");
        // The dungeon has to know its avatar by id; spawning the sheet alone does not register it
        // here.
        Dungeon().SetAvatarId(avatar.GetId());
        return avatar;
    }
};

TEST_F(LuaCharacterExperienceTest, AKillPaysTheAvatarWithTheBonusAndTheKillersSquadTheSameSplit)
{
    CActorCharacter& avatar = Avatar();
    // The card values are percentages: 50 turns 30 into 45 and 100 turns it into 60.
    Dungeon().GetEconomy().SetCardModifier(CQCBonus, 50);
    Dungeon().GetEconomy().SetCardModifier(RangeBonus, 100);
    CActorSquad* squad = World().CreateSquad(kDungeon, -1);
    ASSERT_NE(squad, nullptr);
    CActorCharacter& leader = Spawn("Warrior.character");
    CActorCharacter& member = Spawn("Warrior.character");
    squad->AddMember(leader);
    squad->AddMember(member);
    // The split below depends on both being members, so the test stops here if joining failed.
    ASSERT_EQ(member.GetSquad(), squad);

    // A close-combat victim: 30 and half of it.
    Do(Victim(member), "dkCharacterDeathXP()");
    EXPECT_EQ(avatar.GetExperience(), 45);
    // 45 shared by two is 22 each in whole numbers, and the squad counts the 44 it handed out, not
    // the 45 it was due.
    EXPECT_EQ(squad->GetXP(), 44);
    EXPECT_EQ(leader.GetExperience(), 22);
    EXPECT_EQ(member.GetExperience(), 22);
    // A ranged victim: the range card doubles it.
    CActorCharacter& archer = Victim(member, "Archer.character");
    // Guards the premise of this case: the archer's range is what makes the range card apply in
    // place of the close-combat one.
    ASSERT_GT(archer.GetCombatStats()->GetAttackRange(), 150);
    Do(archer, "dkCharacterDeathXP()");
    EXPECT_EQ(avatar.GetExperience(), 45 + 60);

    // The avatar's own kill counts once.
    Do(Victim(avatar), "dkCharacterDeathXP()");
    // Once means 45 more, to 150; being paid both as killer and as avatar would give 195.
    EXPECT_EQ(avatar.GetExperience(), 105 + 45);
    // A killer of the central zone: no card, nothing for the avatar.
    CActorCharacter& stranger = Spawn("Warrior.character", 0);
    Do(Victim(stranger), "dkCharacterDeathXP()");
    EXPECT_EQ(avatar.GetExperience(), 150);
    // A dead killer or none: nothing.
    CActorCharacter& dead = Victim(member);
    // Dying is enough to count as dead. The victim was set up before, so its last attacker still
    // names this member.
    member.SetStateFlags(member.GetStateFlags() | ECharacterStatus::Dying);
    Do(dead, "dkCharacterDeathXP()");
    // Nobody has id 999, yet the dungeon stays the avatar's own: without a living killer a
    // matching dungeon pays nothing.
    dead.GetCombatStats()->SetLastAttacker(999, kDungeon);
    Do(dead, "dkCharacterDeathXP()");
    EXPECT_EQ(avatar.GetExperience(), 150);
    EXPECT_TRUE(m_asserts.Messages().empty());
}

TEST_F(LuaCharacterExperienceTest, ExperienceGoesToTheMemberOrIsSplitAndALevelIsGivenWhole)
{
    CActorSquad* squad = World().CreateSquad(kDungeon, -1);
    ASSERT_NE(squad, nullptr);
    CActorCharacter& leader = Spawn("Warrior.character");
    CActorCharacter& member = Spawn("Warrior.character");
    squad->AddMember(leader);
    squad->AddMember(member);
    // Without the third argument the whole amount stays with the member. With true the 10 are
    // split, 5 to each of the two, and false equals leaving it out.
    EXPECT_EQ(Do(member, "dkGainXP(, 10)"), "0");
    EXPECT_EQ(member.GetExperience(), 10);
    EXPECT_EQ(leader.GetExperience(), 0);
    Do(member, "dkGainXP(, 10, true)");
    EXPECT_EQ(member.GetExperience(), 15);
    EXPECT_EQ(leader.GetExperience(), 5);
    Do(member, "dkGainXP(, 10, false)");
    EXPECT_EQ(member.GetExperience(), 25);

    // One level: exactly the threshold of the monster's level, up to level 2.
    CActorCharacter& monster = Spawn("Warrior.character");
    const Common::TArray<int32_t>& table = World().GetExperienceThresholds();
    // Two levels are gained below, and each needs a threshold in the table.
    ASSERT_GE(table.Count(), 2);
    // Some experience beforehand shows that a level sets the amount to the threshold instead of
    // adding to it: the result is table[0], not table[0] plus 3.
    Do(monster, "dkGainXP(, 3)");
    Do(monster, "dkGainOneLevel()");
    EXPECT_EQ(monster.GetLevel(), 1);
    EXPECT_EQ(monster.GetExperience(), table[0]);
    Do(monster, "dkGainOneLevel()");
    EXPECT_EQ(Do(monster, "dkGetCharacterLevel()"), "2");
    // Taken at level 2, where a further call must leave the amount alone.
    const int32_t experience = monster.GetExperience();
    Do(monster, "dkGainOneLevel()");
    EXPECT_EQ(monster.GetExperience(), experience);
    EXPECT_TRUE(m_asserts.Messages().empty());

    CActorCharacter& imp = Spawn("Imp.character");
    Do(imp, "dkGainOneLevel()");
    EXPECT_EQ(m_asserts.Messages(),
              std::vector<std::string>{"Only monsters or avatar can gain one level by this method"});
    // The refused call shows its text and gives the worker nothing.
    EXPECT_EQ(imp.GetExperience(), 0);
}

TEST_F(LuaCharacterExperienceTest, BadCountsGrantNothingAndUnknownUnitsAnswerZero)
{
    CActorCharacter& monster = Spawn("Warrior.character");
    struct Case
    {
        std::string call;
        std::string result;
        std::vector<std::string> messages;
    };
    const std::string id = std::to_string(monster.GetId());
    // This fixture defines no J, so select('#', ...) counts the returned values instead: "0" there
    // means that the function returns nothing, not that it returns a zero. dkGainXP takes two or
    // three arguments; one or four are refused.
    const Case cases[] = {
        {"dkGainXP(" + id + ")", "0", {"dkGainXP: Bad arguments"}},
        {"dkGainXP(" + id + ", 10, true, 4)", "0", {"dkGainXP: Bad arguments"}},
        {"dkGainXP(999, 10)", "0", {}},
        {"dkGetCharacterLevel(999)", "0", {}},
        {"dkGetCharacterLevel()", "0", {"dkGetCharacterLevel: Bad arguments"}},
        {"dkGetCharacterLevel('x')", "0", {}},
        {"select('#', dkCharacterDeathXP(999))", "0", {}},
        {"select('#', dkGainOneLevel())", "0", {"dkGainOneLevel: Bad arguments"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.call);
        m_asserts.Clear();
        EXPECT_EQ(Lua(c.call), c.result);
        EXPECT_EQ(m_asserts.Messages(), c.messages);
    }
    // Checked once after all rows: the refused amounts of 10 did not reach the monster.
    EXPECT_EQ(monster.GetExperience(), 0);
    // A wrongly typed amount with the right count goes on with 0.
    m_asserts.Clear();
    EXPECT_EQ(Lua("dkGainXP(" + id + ", 'x')"), "0");
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"dkGainXP: Bad arguments"});
}

// Builds just a game, its gui and a Lua state, with no world to look a unit up in. The answer then
// hangs on the profile box's preview alone, and the argument plays no part, not even its type.
TEST(LuaCharacterLevelMenusTest, WithoutAGameTheLevelIsTwoWhileTheProfileBoxShowsItsPreview)
{
    CActorGame game;
    CActorGui gui;
    game.SetGuiActor(&gui);
    CLuaManager lua;
    ::testing::internal::CaptureStderr();
    // The capture around the start keeps what Lua prints while starting out of the test's output.
    lua.StartLua("");
    ::testing::internal::GetCapturedStderr();
    CLuaBindingContext context(game);
    context.Attach(&lua);
    EXPECT_EQ(LuaTest::Eval(lua.GetState(), "dkGetCharacterLevel(7)"), "0");
    // The object is handed straight to the profile box and the test keeps no pointer to it.
    // Setting nullptr later takes the preview away, and the level falls back to 0.
    gui.GetProfileBox()->SetPreviewCharacter(Gfx::CObject::Create(Gfx::CObjectDesc()));
    EXPECT_EQ(LuaTest::Eval(lua.GetState(), "dkGetCharacterLevel(7)"), "2");
    EXPECT_EQ(LuaTest::Eval(lua.GetState(), "dkGetCharacterLevel('any')"), "2");
    gui.GetProfileBox()->SetPreviewCharacter(nullptr);
    EXPECT_EQ(LuaTest::Eval(lua.GetState(), "dkGetCharacterLevel(7)"), "0");
    // Detached while the Lua state and the context both still exist.
    context.Attach(nullptr);
}
} // namespace

// The room script functions of occupants on the sample rooms: the one worker and the room's
// call for another, users, hero users and prisoners by place with their own defaults, the
// messages the room's script hears, the units' target room and the skill scripts' names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Src/Actors/Character/CharacterTypes.h"
#include "Src/Actors/Room/ActorRoom.h"
#include "Src/Lua/Bindings/LuaRoomFixture.h"

using namespace Gnar;

namespace
{
using STarget = CActorCharacter::STarget;

// Runs the dk room functions as Lua text against rooms placed with Built and units spawned with
// Unit, then checks both the printed answer and the C++ state behind it. Occupants go in through
// Lua or straight into the CActorRoom, and the effects are read back from the room's places, the
// unit's combat target, the messages its script heard and the assert texts. Heard messages and
// assert texts pile up during a test, so they are cleared before the call whose messages matter.
// Some messages arrive within the call and others wait for the room's Step, so where Step stands
// is part of the check.
class LuaRoomOccupantsTest : public LuaTest::CLuaRoomTest
{
protected:
    std::string Id(uint16_t id) { return std::to_string(id); }
    // Returned by value, so a target read before a call is not changed by that call.
    STarget TargetOf(uint16_t unit) { return Character(unit).GetCombatTarget(); }
    // Names a room by kind and id, which is what registering is expected to leave in the unit. A
    // unit that was let go is compared with an empty STarget{} instead.
    static STarget RoomTarget(const CActorRoom& room) { return {STarget::Room, room.GetId()}; }
};

// Follows one worker into two rooms and out again, while a second is first refused and later
// called. The steps build on each other: the refusal needs the kitchen still taken, and the call
// at the end needs the second unit to be free.
TEST_F(LuaRoomOccupantsTest, ARoomTakesOneWorkerAndCallsTheNextWhenItLetsItGo)
{
    CActorRoom* kitchen = Built("kitchen.room", 4, 4);
    CActorRoom* prison = Built("prison.room", 10, 4);
    const uint16_t first = Unit("Imp.character", 3, 3);
    const uint16_t second = Unit("Imp.character", 3, 4);
    const std::string k = Id(kitchen->GetId());
    const std::string p = Id(prison->GetId());
    ClearHeard();
    EXPECT_EQ(Lua("dkRegisterRoomWorker(" + Id(first) + ", " + k + ")"), "true");
    // The target changes within the call, while the room's script has heard nothing yet. Code that
    // reacts to the message therefore runs later than code that looks at the unit.
    EXPECT_EQ(TargetOf(first), RoomTarget(*kitchen));
    EXPECT_EQ(Room(*kitchen), "") << "told at its next update";
    // One update delivers the queued message, which carries the worker's id after the message
    // number 3.
    kitchen->Step(50.0f);
    EXPECT_EQ(Room(*kitchen), "3 " + Id(first));
    EXPECT_EQ(Lua("dkGetRoomWorker(1, " + k + ")"), Id(first));
    EXPECT_EQ(Lua("dkGetWorkerRoomRegistered(" + Id(first) + ")"), k);
    // Taking the prison's place does not give up the kitchen's: further down the kitchen still
    // names this unit as its worker, so two rooms can hold the same one.
    EXPECT_EQ(Lua("dkRegisterRoomWorker(" + Id(first) + ", " + p + ")"), "true");
    EXPECT_EQ(Lua("dkGetWorkerRoomRegistered(" + Id(first) + ")"), p) << "the last in room id order";
    EXPECT_EQ(Lua("dkGetWorkerRoomRegistered(" + Id(second) + ")"), "0");

    // The second worker is refused and keeps its target.
    Lua("dkSetTargetRoom(" + Id(second) + ", " + p + ")");
    EXPECT_EQ(Lua("dkRegisterRoomWorker(" + Id(second) + ", " + k + ")"), "false");
    EXPECT_EQ(TargetOf(second), RoomTarget(*prison));
    EXPECT_EQ(Lua("dkRegisterRoomWorker(" + Id(second) + ", 999)"), "false");
    EXPECT_EQ(Lua("dkGetRoomWorker(1, " + k + ")"), Id(first));

    // Let go by both rooms: the kitchen hears it at once and, wanting a worker, calls the free one.
    Character(first).SetStateFlags(Character(first).GetStateFlags() | ECharacterStatus::SPHImmune);
    Local().AddAvailableWorker(&Character(second));
    Lua("dkSetRoomWorking(1, " + p + ")");
    kitchen->SetWorkerWanted(true);
    // Both records are emptied just before the release, so what they hold afterwards comes from
    // that one call.
    ClearHeard();
    m_host.m_kScripts.clear();
    Lua("dkUnregisterRoomWorker(" + Id(first) + ")");
    // No Step has run since the release, so message 4 is sent within the call, unlike message 3,
    // which waited for the update.
    EXPECT_EQ(Room(*kitchen), "4 " + Id(first));
    EXPECT_EQ(Room(*prison), "4 " + Id(first));
    EXPECT_EQ(Lua("dkGetRoomWorker(1, " + k + ")"), "0");
    EXPECT_EQ(Lua("dkGetRoomWorker(1, " + p + ")"), "0");
    EXPECT_FALSE(Character(first).HasStatus(ECharacterStatus::SPHImmune));
    EXPECT_EQ(TargetOf(first), STarget{});
    // The called worker leaves the work its AI set it to; the prison wanted none.
    EXPECT_EQ(m_host.m_kScripts,
              (std::vector<std::string>{"Script:BehaviourWorkCancel(" + Id(second) + ")",
                                        "Script:RoomWorkRegister(" + Id(second) + "," + k + ")"}));

    // Only a worker is let go.
    const uint16_t monster = Unit("Warrior.character", 5, 3);
    // Put in directly through C++, so the room holds a unit that never passed through
    // dkRegisterRoomWorker. The Lua release then has to leave it in place.
    kitchen->SetWorker(monster);
    Lua("dkUnregisterRoomWorker(" + Id(monster) + ")");
    EXPECT_EQ(kitchen->GetWorker(), monster);
    // The refusals above, including the one for the unknown room 999, answer false without an
    // assert text.
    EXPECT_TRUE(m_asserts.Messages().empty());
}

// Reads a room's properties through Lua: the kitchen requires a worker and the training room has
// worker users, so each serves as the counterexample for the other.
TEST_F(LuaRoomOccupantsTest, TheRoomsFlagsAndItsSkillScriptsNames)
{
    CActorRoom* kitchen = Built("kitchen.room", 4, 4);
    CActorRoom* training = Built("training_room.room", 10, 4);
    const std::string k = Id(kitchen->GetId());
    const std::string t = Id(training->GetId());
    struct Case
    {
        std::string call;
        std::string result;
    };
    // The select('#', ...) row counts returned values: for the unknown room 999 the skill function
    // returns nothing at all, not even nil, while the place count falls back to 0.
    for (const Case& c :
         {Case{"dkIsWorkerRequired(1, " + k + ")", "true"}, Case{"dkIsWorkerRequired(1, " + t + ")", "false"},
          Case{"dkIsWorkerUser(1, " + t + ")", "true"}, Case{"dkIsWorkerUser(1, " + k + ")", "false"},
          Case{"dkGetRoomSkillWork(1, " + k + ")", "KitchenWork"},
          Case{"dkGetRoomSkillUse(1, " + t + ")", "TrainingUse"},
          Case{"dkGetRoomSkillHeroUse(1, " + k + ")", "KitchenHeroUse"},
          Case{"select('#', dkGetRoomSkillWork(1, 999))", "0"}, Case{"dkRoomGetMaxUsers(1, " + t + ")", "8"},
          Case{"dkRoomGetMaxUsers(1, 999)", "0"}})
        EXPECT_EQ(Lua(c.call), c.result) << c.call;
    // Switching interaction off hides the need for a worker without erasing it, since switching it
    // on again brings the answer back to true.
    Lua("dkSetInteractionEnable(1, " + k + ", false)");
    EXPECT_EQ(Lua("dkIsWorkerRequired(1, " + k + ")"), "false") << "while its interaction is off";
    Lua("dkSetInteractionEnable(1, " + k + ", true)");
    EXPECT_EQ(Lua("dkIsWorkerRequired(1, " + k + ")"), "true");
    EXPECT_TRUE(m_asserts.Messages().empty());
}

// Walks the kitchen's two user places through filling, refusing, freeing and refilling, first with
// the room choosing the place and then with the caller naming it.
TEST_F(LuaRoomOccupantsTest, UsersFillTheFirstFreePlaceAndAFreedPlaceReadsZero)
{
    CActorRoom* kitchen = Built("kitchen.room", 4, 4);
    const std::string k = Id(kitchen->GetId());
    const uint16_t a = Unit("Warrior.character", 3, 3);
    const uint16_t b = Unit("Warrior.character", 4, 3);
    const uint16_t c = Unit("Warrior.character", 5, 3);
    // An unfinished call: each use appends a unit's id and the closing parenthesis.
    const std::string reg = "dkRegisterRoomUser(1, " + k + ", ";
    // The answer is the place taken, counted from zero, so 0 means success and -1 means refusal. A
    // script must not test it as a truth value, as 0 is true in Lua.
    EXPECT_EQ(Lua(reg + Id(a) + ")"), "0");
    EXPECT_EQ(Lua(reg + Id(b) + ")"), "1");
    EXPECT_EQ(TargetOf(b), RoomTarget(*kitchen));
    EXPECT_EQ(Lua("dkRoomHasUserSpace(1, " + k + ")"), "false");
    // A full room refuses, yet points the unit at itself.
    EXPECT_EQ(Lua(reg + Id(c) + ")"), "-1");
    EXPECT_EQ(TargetOf(c), RoomTarget(*kitchen));
    EXPECT_EQ(Lua("dkGetRoomUserCount(1, " + k + ")"), "2");
    EXPECT_EQ(Lua("table.concat(dkRoomGetUsers(1, " + k + "), ',')"), Id(a) + "," + Id(b));

    ClearHeard();
    Lua("dkUnregisterRoomUser(" + Id(a) + ")");
    EXPECT_EQ(Room(*kitchen), "8 " + Id(a)) << "at once";
    EXPECT_EQ(TargetOf(a), STarget{});
    // The freed place stays in the list as 0 rather than closing up. With a and b in places 0 and
    // 1, releasing a gives 0 and b, so b keeps its index.
    EXPECT_EQ(Lua("table.concat(dkRoomGetUsers(1, " + k + "), ',')"), "0," + Id(b));
    EXPECT_EQ(Lua("dkGetRoomUser(1, " + k + ", 0)"), "0");
    EXPECT_EQ(Lua("dkGetRoomUserId(1, " + k + ", " + Id(a) + ")"), "-1");
    EXPECT_EQ(Lua("dkGetRoomUserId(1, " + k + ", " + Id(b) + ")"), "1");
    EXPECT_EQ(Lua("dkRoomHasUserSpace(1, " + k + ")"), "true");
    EXPECT_EQ(Lua(reg + Id(c) + ")"), "0") << "the gap is filled";
    // The heard record has not been cleared since a was released, so the unchanged text shows that
    // the second release added nothing.
    Lua("dkUnregisterRoomUser(" + Id(a) + ")");
    EXPECT_EQ(Room(*kitchen), "8 " + Id(a)) << "no second message for a unit in no room";

    // A given place: taken, past the places, or free.
    Lua("dkUnregisterRoomUser(" + Id(b) + ")");
    const std::string at = "dkRegisterRoomUserId(1, " + k + ", " + Id(a) + ", ";
    m_asserts.Clear();
    // A named place is not swapped for another free one: asking for 0 fails although 1 is open.
    EXPECT_EQ(Lua(at + "0)"), "-1");
    EXPECT_EQ(Lua(at + "2)"), "-1");
    EXPECT_EQ(Lua(at + "-1)"), "-1");
    EXPECT_EQ(m_asserts.Messages(),
              (std::vector<std::string>{"Index already in use.", "User Index out of range",
                                        "User Index out of range"}));
    EXPECT_EQ(Lua(at + "1)"), "1");
    EXPECT_EQ(TargetOf(a), RoomTarget(*kitchen));
    // An unknown room answers 0 here, the same number as the first place, while dkRegisterRoomUser
    // answers -1 for it.
    EXPECT_EQ(Lua("dkRegisterRoomUserId(1, 999, " + Id(b) + ", 0)"), "0");

    m_asserts.Clear();
    // The two slots lie on either side of the valid range 0 to 1. Both read 0 like an empty place,
    // so the assert text is what tells them apart.
    for (const char* slot : {"2", "-1"})
        EXPECT_EQ(Lua("dkGetRoomUser(1, " + k + ", " + slot + ")"), "0");
    EXPECT_EQ(m_asserts.Messages(), (std::vector<std::string>{"Index out of range", "Index out of range"}));
}

// Checks two exceptions in dkUnregisterRoomUser: the dungeon lord is not removed, and the search
// for a unit's room does not go by the dungeon it currently stands in.
TEST_F(LuaRoomOccupantsTest, AUserIsLetGoByItsOwnDungeonsRoomAndTheLordNever)
{
    CActorRoom* kitchen = Built("kitchen.room", 4, 4);
    const uint16_t lord = Unit("Avatar.character", 3, 3);
    // A unit of dungeon 1 standing in the central zone is searched for in the dungeon it
    // belongs to.
    CActorCharacter* visitor = World().SpawnCharacter(kDungeon, 3, "Warrior.character", 0, 0, true);
    ASSERT_NE(visitor, nullptr);
    // Guards the setup: the visitor has to be in dungeon 0 while the kitchen is in dungeon 1. If
    // both were the same, the release would succeed whichever dungeon was searched.
    ASSERT_EQ(visitor->GetCurrentDungeon(), 0);
    // Filled through C++ with the places asserted, because the checks below read places 0 and 1 by
    // number.
    ASSERT_EQ(kitchen->AddUser(lord), 0);
    ASSERT_EQ(kitchen->AddUser(visitor->GetId()), 1);
    Lua("dkUnregisterRoomUser(" + Id(lord) + ")");
    EXPECT_EQ(kitchen->GetUser(0), lord) << "the dungeon lord stays";
    Lua("dkUnregisterRoomUser(" + Id(visitor->GetId()) + ")");
    EXPECT_EQ(kitchen->GetUser(1), 0);
    // The count covers held places, so it drops to 1 although the lord's place and the freed one
    // both still exist.
    EXPECT_EQ(kitchen->GetUserCount(), 1);
}

// Heroes and prisoners have lists apart from the users', with two places each in these rooms. The
// test also pins down how their defaults and messages differ, because the three families do not
// behave alike.
TEST_F(LuaRoomOccupantsTest, HeroesAndPrisonersKeepTheirOwnPlacesAndDefaults)
{
    CActorRoom* hall = Built("hall.room", 4, 4);
    CActorRoom* prison = Built("prison.room", 10, 4);
    const std::string h = Id(hall->GetId());
    const std::string p = Id(prison->GetId());
    const uint16_t hero = Unit("Archer.character", 3, 3);
    const uint16_t other = Unit("Archer.character", 4, 3);
    const uint16_t captive = Unit("Warrior.character", 5, 3);
    EXPECT_EQ(Lua("dkRegisterRoomHeroUser(1, " + h + ", " + Id(hero) + ")"), "0");
    EXPECT_EQ(TargetOf(hero), RoomTarget(*hall));
    EXPECT_EQ(Lua("dkRegisterRoomHeroUser(1, " + h + ", " + Id(other) + ")"), "1");
    // The hall's two hero places are taken, so the third unit gets -1, yet its target still moves
    // to the hall.
    EXPECT_EQ(Lua("dkRegisterRoomHeroUser(1, " + h + ", " + Id(captive) + ")"), "-1");
    EXPECT_EQ(Lua("dkGetRoomHeroUser(1, " + h + ", 1)"), Id(other));
    EXPECT_EQ(Lua("dkGetRoomHeroUserId(1, " + h + ", " + Id(other) + ")"), "1");
    EXPECT_EQ(TargetOf(captive), RoomTarget(*hall)) << "pointed at the full hall";
    EXPECT_EQ(Lua("dkRegisterRoomPrisoner(1, " + p + ", " + Id(captive) + ")"), "0");
    EXPECT_EQ(TargetOf(captive), RoomTarget(*hall)) << "a prisoner's target is not touched";
    EXPECT_EQ(Lua("dkGetRoomPrisonerCount(1, " + p + ")"), "1");
    EXPECT_EQ(Lua("dkRoomHasPrisonerSpace(1, " + p + ")"), "true");
    // The hero already holds place 0 in the hall and is now also a prisoner here, so being in one
    // list does not bar a unit from the other.
    EXPECT_EQ(Lua("dkRegisterRoomPrisoner(1, " + p + ", " + Id(hero) + ")"), "1");
    EXPECT_EQ(Lua("dkRoomHasPrisonerSpace(1, " + p + ")"), "false");
    EXPECT_EQ(Lua("dkRegisterRoomPrisoner(1, " + p + ", " + Id(other) + ")"), "-1");
    EXPECT_EQ(Lua("table.concat(dkRoomGetPrisoners(1, " + p + "), ',')"), Id(captive) + "," + Id(hero));
    EXPECT_EQ(Lua("dkGetRoomPrisoner(1, " + p + ", 1)"), Id(hero));

    // Unknown rooms and units: each lookup with its own default.
    struct Case
    {
        std::string call;
        std::string result;
    };
    // The fallback depends on what is unknown. For room 999 the user lookup gives -1, but the hero
    // and prisoner lookups give 0; for a known room without that unit, the latter two give -1.
    // Registering a prisoner in an unknown room also gives 0, where heroes and users get -1.
    for (const Case& c :
         {Case{"dkGetRoomUserId(1, 999, " + Id(hero) + ")", "-1"},
          Case{"dkGetRoomHeroUserId(1, 999, " + Id(hero) + ")", "0"},
          Case{"dkGetRoomPrisonerId(1, 999, " + Id(hero) + ")", "0"},
          Case{"dkGetRoomHeroUserId(1, " + h + ", " + Id(captive) + ")", "-1"},
          Case{"dkGetRoomPrisonerId(1, " + p + ", " + Id(other) + ")", "-1"},
          Case{"dkRegisterRoomHeroUser(1, 999, " + Id(hero) + ")", "-1"},
          Case{"dkRegisterRoomUser(1, 999, " + Id(hero) + ")", "-1"},
          Case{"dkRegisterRoomPrisoner(1, 999, " + Id(hero) + ")", "0"},
          Case{"#dkRoomGetPrisoners(1, 999)", "0"}, Case{"#dkRoomGetUsers(1, 999)", "0"},
          Case{"dkRoomHasPrisonerSpace(1, 999)", "false"}, Case{"dkRoomHasUserSpace(1, 999)", "false"},
          Case{"dkGetRoomUserCount(1, 999)", "0"}})
        EXPECT_EQ(Lua(c.call), c.result) << c.call;
    EXPECT_TRUE(m_asserts.Messages().empty());

    // A prisoner starts: the room hears its place and the prisoner at its next update.
    ClearHeard();
    // The last argument is a place, not a unit id: place 1 holds the hero, so the message reads 9,
    // then 1, then the hero's id.
    Lua("dkRoomPrisonerStart(1, " + p + ", 1)");
    EXPECT_EQ(Room(*prison), "");
    prison->Step(50.0f);
    EXPECT_EQ(Room(*prison), "9 1 " + Id(hero));
    // With two prisoner places, 2 is one too many. The call leaves an assert text, and the
    // following Step shows that no message was queued.
    Lua("dkRoomPrisonerStart(1, " + p + ", 2)");
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"Index out of range"});
    prison->Step(50.0f);
    EXPECT_EQ(Room(*prison), "9 1 " + Id(hero)) << "nothing queued";

    // Let go without a message to the room.
    ClearHeard();
    Lua("dkUnregisterRoomHeroUser(" + Id(hero) + ")");
    // Both places are read in one Lua expression: the hero's place 0 is now empty, and the other
    // unit keeps place 1.
    EXPECT_EQ(
        Lua("table.concat({dkGetRoomHeroUser(1, " + h + ", 0), dkGetRoomHeroUser(1, " + h + ", 1)}, ',')"),
        "0," + Id(other));
    EXPECT_EQ(TargetOf(hero), STarget{});
    Lua("dkUnregisterRoomPrisoner(" + Id(captive) + ")");
    EXPECT_EQ(Lua("table.concat(dkRoomGetPrisoners(1, " + p + "), ',')"), "0," + Id(hero));
    // The list still has two entries, one of them 0, but the count is 1.
    EXPECT_EQ(Lua("dkGetRoomPrisonerCount(1, " + p + ")"), "1");
    EXPECT_EQ(Room(*hall) + Room(*prison), "");
    m_asserts.Clear();
    // Here the unit is unknown rather than the room, and this is reported with an assert text,
    // unlike the lookups in room 999.
    Lua("dkUnregisterRoomPrisoner(999)");
    EXPECT_EQ(m_asserts.Messages(),
              std::vector<std::string>{"dkUnregisterRoomPrisoner: No character retrieved, pointer is NULL"});
}

// Shows that free user space in a training room does not follow from the number of users alone.
// Four of the cases hold four users, and two of them answer true and two false, depending on which
// places are taken and on the prisoners.
TEST_F(LuaRoomOccupantsTest, ATrainingRoomOfFourUsersHasSpaceByPairs)
{
    CActorRoom* training = Built("training_room.room", 4, 4);
    const std::string t = Id(training->GetId());
    struct Case
    {
        std::vector<int32_t> users;
        std::vector<int32_t> prisoners;
        std::string space;
    };
    // Four users or more: a prisoner's place beside a free user place, or two free places four
    // apart past the prisoners' pairs.
    for (const Case& c :
         {Case{{0, 2, 4, 5}, {0, 1}, "true"}, Case{{0, 1, 4, 5}, {}, "false"}, Case{{0, 1, 2}, {}, "true"},
          Case{{0, 1, 2, 3}, {}, "false"}, Case{{1, 2, 4, 5}, {0}, "true"}})
    {
        SCOPED_TRACE(::testing::PrintToString(c.users));
        // The same room serves all cases, so the places of the previous one are emptied first:
        // eight for users and two for prisoners.
        for (int32_t slot = 0; slot < 8; ++slot)
            training->RemoveUser(training->GetUser(slot));
        for (int32_t slot = 0; slot < 2; ++slot)
            training->RemovePrisoner(training->GetPrisoner(slot));
        // Ids are made from the place, so place 5 gets 105. No unit is spawned for them in this
        // test, and the registration is still expected to succeed.
        for (const int32_t slot : c.users)
            ASSERT_EQ(Lua("dkRegisterRoomUserId(1, " + t + ", " + std::to_string(100 + slot) + ", " +
                          std::to_string(slot) + ")"),
                      std::to_string(slot));
        // Prisoners cannot name their place and take the first free one, so a case has to list
        // them from 0 upwards without gaps for the answer to match.
        for (const int32_t slot : c.prisoners)
            ASSERT_EQ(Lua("dkRegisterRoomPrisoner(1, " + t + ", " + std::to_string(200 + slot) + ")"),
                      std::to_string(slot));
        EXPECT_EQ(Lua("dkRoomHasUserSpace(1, " + t + ")"), c.space);
    }
}

// Gives each function a missing, extra or mistyped argument or an index out of range, and checks
// the answer together with the exact assert text.
TEST_F(LuaRoomOccupantsTest, BadArgumentsShowTheFunctionsTextAndGiveTheDefault)
{
    CActorRoom* kitchen = Built("kitchen.room", 4, 4);
    const std::string k = Id(kitchen->GetId());
    const std::string range = "TArray Index out of range";
    struct Case
    {
        std::string call;
        std::string result;
        std::string message;
    };
    // A wrong argument count does not always stop the call. With one argument too many,
    // dkIsWorkerRequired, dkRoomHasUserSpace and dkGetRoomSkillHeroUse leave their text and still
    // give the real answer.
    for (const Case& c : {
             // The texts are matched letter by letter, and the functions differ between "Bad
             // arguments" and "BadArguments". Dungeon indices such as -1 and 300 fail in the array
             // with its own text, which does not name the function.
             Case{"dkRegisterRoomWorker(1)", "false", "dkRegisterRoomWorker: Bad arguments"},
             Case{"dkUnregisterRoomWorker()", kNone, "dkUnregisterRoomWorker: Bad arguments"},
             Case{"dkGetRoomWorker(-1, " + k + ")", "0", range},
             Case{"dkGetRoomWorker(300, " + k + ")", "0", range},
             Case{"dkSetRoomWorking(1, 'x')", kNone, "dkSetRoomWorking: Bad arguments"},
             Case{"dkIsWorkerRequired(1, " + k + ", 2)", "true", "dkIsWorkerRequired: Bad arguments"},
             Case{"dkIsWorkerUser(1)", "false", "dkIsWorkerUser: Bad arguments"},
             Case{"dkGetWorkerRoomRegistered({})", "0", "dkGetWorkerRoomRegistered: Bad arguments"},
             Case{"dkRegisterRoomUser(1, " + k + ")", "-1", "dkRegisterRoomUser: Bad arguments"},
             Case{"dkRegisterRoomUserId(1, " + k + ", 5)", "0", "dkRegisterRoomUserId: Bad arguments"},
             Case{"dkUnregisterRoomUser('x')", kNone, "dkUnregisterRoomUser: Bad arguments"},
             Case{"dkGetRoomUserCount(1)", "0", "dkGetRoomUserCount: BadArguments"},
             Case{"dkGetRoomUser(1, " + k + ", 1, 1)", "0", "dkGetRoomUser: BadArguments"},
             Case{"dkGetRoomUserId(300, " + k + ", 1)", "-1", range},
             Case{"dkRoomHasUserSpace(1, " + k + ", 1)", "true", "dkRoomHasUserSpace: BadArguments"},
             Case{"#dkRoomGetUsers(-1, " + k + ")", "0", range},
             Case{"dkRoomGetMaxUsers(1)", "0", "dkRoomGetMaxUsers: BadArguments"},
             Case{"dkRegisterRoomHeroUser(1, " + k + ", {})", "-1", "dkRegisterRoomHeroUser: Bad arguments"},
             Case{"dkUnregisterRoomHeroUser()", kNone, "dkUnregisterRoomHeroUser: Bad arguments"},
             Case{"dkGetRoomHeroUser(1, " + k + ", 0)", "0", "Index out of range"},
             Case{"dkGetRoomHeroUserId(1, " + k + ")", "-1", "dkGetRoomHeroUserId: BadArguments"},
             Case{"dkRegisterRoomPrisoner(-1, " + k + ", 1)", "0", range},
             Case{"dkGetRoomPrisonerCount(1, " + k + ", 3)", "0", "dkGetRoomPrisonerCount: BadArguments"},
             Case{"dkGetRoomPrisonerId(1, " + k + ")", "-1", "dkGetRoomPrisonerId: BadArguments"},
             Case{"dkRoomHasPrisonerSpace(1)", "false", "dkRoomHasPrisonerSpace: BadArguments"},
             Case{"#dkRoomGetPrisoners(1)", "0", "dkRoomGetPrisoners: BadArguments"},
             Case{"dkRoomPrisonerStart(1, " + k + ", 0)", kNone, "Index out of range"},
             Case{"dkGetRoomSkillWork(1)", kNone, "dkGetRoomSkillWork: Bad arguments"},
             Case{"dkGetRoomSkillUse(300, " + k + ")", kNone, range},
             Case{"dkGetRoomSkillHeroUse(1, " + k + ", 1)", "KitchenHeroUse",
                  "dkGetRoomSkillHeroUse: Bad arguments"},
             Case{"dkSetInteractionEnable(1, " + k + ", 1)", kNone, "dkSetInteractionEnable: Bad arguments"},
             Case{"dkSetTargetRoom(1)", kNone, "dkSetTargetRoom: Bad arguments"},
         })
    {
        // Cleared for each case, as the comparison below expects exactly one message: a second
        // text would fail it just as a missing one would.
        m_asserts.Clear();
        // Answer and Result are both given the expected text, so the kNone rows pass through the
        // same comparison as the others.
        EXPECT_EQ(Lua(Answer(c.call, c.result)), Result(c.result)) << c.call;
        EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{c.message}) << c.call;
    }
}
} // namespace

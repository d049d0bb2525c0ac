// The room script functions of state and lookups on the sample rooms: lookups in room id order,
// the nearest active room, activation (instant or not) with the props' destruction animation and
// the gauge, busy flags and the UpdateState message, also from the room's own script.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Src/Actors/Room/ActorRoom.h"
#include "Src/Lua/Bindings/LuaRoomFixture.h"
#include "Src/Lua/LuaCoroutine.h"

using namespace Gnar;

namespace
{
// Checks the room script functions on rooms that each test builds for itself, against strings that
// the scripts return. Built or Animated makes the rooms, Lua runs an expression as it stands, and
// On runs one on a given room, with %r in its text standing for that room. What a room's script
// hears is logged; Room reads the log back as one string and ClearHeard empties it, so a test
// clears it before the step it measures. The tests end by comparing the collected asserts, since
// many calls must fail quietly and others with one exact text.
class LuaRoomStateTest : public LuaTest::CLuaRoomTest
{
protected:
    // The room's 0-based position in its dungeon's room list.
    std::string Position(const CActorRoom& room)
    {
        int position = 0;
        for (const auto& entry : Local().GetRooms())
        {
            if (entry.value == &room)
                return std::to_string(position);
            ++position;
        }
        return "-1";
    }
    // The id of the room at position 0 when it is of that type, else -1.
    std::string FirstOfType(int32_t type)
    {
        // The list must not be empty, so a room has to be built before this is called.
        const CActorRoom* first = Local().GetRooms()[0].value;
        // The cast gives both arms the type int32_t, so the miss prints as -1 and not as a large
        // unsigned number.
        return std::to_string(first->GetRoomType() == type ? int32_t(first->GetId()) : -1);
    }
};

TEST_F(LuaRoomStateTest, RoomsAreFoundByTypeInRoomIdOrder)
{
    // The building order fixes the list positions that the cases below rely on: kitchen 0, prison
    // 1, second kitchen 2.
    CActorRoom* kitchen = Built("kitchen.room", 4, 4);
    CActorRoom* prison = Built("prison.room", 10, 4);
    CActorRoom* second = Built("kitchen.room", 4, 10);
    const std::string k = std::to_string(kitchen->GetId());
    const std::string p = std::to_string(prison->GetId());
    const std::string s = std::to_string(second->GetId());
    struct Case
    {
        std::string call;
        std::string result;
    };
    // Type 4 is the kitchen's and 7 the prison's; nothing built here has type 9, and dungeon 2
    // holds none of these rooms. The index of dkGetRoomIdByTypeAndIndex counts through the whole
    // room list, not through the rooms of that type: index 2 gives the second kitchen, index 1
    // meets the prison and gives -1. A search for many rooms that finds none returns an empty
    // table, not nil, so scripts can loop over it unchecked.
    for (const Case& c :
         {Case{"dkGetRoomIdByType(1, 4)", k}, Case{"dkGetRoomIdByType(1, 7)", p},
          Case{"dkGetRoomIdByType(1, 9)", "-1"}, Case{"dkGetRoomIdByType(2, 4)", "-1"},
          Case{"table.concat(dkGetRoomsOfType(1, 4), ',')", k + "," + s},
          Case{"type(dkGetRoomsOfType(1, 9))", "table"}, Case{"#dkGetRoomsOfType(1, 9)", "0"},
          Case{"dkGetRoomIdByTypeAndIndex(1, 4, 0)", k}, Case{"dkGetRoomIdByTypeAndIndex(1, 4, 2)", s},
          // Position 1 holds the prison: another type, though kitchens stand elsewhere.
          Case{"dkGetRoomIdByTypeAndIndex(1, 4, 1)", "-1"}, Case{"dkGetRoomIdByTypeAndIndex(1, 4, 3)", "-1"},
          Case{"dkGetRoomIdByTypeAndIndex(1, 4, -1)", "-1"}, Case{"dkGetRoomTypeByRoomId(1, " + p + ")", "7"},
          Case{"dkGetRoomType(1, " + k + ")", "4"}, Case{"dkGetRoomType(1, 999)", "0"},
          Case{"dkGetRoomTypeByRoomId(2, " + k + ")", "0"}, Case{"dkGetRoomAngle(1, " + k + ")", "0"},
          Case{"dkGetRoomAngle(1, 999)", "0"},
          Case{"table.concat({dkGetRoomRepData(1, " + p + ")}, ',')", "3,20"},
          Case{"table.concat({dkGetRoomRepData(1, 999)}, ',')", "-1,0"}})
        EXPECT_EQ(Lua(c.call), c.result) << c.call;
    // A miss is an ordinary answer: unknown types, room id 999 and positions outside the list
    // raise no assert.
    EXPECT_TRUE(m_asserts.Messages().empty());
}

TEST_F(LuaRoomStateTest, TheClosestRoomIsTheFirstOfTheNearestActiveOnes)
{
    CActorRoom* left = Built("kitchen.room", 4, 4);
    CActorRoom* right = Built("kitchen.room", 10, 4);
    const CNavCell* a = left->GetRoomCell();
    const CNavCell* b = right->GetRoomCell();
    ASSERT_TRUE(a && b);
    // The test moves along one row only, so both rooms must have their cells in the same one.
    ASSERT_EQ(a->m_iY, b->m_iY);
    // The sum must be even for a cell exactly halfway to exist. With columns 4 and 10 the middle
    // is 7, three cells from each; the unit one further, at 8, is four from the left and two from
    // the right.
    ASSERT_EQ((a->m_iX + b->m_iX) % 2, 0);
    // Halfway between the two rooms, and one cell nearer the right one.
    const std::string middle = std::to_string(Unit("Warrior.character", (a->m_iX + b->m_iX) / 2, a->m_iY));
    const std::string nearer =
        std::to_string(Unit("Warrior.character", (a->m_iX + b->m_iX) / 2 + 1, a->m_iY));
    const std::string l = std::to_string(left->GetId());
    const std::string r = std::to_string(right->GetId());
    // Rooms of the right type exist by now, but an inactive one does not count.
    EXPECT_EQ(Lua("dkGetClosestRoom(" + middle + ", 4)"), "-1") << "no room is active";
    left->Activate();
    right->Activate();
    // Both rooms are equally far, so the one built first has to win.
    EXPECT_EQ(Lua("dkGetClosestRoom(" + middle + ", 4)"), l) << "the first of equals";
    EXPECT_EQ(Lua("dkGetClosestRoom(" + nearer + ", 4)"), r);
    left->Deactivate();
    EXPECT_EQ(Lua("dkGetClosestRoom(" + middle + ", 4)"), r) << "an inactive room is skipped";
    // The rooms that exist are kitchens, so type 7 finds none, even with one of them active.
    EXPECT_EQ(Lua("dkGetClosestRoom(" + middle + ", 7)"), "-1");
    // No unit has the id 999; the answer is the same -1 as for no room, without an assert.
    EXPECT_EQ(Lua("dkGetClosestRoom(999, 4)"), "-1");
    EXPECT_TRUE(m_asserts.Messages().empty());
}

TEST_F(LuaRoomStateTest, ActivationTellsTheRoomAndSetsItsFlags)
{
    CActorRoom* kitchen = Built("kitchen.room", 4, 4);
    // Drops what the room heard while it was being built, so the log compared below starts empty.
    ClearHeard();
    EXPECT_EQ(On(*kitchen, "dkIsRoomActive(1, %r)"), "false");
    On(*kitchen, "dkActivateRoom(1, %r)");
    // Repeated on purpose: the second call finds the room active already and must not send the
    // message again. The same goes for the second deactivation below.
    On(*kitchen, "dkActivateRoom(1, %r)");
    EXPECT_EQ(On(*kitchen, "dkIsRoomActive(1, %r)"), "true");
    On(*kitchen, "dkDeactivateRoom(1, %r)");
    On(*kitchen, "dkDeactivateRoom(1, %r)");
    EXPECT_EQ(On(*kitchen, "dkIsRoomActive(1, %r)"), "false");
    // 1 is the message of activation and 2 that of deactivation. Four calls leave two messages,
    // and no Step was needed to deliver them.
    EXPECT_EQ(Room(*kitchen), "1; 2") << "once each, at once";

    On(*kitchen, "dkSetRoomBusy(1, %r, true)");
    EXPECT_EQ(On(*kitchen, "dkIsRoomBusy(1, %r)"), "true");
    On(*kitchen, "dkSetRoomBusy(1, %r, false)");
    EXPECT_EQ(On(*kitchen, "dkIsRoomBusy(1, %r)"), "false");
    On(*kitchen, "dkSetGaugeValue(1, %r, 0.75)");
    EXPECT_FLOAT_EQ(kitchen->GetGaugeValue(), 0.75f);
    // Gives the gauge a different duration and fill first, so the 1.5 and 0.75 below must come
    // from the script call.
    kitchen->StartGauge(1.0f, 0.0f);
    On(*kitchen, "dkBeginRoomDeactivate(1, %r, 0.25)");
    EXPECT_FLOAT_EQ(kitchen->GetGaugeDuration(), 1.5f);
    // The results fit a fill of 1 minus the argument: 0.25 leaves 0.75, and 2 would give -1, which
    // is raised to 0.
    EXPECT_FLOAT_EQ(kitchen->GetGaugeFill(), 0.75f);
    On(*kitchen, "dkBeginRoomDeactivate(1, %r, 2)");
    EXPECT_FLOAT_EQ(kitchen->GetGaugeFill(), 0.0f) << "kept within 0..1";
    EXPECT_TRUE(m_asserts.Messages().empty());
}

TEST_F(LuaRoomStateTest, InstantSwitchesPlayTheDestructionAndRunTheGauge)
{
    CActorRoom* room = Animated();
    // Animations are identified by the checksum of their name, so the expected id is computed with
    // the same start value.
    const uint32_t destruction = Common::Crc32String("destruction", 0xFFFFFFFFu);
    ClearHeard();
    // An inactive room is left as it is.
    On(*room, "dkDeactivateRoomInstant(1, %r)");
    // Id 0 means that no animation was started; gauge and destroyed flags have to be untouched as
    // well.
    EXPECT_EQ(Prop().GetCurrent().m_uAnimationId, 0u);
    EXPECT_FLOAT_EQ(room->GetGaugeDuration(), 0.0f);
    EXPECT_EQ(room->GetDestroyedFlags()[0], 0);

    On(*room, "dkActivateRoomInstant(1, %r)");
    EXPECT_TRUE(room->IsActive());
    EXPECT_EQ(Prop().GetCurrent().m_uAnimationId, destruction);
    // The speed is the clip's length divided by the wanted time; the minus sign runs the
    // destruction backwards, which rebuilds the prop.
    EXPECT_FLOAT_EQ(Prop().GetCurrent().m_fSpeed, kClipSeconds / -10.0f) << "backwards over 10 s";
    EXPECT_EQ(Prop().GetCurrent().m_iFlags, 0);
    // The gauge runs on its own duration of 0.1, not on the 10 s of the prop's animation.
    EXPECT_FLOAT_EQ(room->GetGaugeDuration(), 0.1f);
    EXPECT_FLOAT_EQ(room->GetGaugeFill(), 1.0f);
    // Each entry goes through tostring because table.concat does not accept booleans.
    EXPECT_EQ(On(*room, "table.concat({tostring(dkGetDestroyedInterests(1, %r)[1]), "
                        "tostring(dkGetDestroyedInterests(1, %r)[2])}, ',')"),
              "false,false");

    On(*room, "dkDeactivateRoomInstant(1, %r)");
    EXPECT_FALSE(room->IsActive());
    // Forwards this time, with the whole clip squeezed into 0.05 s, the same figure as the gauge's
    // duration.
    EXPECT_FLOAT_EQ(Prop().GetCurrent().m_fSpeed, kClipSeconds / 0.05f);
    EXPECT_EQ(Prop().GetCurrent().m_iFlags, CActorRoom::kPropHold) << "the last pose holds";
    EXPECT_FLOAT_EQ(room->GetGaugeDuration(), 0.05f);
    EXPECT_FLOAT_EQ(room->GetGaugeFill(), 0.0f);
    EXPECT_EQ(On(*room, "#dkGetDestroyedInterests(1, %r)"), "2");
    // The "and" gives true only when both entries are true; the check after the next activation
    // uses "or", which gives false only when both are false.
    EXPECT_EQ(On(*room, "tostring(dkGetDestroyedInterests(1, %r)[1] and dkGetDestroyedInterests(1, %r)[2])"),
              "true");

    // Activated at once again, and once more while active: the reset plays, the gauge fills.
    On(*room, "dkActivateRoom(1, %r)");
    EXPECT_EQ(On(*room, "tostring(dkGetDestroyedInterests(1, %r)[1] or dkGetDestroyedInterests(1, %r)[2])"),
              "false");
    // Puts the gauge and the prop into other states while the room stays active. If the instant
    // call skipped active rooms, these values would still be there below.
    room->StartGauge(-1.0f, 3.0f);
    Prop().Play(0, 0, 1.0f, 0.0f, true);
    On(*room, "dkActivateRoomInstant(1, %r)");
    EXPECT_TRUE(room->IsActive());
    EXPECT_EQ(Prop().GetCurrent().m_uAnimationId, destruction);
    EXPECT_FLOAT_EQ(room->GetGaugeFill(), 1.0f);
    // The messages come from the first activation, the deactivation and the plain activation; the
    // last instant call adds none.
    EXPECT_EQ(Room(*room), "1; 2; 1") << "an active room is not told again";
    EXPECT_TRUE(m_asserts.Messages().empty());
}

TEST_F(LuaRoomStateTest, UpdateStateHandsTheRoomItsIntegers)
{
    CActorRoom* kitchen = Built("kitchen.room", 4, 4);
    struct Case
    {
        std::string values;
        std::string heard;
    };
    // The room hears 5, the UpdateState message, followed by the values. Fractions become integers
    // by rounding to nearest with halves going to the even neighbour: 1.5 and 2.5 both give 2,
    // while 3.5 gives 4. Negative values and 65536 arrive unchanged.
    for (const Case& c : {Case{", 7", "5 7"}, Case{", 7, 8", "5 7 8"}, Case{", 1.5, 2.5, 3.5", "5 2 2 4"},
                          Case{", -1, 0, 9, 65536", "5 -1 0 9 65536"}})
    {
        ClearHeard();
        On(*kitchen, "dkUpdateRoomState(1, %r" + c.values + ")");
        EXPECT_EQ(Room(*kitchen), c.heard) << c.values;
    }
    EXPECT_TRUE(m_asserts.Messages().empty());
    ClearHeard();
    // A fifth value is reported as a bad argument, yet the message still goes out with the first
    // four.
    On(*kitchen, "dkUpdateRoomState(1, %r, 1, 2, 3, 4, 5)");
    EXPECT_EQ(Room(*kitchen), "5 1 2 3 4") << "never more than four";
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"dkUpdateRoomState: Bad arguments"});
}

TEST_F(LuaRoomStateTest, ARoomsOwnScriptGetsItsMessageAtItsNextUpdate)
{
    // A kitchen that answers UpdateState 1 by sending itself UpdateState 2, 3 and by deactivating
    // itself: its thread runs, so both wait for its next update (the later replaces the first).
    Run(R"(function KitchenRoom(dungeon, room)
	while true do
		local values = { coroutine.yield() }
		RoomLog[#RoomLog + 1] = { room, table.concat(values, " ") }
		if values[1] == 5 and values[2] == 1 then
			dkUpdateRoomState(dungeon, room, 2, 3)
			dkDeactivateRoom(dungeon, room)
			RoomLog[#RoomLog + 1] = { room, "went on" }
		end
	end
end)");
    // Built after the script above has run, so KitchenRoom is defined before the room starts a
    // thread from it.
    CActorRoom* kitchen = Built("kitchen.room", 4, 4);
    kitchen->Activate();
    ClearHeard();
    On(*kitchen, "dkUpdateRoomState(1, %r, 1)");
    // The resumed thread logs "5 1", makes its two calls and logs "went on" before it yields
    // again. Lua cannot resume a coroutine that is already running, so neither message could be
    // delivered inside those calls.
    EXPECT_EQ(Room(*kitchen), "5 1; went on");
    // Only the message waits; the active flag has changed already.
    EXPECT_FALSE(kitchen->IsActive());
    ASSERT_NE(kitchen->GetCoroutine(), nullptr);
    EXPECT_NE(kitchen->GetCoroutine()->GetThread(), nullptr) << "its thread lives";
    kitchen->Step(50.0f);
    // One message was kept, not a queue: the deactivation's 2 took the place of UpdateState 2, 3,
    // which is never heard.
    EXPECT_EQ(Room(*kitchen), "5 1; went on; 2");
    kitchen->Step(50.0f);
    EXPECT_EQ(Room(*kitchen), "5 1; went on; 2") << "delivered once";
    // The value is 4 and not 1, so the script logs it without answering. The thread is waiting in
    // its yield again, so no Step is needed.
    On(*kitchen, "dkUpdateRoomState(1, %r, 4)");
    EXPECT_EQ(Room(*kitchen), "5 1; went on; 2; 5 4") << "and it hears at once again";
    EXPECT_TRUE(m_asserts.Messages().empty());
}

TEST_F(LuaRoomStateTest, BadArgumentsShowTheFunctionsTextAndGiveTheDefault)
{
    CActorRoom* kitchen = Built("kitchen.room", 4, 4);
    kitchen->Activate();
    // Active and busy are the opposite of the defaults, so a false answer or a cleared flag must
    // come from the call under test.
    kitchen->SetBusy(true);
    const std::string k = std::to_string(kitchen->GetId());
    struct Case
    {
        std::string call;
        std::string result;
        std::string message;
    };
    // Dungeon numbers -1 and 300 lie outside the array and raise this text; dungeon 2 in the first
    // test is valid and misses without one.
    const std::string range = "TArray Index out of range";
    // The texts are compared exactly, including "BadArguments" and "Bad Arguments" where a
    // function spells it so. Bad arguments do not always end the call: dkIsRoomActive with one too
    // many still answers true, and dkGetRoomIdByTypeAndIndex without its index goes on with 0. The
    // rows share one kitchen, so their order matters: dkIsRoomBusy is asked while the room is
    // still busy, before dkSetRoomBusy clears the flag.
    for (const Case& c : {
             Case{"dkGetRoomTypeByRoomId(1)", "0", "dkGetRoomTypeByRoomId: Bad arguments"},
             Case{"dkGetRoomTypeByRoomId(-1, " + k + ")", "0", range},
             Case{"dkGetRoomTypeByRoomId(300, " + k + ")", "0", range},
             Case{"dkGetRoomIdByType(1, 'x')", "-1", "dkGetRoomIdByType: Bad arguments"},
             Case{"type(dkGetRoomsOfType(300, 4))", "table", range},
             Case{"dkGetRoomIdByTypeAndIndex(1, 4)", FirstOfType(4),
                  "dkGetRoomIdByTypeAndIndex: Bad arguments"},
             Case{"dkGetClosestRoom(1, 4, 5)", "-1", "dkGetClosestRoom: Bad arguments"},
             Case{"dkGetRoomType(1, {})", "0", "dkGetRoomType: BadArguments"},
             Case{"dkIsRoomActive(1, " + k + ", 1)", "true", "dkIsRoomActive: Bad arguments"},
             Case{"dkIsRoomActive(-1, " + k + ")", "false", range},
             Case{"dkIsRoomBusy(1)", "false", "dkIsRoomBusy: Bad arguments"},
             Case{"dkSetRoomBusy(1, " + k + ")", kNone, "dkSetRoomBusy: Bad arguments"},
             Case{"dkActivateRoom(1)", kNone, "dkActivateRoom: Bad Arguments"},
             Case{"dkActivateRoomInstant('a', " + k + ")", kNone, "dkActivateRoomInstant: Bad Arguments"},
             Case{"dkBeginRoomDeactivate(1, " + k + ")", kNone, "dkBeginRoomDeactivate: Bad Arguments"},
             Case{"dkUpdateRoomState(1, " + k + ")", kNone, "dkUpdateRoomState: Bad arguments"},
             Case{"dkUpdateRoomState(300, " + k + ", 1)", kNone, range},
             Case{"table.concat({dkGetRoomRepData(1)}, ',')", "-1,0", "dkGetRoomRepData: Bad arguments"},
             Case{"dkGetRoomAngle()", "0", "dkGetRoomAngle: Bad arguments"},
             Case{"dkSetGaugeValue(1, " + k + ", 'x')", kNone, "dkSetGaugeValue: Bad arguments"},
         })
    {
        // The whole list is compared below, so a text left by the previous row would fail this
        // one.
        m_asserts.Clear();
        EXPECT_EQ(Lua(Answer(c.call, c.result)), Result(c.result)) << c.call;
        EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{c.message}) << c.call;
    }
    // The missing flag reads false, the mistyped value 0.
    EXPECT_FALSE(kitchen->IsBusy());
    EXPECT_FLOAT_EQ(kitchen->GetGaugeValue(), 0.0f);
    // dkBeginRoomDeactivate without its value and the faulty activation calls leave the active
    // state alone.
    EXPECT_TRUE(kitchen->IsActive());
}
} // namespace

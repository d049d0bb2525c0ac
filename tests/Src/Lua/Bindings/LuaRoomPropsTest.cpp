// The room script functions of props and interest points: the points' cells and destruction
// animation names, prop animations by name with their flags and lengths, the destruction sound,
// the destroyed marks, and the gameplay props shown, placed, turned, moved, held and sat on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Common/Crc32.h"
#include "Common/Math/FixedVector3.h"
#include "Src/Actors/Character/ActorWeapon.h"
#include "Src/Actors/Room/ActorRoom.h"
#include "Src/Actors/Squad/PropMove.h"
#include "Src/Level/LevelNode.h"
#include "Src/Lua/Bindings/LuaRoomFixture.h"

using namespace Gnar;

namespace
{
// Runs the dk functions for interest points and props as Lua text, on rooms whose id replaces %r
// in the call, and checks the answers against the C++ objects behind them. Interest points are
// addressed by kind and index, gameplay props by group and item, both counted from zero. Animation
// tests read the current state of the shared Prop(), sounds land in the host's list and refusals
// in the assert messages. These outlive a single call, so the tests reset or clear them where an
// earlier result could pass for a new one.
class LuaRoomPropsTest : public LuaTest::CLuaRoomTest
{
protected:
    // A playing animation is known by the hash of its name, so tests hash the expected name to
    // compare it. The start value belongs to the hash: another one would give different ids for
    // the same names.
    static uint32_t Crc(const char* name) { return Common::Crc32String(name, 0xFFFFFFFFu); }
};

// Checks counts and cells of interest points, including kinds and indices that do not exist. Those
// give 0 or a pair of zeros, without an assert text.
TEST_F(LuaRoomPropsTest, InterestPointsGiveTheirCellsByKindAndIndex)
{
    CActorRoom* kitchen = Built("kitchen.room", 4, 4);
    // The expected text is built from the room's own cells in the form that table.concat gives, so
    // the test does not depend on fixed cell numbers.
    const std::string cell = std::to_string(kitchen->GetInterestCell(InterestUser, 1)) + "," +
                             std::to_string(kitchen->GetInterestTargetCell(InterestUser, 1));
    // A missing point also answers "0,0". If the real cells were zero too, the rows below could
    // not tell a found point from a missing one.
    ASSERT_NE(cell, "0,0");
    struct Case
    {
        std::string call;
        std::string result;
    };
    // Kind 5 has two points, so index 1 is the last valid one, and 2 and -1 fall just outside on
    // either side.
    for (const Case& c :
         {Case{"dkGetInterestCellCount(1, %r, 5)", "2"}, Case{"dkGetInterestCellCount(1, %r, 0)", "1"},
          Case{"dkGetInterestCellCount(1, %r, 1)", "2"}, Case{"dkGetInterestCellCount(1, %r, 7)", "0"},
          Case{"dkGetInterestCellCount(1, %r, 10)", "0"}, Case{"dkGetInterestCellCount(1, %r, -1)", "0"},
          Case{"dkGetInterestCellCount(1, 999, 5)", "0"},
          Case{"table.concat({dkGetInterestCell(1, %r, 5, 1)}, ',')", cell},
          Case{"table.concat({dkGetInterestCell(1, %r, 5, 2)}, ',')", "0,0"},
          Case{"table.concat({dkGetInterestCell(1, %r, 5, -1)}, ',')", "0,0"},
          Case{"table.concat({dkGetInterestCell(1, %r, -3, 0)}, ',')", "0,0"},
          Case{"table.concat({dkGetInterestCell(1, 999, 5, 0)}, ',')", "0,0"}})
        EXPECT_EQ(On(*kitchen, c.call), c.result) << c.call;
    EXPECT_TRUE(m_asserts.Messages().empty());
}

// Plays a prop's clip by name and checks which animation, flags and speed arrive at the prop, then
// goes through the names, points and rooms for which nothing can play.
TEST_F(LuaRoomPropsTest, APropAnimationPlaysByNameWithItsFlagsAndAnswersItsLength)
{
    CActorRoom* room = Animated();
    EXPECT_EQ(On(*room, "dkGetDestructionAnim(1, %r, 1, 1)"), "shelf_falls");
    // A known room with a bad index returns an actual nil, since tostring raises an error when it
    // gets no value at all. The unknown room below returns no value, which select('#', ...) shows
    // as 0.
    EXPECT_EQ(On(*room, "tostring(dkGetDestructionAnim(1, %r, 1, 2))"), "nil");
    EXPECT_EQ(On(*room, "tostring(dkGetDestructionAnim(1, %r, 1, -1))"), "nil");
    EXPECT_EQ(Lua("select('#', dkGetDestructionAnim(1, 999, 1, 0))"), "0");
    struct Case
    {
        std::string arguments;
        std::string length;
        int16_t flags;
        float speed;
    };
    // Hold, then loop with eight arguments; with nine the ninth restarts and the eighth is unread.
    for (const Case& c :
         {Case{"0.5, true", "2", CActorRoom::kPropHold, 0.5f},
          Case{"1, false, true", "2", CActorRoom::kPropLoop, 1.0f},
          Case{"1.5, true, true", "2", CActorRoom::kPropHold | CActorRoom::kPropLoop, 1.5f},
          Case{"2, false, true, true", "2", 0, 2.0f}, Case{"3, true, true, false", "2", 2, 3.0f}})
    {
        SCOPED_TRACE(c.arguments);
        // Puts a different animation on the prop before each case. Otherwise the id left by the
        // previous case would satisfy the check even if the call played nothing.
        Prop().Play(0, 0, 1.0f, 0.0f, true);
        EXPECT_EQ(On(*room, "dkRoomPlayPropAnim(1, %r, 1, 0, 'destruction', " + c.arguments + ")"), c.length);
        EXPECT_EQ(Prop().GetCurrent().m_uAnimationId, Crc("destruction"));
        EXPECT_EQ(Prop().GetCurrent().m_iFlags, c.flags);
        EXPECT_FLOAT_EQ(Prop().GetCurrent().m_fSpeed, c.speed);
    }
    // The clip was started through point 0 and is found through point 1, so playing at one point
    // also changes what the other shows.
    EXPECT_EQ(On(*room, "dkIsRoomPropAnim(1, %r, 1, 1, 'destruction')"), "true")
        << "the points share the prop";
    EXPECT_EQ(On(*room, "dkIsRoomPropAnim(1, %r, 1, 1, 'idle')"), "false");
    EXPECT_EQ(On(*room, "dkIsRoomPropAnim(1, %r, 1, 2, 'destruction')"), "false");
    // Four ways to find nothing to play: an unknown clip, an index past the points, a kind without
    // a prop and an unknown room. Each answers 0 and, as the last check shows, leaves no assert
    // text.
    EXPECT_EQ(On(*room, "dkRoomPlayPropAnim(1, %r, 1, 0, 'nosuchclip', 1, false)"), "0");
    EXPECT_EQ(On(*room, "dkRoomPlayPropAnim(1, %r, 1, 2, 'destruction', 1, false)"), "0");
    EXPECT_EQ(On(*room, "dkRoomPlayPropAnim(1, %r, 0, 0, 'destruction', 1, false)"), "0");
    EXPECT_EQ(Lua("dkRoomPlayPropAnim(1, 999, 1, 0, 'destruction', 1, false)"), "0");
    EXPECT_TRUE(m_asserts.Messages().empty());
}

// Here the caller gives a duration, and the speed is worked out from the clip's length.
TEST_F(LuaRoomPropsTest, ATimedPropAnimationLastsThatLongAndATimeOfZeroPlaysNothing)
{
    CActorRoom* room = Animated();
    struct Case
    {
        std::string arguments;
        float speed;
        int16_t flags;
    };
    // Speed is length divided by time. For the clip of length 2, a time of 4 gives 0.5, a time of
    // 0.5 gives 4, and -10 gives -0.2, so a negative time is accepted and turns the speed
    // negative.
    for (const Case& c : {Case{"4, false", 0.5f, 0}, Case{"0.5, true", 4.0f, CActorRoom::kPropHold},
                          Case{"-10, false", -0.2f, 0}})
    {
        SCOPED_TRACE(c.arguments);
        // Unlike dkRoomPlayPropAnim, the timed call returns no value, so a script cannot tell from
        // the answer whether anything played.
        EXPECT_EQ(
            On(*room, "select('#', dkRoomPlayPropAnimTime(1, %r, 1, 1, 'destruction', " + c.arguments + "))"),
            "0");
        EXPECT_EQ(Prop().GetCurrent().m_uAnimationId, Crc("destruction"));
        EXPECT_FLOAT_EQ(Prop().GetCurrent().m_fSpeed, c.speed);
        EXPECT_EQ(Prop().GetCurrent().m_iFlags, c.flags);
    }
    EXPECT_TRUE(m_asserts.Messages().empty());
    // A time of 0 has no quotient, so the call is refused with a text, and the speed of -0.2 from
    // the last case has to survive it.
    On(*room, "dkRoomPlayPropAnimTime(1, %r, 1, 1, 'destruction', 0, false)");
    EXPECT_EQ(m_asserts.Messages(),
              std::vector<std::string>{"dkRoomPlayPropAnimTime: a time of 0 plays nothing"});
    EXPECT_FLOAT_EQ(Prop().GetCurrent().m_fSpeed, -0.2f) << "what played goes on";
}

// Covers the sound of a breaking prop and the list of destroyed marks, which has one entry per
// point and is changed by index.
TEST_F(LuaRoomPropsTest, TheDestructionSoundIsThePropsAndDestroyedMarksKeepTheirPoints)
{
    CActorRoom* room = Animated();
    On(*room, "dkRoomPlayPropDestruct(1, %r, 1, 0)");
    EXPECT_EQ(m_host.m_kSounds, std::vector<std::string>{"shelf_breaks"});
    On(*room, "dkRoomPlayPropDestruct(1, %r, 1, 2)");
    On(*room, "dkRoomPlayPropDestruct(1, %r, 0, 0)");
    EXPECT_EQ(m_host.m_kSounds.size(), 1u) << "no prop, no sound";
    EXPECT_TRUE(m_asserts.Messages().empty());
    // An extra argument stops this function completely, whereas dkGetDestructionAnim leaves its
    // text and still answers.
    On(*room, "dkRoomPlayPropDestruct(1, %r, 1, 0, 1)");
    EXPECT_EQ(m_host.m_kSounds.size(), 1u) << "five arguments do nothing";
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"dkRoomPlayPropDestruct: Bad Arguments"});

    // Reads both marks and the list's length in one string, so a lost, moved or added entry shows
    // up in the same comparison.
    const std::string marks =
        "table.concat({tostring(dkGetDestroyedInterests(1, %r)[1]), "
        "tostring(dkGetDestroyedInterests(1, %r)[2]), #dkGetDestroyedInterests(1, %r)}, ',')";
    EXPECT_EQ(On(*room, marks), "false,false,2");
    // The function counts points from 0 and the Lua table from 1, so marking point 1 turns the
    // second entry true.
    On(*room, "dkAddDestroyedInterest(1, %r, 1)");
    EXPECT_EQ(On(*room, marks), "false,true,2");
    m_asserts.Clear();
    // Indices on either side of the two points are refused by the array. The marks read afterwards
    // show that the list neither grew nor changed.
    On(*room, "dkAddDestroyedInterest(1, %r, 2)");
    On(*room, "dkAddDestroyedInterest(1, %r, -1)");
    EXPECT_EQ(m_asserts.Messages(),
              (std::vector<std::string>{"TArray Index out of range", "TArray Index out of range"}));
    EXPECT_EQ(On(*room, marks), "false,true,2");
    EXPECT_EQ(Lua("#dkGetDestroyedInterests(1, 999)"), "0");
}

// Sets visibility, position and orientation of single props by group and item, reads them back on
// both sides, and then tries addresses outside the groups and items.
TEST_F(LuaRoomPropsTest, GameplayPropsShowPlaceAndTurnByGroupAndItem)
{
    CActorRoom* stock = Built("stockroom.room", 4, 4);
    // Hiding everything first gives a known start, so the later call for group 1, item 2 can be
    // seen to show that item and not its neighbour.
    On(*stock, "dkSetAllGameplayPropsVisible(1, %r, false)");
    for (int g = 0; g < 3; ++g)
        for (int k = 0; k < stock->GetGameplayProps(g).Count(); ++k)
            EXPECT_FALSE(stock->GetGameplayProps(g).GetAt(k)->IsVisible()) << g << ", " << k;
    On(*stock, "dkSetGameplayPropVisible(1, %r, 1, 2, true)");
    EXPECT_TRUE(stock->GetGameplayProps(1).GetAt(2)->IsVisible());
    EXPECT_FALSE(stock->GetGameplayProps(1).GetAt(1)->IsVisible());

    On(*stock, "dkSetGameplayPropPosition(1, %r, 1, 2, 10.5, -20, 30)");
    // The three numbers are exact as floats, so they can be compared without tolerance and come
    // back to Lua as the same text.
    EXPECT_EQ(stock->GetGameplayPropPosition(1, 2), Common::Vector3(10.5f, -20.0f, 30.0f));
    EXPECT_EQ(On(*stock, "table.concat({dkGetGameplayPropPosition(1, %r, 1, 2)}, ',')"), "10.5,-20,30");
    // Given and answered w first; kept as (x, y, z, w).
    On(*stock, "dkSetGameplayPropOrientation(1, %r, 1, 2, 0.5, 0.25, -0.5, 0.75)");
    EXPECT_EQ(stock->GetGameplayPropOrientation(1, 2), Common::Quaternion(0.25f, -0.5f, 0.75f, 0.5f));
    EXPECT_EQ(On(*stock, "table.concat({dkGetGameplayPropOrientation(1, %r, 1, 2)}, ',')"),
              "0.5,0.25,-0.5,0.75");
    // The default is the identity in the same order, w first, so 1 leads the text.
    EXPECT_EQ(Lua("table.concat({dkGetGameplayPropOrientation(1, 999, 1, 2)}, ',')"), "1,0,0,0");
    EXPECT_EQ(Lua("table.concat({dkGetGameplayPropPosition(1, 999, 1, 2)}, ',')"), "0,0,0");
    EXPECT_TRUE(m_asserts.Messages().empty());

    struct Case
    {
        std::string at;
        std::string message;
    };
    // Group 1 has three items, making 3 the first index past them. Groups and items have their own
    // texts, so the message tells which index was wrong.
    for (const Case& c : {Case{"4, 0", "Prop Index out of range"}, Case{"-1, 0", "Prop Index out of range"},
                          Case{"1, 3", "item Index out of range"}, Case{"1, -1", "item Index out of range"}})
    {
        m_asserts.Clear();
        EXPECT_EQ(On(*stock, "table.concat({dkGetGameplayPropOrientation(1, %r, " + c.at + ")}, ',')"),
                  "1,0,0,0");
        // Stops here when no message came, because the next line reads the first entry. Further
        // messages are allowed, as only the first is compared.
        ASSERT_FALSE(m_asserts.Messages().empty()) << c.at;
        EXPECT_EQ(m_asserts.Messages()[0], c.message) << c.at;
    }
}

// Moves are kept in a list per room, and a new move of an item does not replace its earlier one.
// Stopping an item therefore has to remove all its entries.
TEST_F(LuaRoomPropsTest, MovesOfOneItemAllGoOnStop)
{
    CActorRoom* stock = Built("stockroom.room", 4, 4);
    // After group and item come the target cell, a height and the speed: the checks below find 100
    // in the target's z and 50 as the speed.
    On(*stock, "dkMoveGameplayProp(1, %r, 0, 1, " + std::to_string(Cell(2, 2)) + ", 100, 50)");
    On(*stock, "dkMoveGameplayProp(1, %r, 0, 1, " + std::to_string(Cell(3, 2)) + ", 0, 30)");
    On(*stock, "dkMoveGameplayProp(1, %r, 1, 0, " + std::to_string(Cell(2, 3)) + ", 10, 80)");
    // Two moves for item 1 of group 0 and one for item 0 of group 1 make three. It is an ASSERT
    // because the next line reads the first entry.
    ASSERT_EQ(stock->GetPropMoves().Count(), 3);
    // Refers to a move in the list, so it is read before the stop below takes that move out.
    const CActorRoom::PropMove& first = *stock->GetPropMoves()[0];
    EXPECT_EQ(first.GetObject(), stock->GetGameplayProp(0, 1));
    // The cell supplies x and y, and z is overwritten with the height in fixed-point units.
    Common::FixedVector3 target = Grid().CellToPosition(2, 2);
    target.z = 67108863; // 100 x 671088.625 + 0.5, truncated
    EXPECT_EQ(first.GetTarget(), target);
    EXPECT_FLOAT_EQ(first.GetSpeed(), 50.0f);
    // Of the three moves, two belong to the stopped item, which leaves the one of the other group.
    On(*stock, "dkStopGameplayPropMove(1, %r, 0, 1)");
    ASSERT_EQ(stock->GetPropMoves().Count(), 1);
    EXPECT_EQ(stock->GetPropMoves()[0]->GetObject(), stock->GetGameplayProp(1, 0));
    // The first call names item -1 and the second cell -5. Either is enough for no move to be
    // added.
    On(*stock, "dkMoveGameplayProp(1, %r, 0, -1, 40, 0, 30)");
    On(*stock, "dkMoveGameplayProp(1, %r, 0, 1, -5, 0, 30)");
    EXPECT_EQ(stock->GetPropMoves().Count(), 1) << "no item, no cell: no move";
}

// Attaches props to a unit's hands and then the unit to a prop, checking what is kept about the
// seat and when the unit is refused.
TEST_F(LuaRoomPropsTest, AHandTakesAGameplayPropAndAUnitSitsOnOne)
{
    CActorRoom* stock = Built("stockroom.room", 4, 4);
    const std::string unit = std::to_string(Unit("Imp.character", 3, 3));
    CActorCharacter& imp = *World().GetCharacterById(uint16_t(std::stoi(unit)));
    // The last argument is the hand, and hands are numbered 0 and 1. Number 2 must not end up in
    // the last valid hand, so hand 1 is checked to be empty.
    On(*stock, "dkEquipPropGameplay(1, %r, 1, 2, " + unit + ", 2)");
    EXPECT_EQ(imp.GetHand(1)->GetObject(), nullptr) << "no third hand";
    On(*stock, "dkEquipPropGameplay(1, %r, 1, 2, " + unit + ", 1)");
    EXPECT_EQ(imp.GetHand(1)->GetObject(), stock->GetGameplayProp(1, 2));
    On(*stock, "dkEquipPropGameplayBone(1, %r, 0, 0, " + unit + ", 0, 'hand_l')");
    EXPECT_EQ(imp.GetHand(0)->GetObject(), stock->GetGameplayProp(0, 0));
    EXPECT_TRUE(m_asserts.Messages().empty());

    // The leading 0 attaches and, further down, a leading 1 releases. The bone name is longer than
    // the seat can keep, so that the cut can be checked.
    On(*stock,
       "dkAttachCharacterToProp(0, 1, %r, 2, 1, " + unit + ", 'seat_long_node_name_that_goes_on_and_on')");
    const CActorCharacter::SRoomPropAttachment* seat = imp.GetRoomPropAttachment();
    ASSERT_NE(seat, nullptr);
    EXPECT_EQ(seat->m_iDungeon, 1);
    EXPECT_EQ(seat->m_iRoomId, int16_t(stock->GetId()));
    EXPECT_EQ(seat->m_iGroup, 2);
    EXPECT_EQ(seat->m_iItem, 1);
    EXPECT_STREQ(seat->m_szBone, "seat_long_node_name_that_goes_o") << "31 characters";
    ASSERT_NE(imp.GetRenderObject(), nullptr);
    // The unit stands at the prop's position straight after the call, without an update in
    // between.
    EXPECT_EQ(imp.GetRenderObject()->GetLink().GetPosition(),
              stock->GetGameplayProp(2, 1)->GetLink().GetPosition());
    // The unit is still seated, so the call leaves a text, but it goes through all the same: the
    // kept item changes from 1 to 0.
    On(*stock, "dkAttachCharacterToProp(0, 1, %r, 2, 0, " + unit + ", 'seat')");
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"Character already attached to a room prop"});
    EXPECT_EQ(imp.GetRoomPropAttachment()->m_iItem, 0);

    On(*stock, "dkAttachCharacterToProp(1, 1, %r, 2, 0, " + unit + ", 'seat')");
    // Releasing drops the attachment and also starts the slack_01 animation on the unit.
    EXPECT_EQ(imp.GetRoomPropAttachment(), nullptr);
    EXPECT_EQ(imp.GetAnim().GetCurrent().m_uAnimationId, Crc("slack_01"));

    // An attachable object takes no unit.
    m_asserts.Clear();
    // The unit was released just before, so an empty attachment after the next call means it was
    // refused and not that an old seat was lost.
    stock->GetGameplayProp(2, 0)->SetAttachable(true);
    On(*stock, "dkAttachCharacterToProp(0, 1, %r, 2, 0, " + unit + ", 'seat')");
    EXPECT_EQ(imp.GetRoomPropAttachment(), nullptr);
    EXPECT_EQ(m_asserts.Messages(),
              std::vector<std::string>{
                  "You can't attach an object to this. This is an attachable object (weapon...), so "
                  "its nodes are copied by its parent. Try to attach to the parent instead."});
    On(*stock, "dkAttachCharacterToProp(0, 1, 999, 2, 1, " + unit + ", 'seat')");
    On(*stock, "dkAttachCharacterToProp(0, 1, %r, 2, 1, 999, 'seat')");
    EXPECT_EQ(imp.GetRoomPropAttachment(), nullptr) << "unknown room or unit";
}

// Gives each function a missing, extra or mistyped argument or a bad dungeon index, and checks the
// answer together with the single assert text it leaves.
TEST_F(LuaRoomPropsTest, BadArgumentsShowTheFunctionsTextAndGiveTheDefault)
{
    CActorRoom* room = Animated();
    const std::string r = std::to_string(room->GetId());
    // A second room is needed because the rows on gameplay props address the stockroom, while
    // those on interest points and animations use the animated room.
    const std::string g = std::to_string(Built("stockroom.room", 10, 4)->GetId());
    const std::string range = "TArray Index out of range";
    struct Case
    {
        std::string call;
        std::string result;
        std::string message;
    };
    // Several functions carry on after their text. dkGetInterestCell without an index answers for
    // index 0, and dkRoomPlayPropAnim with six arguments, or with a number as the eighth, still
    // answers the length 2. The getters for position and orientation fall back to zeros and to the
    // identity.
    for (const Case& c : {
             // As in the other cases, the spelling counts: some functions write "Bad Arguments",
             // others "BadArguments" or "Bad arguments", and a change to one of them fails its
             // row.
             Case{"dkGetInterestCellCount(1, " + r + ")", "0", "dkGetInterestCellCount: Bad Arguments"},
             Case{"dkGetInterestCellCount(300, " + r + ", 1)", "0", range},
             Case{"table.concat({dkGetInterestCell(1, " + r + ", 1)}, ',')",
                  std::to_string(room->GetInterestCell(1, 0)) + "," +
                      std::to_string(room->GetInterestTargetCell(1, 0)),
                  "dkGetInterestCell: Bad Arguments"},
             Case{"dkGetDestructionAnim(1, " + r + ", 1, 0, 0)", "shelf_falls",
                  "dkGetDestructionAnim: Bad Arguments"},
             Case{"dkRoomPlayPropAnim(1, " + r + ", 1, 0, 'destruction', 1)", "2",
                  "dkRoomPlayPropAnim: Bad Arguments"},
             Case{"dkRoomPlayPropAnim(-1, " + r + ", 1, 0, 'destruction', 1, true)", "0", range},
             Case{"dkRoomPlayPropAnim(1, " + r + ", 1, 0, 'destruction', 1, true, 1)", "2",
                  "dkRoomPlayPropAnim: Bad Arguments"},
             Case{"dkRoomPlayPropAnimTime(1, " + r + ", 1, 0, {}, 1, true)", kNone,
                  "dkRoomPlayPropAnimTime: Bad Arguments"},
             Case{"dkIsRoomPropAnim(1, " + r + ", 1, 0)", "false", "dkIsRoomPropAnim: Bad Arguments"},
             Case{"dkRoomPlayPropDestruct(1, " + r + ", 1)", kNone, "dkRoomPlayPropDestruct: Bad Arguments"},
             Case{"dkSetAllGameplayPropsVisible(1, " + r + ")", kNone,
                  "dkSetAllGameplayPropsVisible: BadArguments"},
             Case{"dkSetGameplayPropVisible(1, " + g + ", 0, 0)", kNone,
                  "dkSetGameplayPropVisible: BadArguments"},
             Case{"dkSetGameplayPropPosition(1, " + g + ", 0, 0, 1, 2)", kNone,
                  "dkSetGameplayPropPosition: BadArguments"},
             Case{"table.concat({dkGetGameplayPropPosition(300, 1, 0, 0)}, ',')", "0,0,0", range},
             Case{"dkSetGameplayPropOrientation(1, " + g + ", 0, 0, 1, 0, 0)", kNone,
                  "dkSetGameplayPropOrientation: BadArguments"},
             Case{"table.concat({dkGetGameplayPropOrientation(1, " + g + ", 0)}, ',')", "1,0,0,0",
                  "dkGetGameplayPropOrientation: BadArguments"},
             Case{"dkMoveGameplayProp(1, " + g + ", 0, 0, 1, 2)", kNone, "dkMoveGameplayProp: BadArguments"},
             Case{"dkStopGameplayPropMove(1, " + g + ", 'a', 0)", kNone,
                  "dkStopGameplayPropMove: BadArguments"},
             Case{"dkEquipPropGameplay(1, " + g + ", 0, 0, 1)", kNone, "dkEquipPropGameplay: BadArguments"},
             Case{"dkEquipPropGameplayBone(1, " + g + ", 0, 0, 1, 0)", kNone,
                  "dkEquipPropGameplayBone: BadArguments"},
             Case{"dkAttachCharacterToProp(0, 1, " + g + ", 0, 0, 1)", kNone,
                  "dkAttachCharacterToProp: BadArguments"},
             Case{"#dkGetDestroyedInterests(1)", "0", "dkGetDestroyedInterests: Bad arguments"},
             Case{"dkAddDestroyedInterest(1, " + r + ")", kNone, "dkAddDestroyedInterest: Bad arguments"},
         })
    {
        // Texts of the previous row would otherwise add to the vector, which has to hold exactly
        // one.
        m_asserts.Clear();
        EXPECT_EQ(Lua(Answer(c.call, c.result)), Result(c.result)) << c.call;
        EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{c.message}) << c.call;
    }
}
} // namespace

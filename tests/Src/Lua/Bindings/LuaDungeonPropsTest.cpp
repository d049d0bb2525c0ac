// The prop script functions on the room-build fixture's world: props made active or not, their
// cells, flags and interest entries, and the faults of bad dungeons, ids and arguments; and on
// the sample level, where props have their states, their animation and their zones: states
// shown and hidden, health reset, team colours, animations paused and resumed, moves stopped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Common/Crc32.h"
#include "Platform/Skeleton/AnimationControl.h"
#include "Src/Actors/Anim/PropAnim.h"
#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Actors/Dungeon/DungeonFixture.h"
#include "Src/Actors/Dungeon/DungeonProps.h"
#include "Src/Gfx/Object.h"
#include "Src/Lua/Bindings/LuaWorldFixture.h"
#include "Src/Navigation/NavCell.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Navigation/NavZone.h"
#include "ZorRenderer/SkeletonAnimSet.h"

using namespace Gnar;

namespace
{
// Rests on the Lua world fixture, whose Call fills a cell or a prop id into the script text, while
// Lua takes the text as it stands; both hand the result back as text.
class LuaDungeonPropsTest : public LuaTest::CLuaWorldTest
{
protected:
    // Turns the script's textual id back into the dungeon's prop. The result is null when no prop
    // has that id, so a test asserts on it before reading through it.
    CDungeonProps* PropOf(const std::string& id)
    {
        return World().GetDungeon(kDungeon)->GetProp(uint16_t(std::stoi(id)));
    }
};

TEST_F(LuaDungeonPropsTest, APropIsMadeActiveUnlessAFifthArgumentSaysNot)
{
    struct Case
    {
        const char* call;
        // Expected activity, held against the prop itself and against the script's own answer, so
        // the two cannot drift apart.
        bool active;
    };
    const Case cases[] = {
        {"dkCreateProp('Crate', 1, %d, 0)", true},
        {"dkCreateProp('Crate', 1, %d, 0, 0)", false},
        {"dkCreateProp('Crate', 1, %d, 0, 1)", true},
        {"dkCreateProp('Crate', 1, %d, 2147483647)", true}, // turned by the dungeon's turn on top
    };
    for (const Case& c : cases)
    {
        const std::string id = Call(c.call, Index(3, 4));
        // A failed creation gives the script 0. The assertion ends the test here, before the null
        // prop would be read below.
        ASSERT_NE(id, "0") << c.call;
        ASSERT_NE(PropOf(id), nullptr) << c.call;
        EXPECT_EQ(PropOf(id)->IsActive(), c.active) << c.call;
        EXPECT_EQ(Lua("dkIsPropActive(1, " + id + ")"), c.active ? "true" : "false") << c.call;
        EXPECT_EQ(Lua("dkGetPropCell(1, " + id + ")"), std::to_string(Index(3, 4))) << c.call;
    }
    EXPECT_EQ(Call("dkCreateProp('nosuch', 1, %d, 0)", Index(3, 4)), "0");
    // One prop from each of the four cases, all on cell (3, 4): props may share a cell, and the
    // unknown name has added none.
    EXPECT_EQ(World().GetDungeon(kDungeon)->GetProps().Count(), 4);
}

TEST_F(LuaDungeonPropsTest, FlagsAndEntriesOfAPropAndTheDefaultsWithoutIt)
{
    const std::string id = Call("dkCreateProp('Crate', 1, %d, 0)", Index(3, 4));
    ASSERT_NE(id, "0");
    Lua("dkSetPropActive(1, " + id + ", false)");
    EXPECT_FALSE(PropOf(id)->IsActive());
    Lua("dkSetPropActive(1, " + id + ", true)");
    EXPECT_TRUE(PropOf(id)->IsActive());
    // The list is emptied first because the comparison below is with the whole list, not a search
    // in it.
    m_asserts.Clear();
    // A negative dungeon gives a message and leaves the prop alone, so it must still be active
    // afterwards.
    Lua("dkSetPropActive(-1, " + id + ", false)");
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"Invalid dungeon id"});
    EXPECT_TRUE(PropOf(id)->IsActive());

    // The function returns two numbers, which table.concat joins into one text. A prop without an
    // entry at index 5 gives the pair 0,0, the same as a missing prop does.
    EXPECT_EQ(Lua("table.concat({dkGetPropInterestCell(1, " + id + ", 5)}, ',')"), "0,0");
    EXPECT_EQ(Lua("table.concat({dkGetPropInterestCell(1, 4242)}, ',')"), "0,0");
    // No prop has the id 4242. Each query then falls back to a plain default, so 0 may mean either
    // cell or state 0 or no such prop.
    EXPECT_EQ(Lua("dkGetPropCell(1, 4242)"), "0");
    EXPECT_EQ(Lua("dkGetPropStateCount(1, 4242)"), "0");
    EXPECT_EQ(Lua("dkGetPropState(1, 4242)"), "0");
    EXPECT_EQ(Lua("dkIsPropActive(1, 4242)"), "false");

    // The prop stands in the query's own zone: no zone to cross, none kept.
    EXPECT_EQ(Call("#dkGetPropsInRange(1, %d, 399, false)", Index(3, 4)), "0");
    m_asserts.Clear();
    // The range of 800 would allow two zones, but dungeon 300 lies past the array: the script gets
    // an empty table and a message, not an error that stops it.
    EXPECT_EQ(Call("#dkGetPropsInRange(300, %d, 800, false)", Index(3, 4)), "0");
    EXPECT_TRUE(m_asserts.Contains("TArray Index out of range"));

    m_asserts.Clear();
    EXPECT_EQ(Lua("dkIsPropActive(300, " + id + ")"), "false");
    EXPECT_TRUE(m_asserts.Contains("TArray Index out of range"));
    m_asserts.Clear();
    // Five arguments are one fewer than the playing call in the level test below, which also
    // passes a sixth, and the call is refused with its message.
    Lua("dkPlayPropAnim(1, " + id + ", 'idle', 1, true)");
    EXPECT_TRUE(m_asserts.Contains("dkPlayPropAnim: Bad Arguments"));
    m_asserts.Clear();
    Lua("dkShowProp(1, " + id + ", 1)");
    EXPECT_TRUE(m_asserts.Contains("dkShowProp: Bad Arguments"));

    // A prop without state objects has no state to show, hide or attach.
    for (const char* call :
         {"dkSetPropState(1, %d, 0)", "dkSetPropState(1, %d, -1)", "dkForcePropStateVisible(1, %d, 0, true)",
          "dkAttachPropStateToMain(1, %d, 0, true)"})
    {
        // Emptied for each call, so that every one of the four must give exactly one message of
        // its own.
        m_asserts.Clear();
        Call(call, std::stoi(id));
        EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"No such prop state: nothing changed"})
            << call;
    }
    // Neither the refused state 0 nor the refused -1 has moved the state number.
    EXPECT_EQ(PropOf(id)->GetState(), 0);

    Lua("dkDestroyProp(1, " + id + ")");
    // After the destruction the id leads to null; a script that keeps it gets the defaults checked
    // above.
    EXPECT_EQ(World().GetDungeon(kDungeon)->GetProp(uint16_t(std::stoi(id))), nullptr);
}
// Four zones side by side in columns of three cells, each the next one's neighbour; a crate
// in the middle of each, the query in the first.
TEST_F(LuaDungeonPropsTest, ARangeAllowsOneZoneOfPathPerFourHundredUnits)
{
    // A 12 by 12 grid divides evenly into four zones of three columns.
    SetOpenGrid(12);
    for (int32_t i = 0; i < Grid().GetCellCount(); ++i)
        Grid().GetCell(i)->m_iZone = 0;
    int16_t zones[4];
    for (int16_t& zone : zones)
        zone = Grid().AddZone();
    // Integer division picks the zone: columns 0 to 2 give 0, 3 to 5 give 1, and 9 to 11 give 3.
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 12; ++x)
            Grid().SetCellZone(*At(x, y), zones[x / 3]);
    std::vector<std::string> crates;
    for (int k = 0; k < 4; ++k)
    {
        // The zone's centre is set by hand to the crate's cell, at columns 1, 4, 7 and 10 of row
        // 5.
        Grid().GetZone(zones[k])->m_iCentreCell = Index(3 * k + 1, 5);
        crates.push_back(Call("dkCreateProp('Crate', 1, %d, 0)", Index(3 * k + 1, 5)));
        ASSERT_NE(crates.back(), "0");
    }
    const std::string query = std::to_string(Index(0, 5));
    // Gives the kept ids joined by commas, so the expectations below fix their order as well as
    // their number.
    const auto kept = [&](int range, bool ladders)
    {
        return Lua("table.concat(dkGetPropsInRange(1, " + query + ", " + std::to_string(range) + ", " +
                   (ladders ? "true" : "false") + "), ',')");
    };
    // Crates 1, 2 and 3 stand 400, 700 and 1000 units away, one, two and three zones on; crate
    // 0 stands in the query's zone.
    EXPECT_EQ(kept(399, false), "") << "no zone allowed";
    // 800 / 400 allows two zones of path: crate 1 is one zone on and crate 2 two. Crate 0 is
    // missing although it is nearest, because no zone is crossed to reach it.
    EXPECT_EQ(kept(800, false), crates[1] + "," + crates[2]);
    // 1199 / 400 is still 2 in whole numbers, so crate 3, three zones on, is left out at a
    // distance of 1000.
    EXPECT_EQ(kept(1199, false), crates[1] + "," + crates[2]) << "two zones, though crate 3 is in reach";
    // One unit more makes 1200 / 400 = 3, and crate 3 comes in.
    EXPECT_EQ(kept(1200, false), crates[1] + "," + crates[2] + "," + crates[3]);
    EXPECT_EQ(kept(1200, true), "") << "only ladders, and none is";
    // An inactive crate is never kept.
    Lua("dkSetPropActive(1, " + crates[1] + ", false)");
    // Crate 2 stays although the crate on the way to it is inactive: activity is judged for each
    // prop by itself.
    EXPECT_EQ(kept(800, false), crates[2]);
}

// A script host on a world whose dungeons stand on the sample levels.
class LuaLevelPropsTest : public DungeonTest::CDungeonLevelTest
{
protected:
    static constexpr int8_t kDungeon = 1;

    // The order matters: the binding context is built on the world and then attached to a running
    // Lua state. What Lua prints to stderr while starting is captured and dropped.
    void SetUp() override
    {
        InitWorld();
        ::testing::internal::CaptureStderr();
        m_lua.StartLua("");
        ::testing::internal::GetCapturedStderr();
        m_pContext = std::make_unique<CLuaBindingContext>(World());
        m_pContext->Attach(&m_lua);
        // Kept for Cell, which needs the grid's width. The assertion stops the setup if the
        // dungeon has no grid.
        m_pGrid = World().GetDungeon(kDungeon)->GetGrid();
        ASSERT_NE(m_pGrid, nullptr);
    }
    // The session is cleared while the context still exists. The animation sets are shared by file
    // name, so without their release the clip given by one test would still be there for the next.
    void TearDown() override
    {
        m_pSession->Clear();
        m_pContext.reset();
        ZorRenderer::SkeletonAnimSet::ReleaseAll();
    }
    std::string Lua(const std::string& expression) { return LuaTest::Eval(m_lua.GetState(), expression); }
    // Cells are numbered row by row: the row times the grid's width, plus the column.
    int32_t Cell(int32_t x, int32_t y) const { return y * m_pGrid->GetWidth() + x; }
    // A prop made by the script on the cell; its id as the script has it.
    std::string Make(const char* name, int32_t cell)
    {
        const std::string id =
            Lua(std::string("dkCreateProp('") + name + "', 1, " + std::to_string(cell) + ", 0)");
        // An expectation and not an assertion, since gtest's fatal assertions only work in
        // functions returning void. After a failure the test runs on with the id 0.
        EXPECT_NE(id, "0") << name;
        return id;
    }
    // Gives a reference, unlike the helper of the same name above, so the prop must exist: a
    // missing one would be a null dereference.
    CDungeonProps& PropOf(const std::string& id)
    {
        return *World().GetDungeon(kDungeon)->GetProp(uint16_t(std::stoi(id)));
    }
    // For the functions that take just the dungeon and the prop; those with more arguments are
    // written out in the tests.
    std::string On(const std::string& id, const char* call)
    {
        return Lua(std::string(call) + "(1, " + id + ")");
    }

    // Declared before the context, so it is destroyed after it, and the context never outlives the
    // Lua state it is attached to.
    CLuaManager m_lua;
    std::unique_ptr<CLuaBindingContext> m_pContext;
    CNavMap* m_pGrid = nullptr;
};

TEST_F(LuaLevelPropsTest, AStateShownReadsBackAndAllHiddenReadsMinusOne)
{
    const std::string crate = Make("Crate", Cell(8, 9));
    EXPECT_EQ(On(crate, "dkGetPropStateCount"), "4");
    EXPECT_EQ(On(crate, "dkGetPropState"), "0");
    Lua("dkSetPropState(1, " + crate + ", 2)");
    EXPECT_EQ(On(crate, "dkGetPropState"), "2");
    EXPECT_EQ(PropOf(crate).GetState(), 2);
    // Hides the four states one by one. With no state object showing, the script reads -1.
    for (int state = 0; state < 4; ++state)
        Lua("dkForcePropStateVisible(1, " + crate + ", " + std::to_string(state) + ", false)");
    EXPECT_EQ(On(crate, "dkGetPropState"), "-1");
    Lua("dkForcePropStateVisible(1, " + crate + ", 3, true)");
    EXPECT_EQ(On(crate, "dkGetPropState"), "3");
    // A state past the last changes nothing.
    m_asserts.Clear();
    Lua("dkSetPropState(1, " + crate + ", 4)");
    EXPECT_TRUE(m_asserts.Contains("No such prop state: nothing changed"));
    // Still the 2 set by dkSetPropState, though the script has just read 3: forcing visibility
    // changes what shows, not the prop's own state number.
    EXPECT_EQ(PropOf(crate).GetState(), 2);
}

TEST_F(LuaLevelPropsTest, HealthIsResetToTheSheetsWithoutChangingStateOrActivity)
{
    const std::string crate = Make("Crate", Cell(8, 9));
    // 90 to 40 crosses the threshold 60 of state 1.
    Lua("dkHitProp(1, " + crate + ", 50, 0)");
    // 90 - 50 = 40, which lies below 60, hence state 1 on the next line.
    ASSERT_EQ(PropOf(crate).GetHealth(), 40);
    ASSERT_EQ(PropOf(crate).GetState(), 1);
    On(crate, "dkResetPropHP");
    EXPECT_EQ(PropOf(crate).GetHealth(), 90);
    // 90 is above the threshold again, yet the state does not go back: the reset touches the
    // health alone.
    EXPECT_EQ(PropOf(crate).GetState(), 1);
    EXPECT_TRUE(PropOf(crate).IsActive());
    // A destroyed crate gets its health back and stays inactive.
    Lua("dkHitProp(1, " + crate + ", 95, 0)");
    // 95 is more than the 90 left, so the hit destroys the crate, which shows as inactivity; the
    // prop itself can still be reached by its id.
    ASSERT_FALSE(PropOf(crate).IsActive());
    On(crate, "dkResetPropHP");
    EXPECT_EQ(PropOf(crate).GetHealth(), 90);
    EXPECT_FALSE(PropOf(crate).IsActive());
    m_asserts.Clear();
    Lua("dkResetPropHP(1)");
    EXPECT_TRUE(m_asserts.Contains("dkResetPropHP: Bad arguments"));
}

TEST_F(LuaLevelPropsTest, APropTakesTheColourOfTheDungeonNamedThird)
{
    const std::string crate = Make("Crate", Cell(8, 9));
    // The crate stands in dungeon 1, so a colour from dungeon 2 shows that the third argument
    // chooses it. The three parts differ, which would reveal swapped channels, and are exact as
    // floats.
    World().GetDungeon(2)->SetColour({0.25f, 0.5f, 0.75f});
    Lua("dkSetPropTeamColor(1, " + crate + ", 2)");
    ASSERT_EQ(PropOf(crate).GetStateObjects().Count(), 4);
    // All four state objects must carry the colour, the hidden ones too, or the crate would change
    // colour with its state.
    for (const Gfx::CObject* object : PropOf(crate).GetStateObjects())
    {
        const Gfx::CObject::SMaterialParameter* paint = object->FindMaterialParameter("PAINTCOLOR10");
        ASSERT_NE(paint, nullptr);
        EXPECT_EQ(paint->m_value.x, 0.25f);
        EXPECT_EQ(paint->m_value.y, 0.5f);
        EXPECT_EQ(paint->m_value.z, 0.75f);
    }
    // A colour dungeon past the array: its message, nothing painted.
    World().GetDungeon(2)->SetColour({1.0f, 1.0f, 1.0f});
    m_asserts.Clear();
    Lua("dkSetPropTeamColor(1, " + crate + ", 300)");
    EXPECT_TRUE(m_asserts.Contains("TArray Index out of range"));
    // Dungeon 2 is white by now, but the crate keeps 0.25: the colour is taken at the time of the
    // call and does not follow the dungeon.
    EXPECT_EQ(PropOf(crate).GetStateObjects()[0]->FindMaterialParameter("PAINTCOLOR10")->m_value.x, 0.25f);
}

TEST_F(LuaLevelPropsTest, AnAnimationStartedAtTwoPausesAndResumesAtOne)
{
    // The flag's waving clip, given in code: the object loads with it.
    ZorRenderer::SkeletonAnimSet::Retrieve("anims/koth_flag.anm")
        .SetAnimation(Common::Crc32Strings("wave", nullptr, 0xFFFFFFFFu), Skeleton::Animation(2.0f, {}));
    // Made only after the clip is in the shared set, as the object looks for its animations when
    // it loads.
    const std::string flag = Make("KOTHFlag", Cell(5, 5));
    CPropAnim* anim = PropOf(flag).GetAnimation();
    ASSERT_NE(anim, nullptr);
    // The object is loaded by an update; the test needs it loaded before it can play a clip.
    anim->GetObject()->Update();
    ASSERT_TRUE(anim->GetObject()->IsLoaded());
    Lua("dkPlayPropAnim(1, " + flag + ", 'wave', 2, false, true)");
    ASSERT_NE(anim->GetCurrent().m_pControl, nullptr);
    EXPECT_EQ(anim->GetCurrent().m_iFlags, 1) << "loop, and never the end without fade";
    EXPECT_EQ(anim->GetCurrent().m_pControl->GetPlaybackSpeed(), 2.0f);
    On(flag, "dkPausePropAnim");
    // Pausing is a playback speed of 0, set both in the control and in the entry's own speed; the
    // control itself stays in place.
    EXPECT_EQ(anim->GetCurrent().m_pControl->GetPlaybackSpeed(), 0.0f);
    EXPECT_EQ(anim->GetCurrent().m_fSpeed, 0.0f);
    On(flag, "dkResumePropAnim");
    // Resuming sets 1 and does not bring back the 2 the clip was started with.
    EXPECT_EQ(anim->GetCurrent().m_pControl->GetPlaybackSpeed(), 1.0f);
    EXPECT_EQ(anim->GetCurrent().m_fSpeed, 1.0f);
    // Once stopped nothing plays: pausing changes nothing.
    On(flag, "dkStopPropAnim");
    // Stopping drops the control, unlike pausing, so anything that reads it must allow for null.
    EXPECT_EQ(anim->GetCurrent().m_pControl, nullptr);
    On(flag, "dkPausePropAnim");
    EXPECT_EQ(anim->GetCurrent().m_pControl, nullptr);
    m_asserts.Clear();
    Lua("dkResumePropAnim(1)");
    EXPECT_TRUE(m_asserts.Contains("dkResumePropAnim: Bad Arguments"));
}

TEST_F(LuaLevelPropsTest, AStoppedMoveEndsWhereThePropStands)
{
    const std::string crate = Make("Crate", Cell(8, 9));
    // Ten cells along one column, far enough that the crate is still under way when it is stopped.
    Lua("dkMoveProp(1, " + crate + ", " + std::to_string(Cell(8, 19)) + ", 100)");
    ASSERT_NE(PropOf(crate).GetMove(), nullptr);
    // 30 steps of 50 make 1500 of world time.
    for (int step = 0; step < 30; ++step)
        World().Step(50.0f);
    const int32_t under = PropOf(crate).GetCell();
    EXPECT_NE(under, Cell(8, 9)) << "it went some way";
    On(crate, "dkStopMoveProp");
    // The move is looked at only after one more step of the world, not straight after the script's
    // call.
    World().Step(50.0f);
    EXPECT_EQ(PropOf(crate).GetMove(), nullptr);
    // As long again as the first stretch: a move that was still running would carry the crate off
    // its cell.
    for (int step = 0; step < 30; ++step)
        World().Step(50.0f);
    EXPECT_EQ(PropOf(crate).GetCell(), under);
    EXPECT_EQ(PropOf(crate).GetTargetCell(), Cell(8, 19)) << "the order's cell stays";
    // Without a move nothing happens.
    On(crate, "dkStopMoveProp");
    EXPECT_EQ(PropOf(crate).GetMove(), nullptr);
}

} // namespace

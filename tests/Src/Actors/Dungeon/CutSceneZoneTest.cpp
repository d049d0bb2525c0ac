// The cut-scene zone on a real script host: its scene runs in the world's steps while the
// world's own rules stand still, its characters play on the real frame time, leaving it takes
// its characters, props and root coroutine but keeps its level and rooms, and a second entry
// reuses it at a new index.
#include <gtest/gtest.h>

#include <string>

#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Dungeon/ActorCutSceneZone.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Dungeon/DungeonScenario.h"
#include "Src/Gfx/Object.h"
#include "Src/Lua/LuaCoroutine.h"
#include "Src/Session/ScriptedSessionFixture.h"
#include "ZorRenderer/MotionActor.h"

using namespace Gnar;

namespace
{
// The scene counts its steps until the test lets it go on past its end.
constexpr const char* kScenes = R"(
SceneSteps = 0
function CryptScene(index)
    Record("crypt " .. index)
    while true do
        SceneSteps = SceneSteps + 1
        coroutine.yield()
    end
end
function SceneStepsText()
    return tostring(SceneSteps)
end
function Again(index)
    Record("again " .. index)
end
)";

// Enters the cut-scene zone with a Lua function as its scene, steps the world, and reads the
// effects from three places: the lines the script recorded, the host's log of calls, and the
// collected assert messages. When Enter returns, the scene has run up to its first yield, and each
// step of the world then resumes it. EndCutScene alone does not leave the zone; the next step of
// the world does. The zone object lives on after that, which is why tests still read it and can
// enter it again.
class CutSceneZoneTest : public SessionTest::CScriptedSessionTest
{
protected:
    void SetUp() override { StartRecordingWorld(kScenes); }

    // The zone entered and started as the world's full cut scene does.
    CActorCutSceneZone& Enter(const char* function)
    {
        // A negative index would mean that the zone was not entered. In a world of three dungeons
        // the new zone gets index 3.
        const int32_t index = World().StartCutSceneZone("Crypt.dungeon", function);
        EXPECT_GE(index, 0);
        CActorCutSceneZone* zone = World().GetActiveCutSceneZone();
        EXPECT_NE(zone, nullptr);
        zone->Start();
        return *zone;
    }
    // The count lives in a Lua global, so it is fetched as text and turned back into a number.
    int SceneSteps() { return std::stoi(TakeText("SceneStepsText", "")); }
};

TEST_F(CutSceneZoneTest, TheSceneRunsInTheWorldsStepWhileTheWorldStandsStill)
{
    CActorCutSceneZone& zone = Enter("CryptScene");
    EXPECT_EQ(Got(), "crypt 3");
    EXPECT_EQ(zone.GetIndex(), 3);
    // Entering has already written to the log, so it is emptied for the four steps to be counted
    // alone.
    m_host.m_log.clear();
    for (int i = 0; i < 4; ++i)
        World().Step(50.0f);
    EXPECT_EQ(SceneSteps(), 5) << "started once, then one resumption a step";
    EXPECT_EQ(m_host.Names("CutSceneZone::Run"), std::vector<std::string>(4, "CutSceneZone::Run"));
    EXPECT_TRUE(m_host.Names("Session::StateStep").empty()) << "the world's own rules do not run";
    EXPECT_TRUE(m_host.Names("Dungeon::Step").empty());
    // Four steps of 50 leave the game time at zero, so it does not advance during the scene.
    EXPECT_EQ(World().GetGameTime(), 0.0f);
    EXPECT_FALSE(m_asserts.Contains("Step should never be called in ActorCutSceneZone"));
}

TEST_F(CutSceneZoneTest, EveryPlayersDialogTimerRunsInTheScene)
{
    Enter("CryptScene");
    CDungeonScenario& first = *World().GetPlayerDungeon(1)->GetScenario();
    CDungeonScenario& second = *World().GetPlayerDungeon(2)->GetScenario();
    // The dialog lengths are in seconds and the steps in milliseconds. After two steps 100 ms have
    // passed, which ends the 0.1 second dialog but not the one of 0.12; the third step, at 150 ms,
    // ends that too.
    first.PlayDialog("ONE", nullptr, 0, 0.1f, -1, nullptr, "");
    second.PlayDialog("TWO", nullptr, 0, 0.12f, -1, nullptr, "");
    World().Step(50.0f);
    World().Step(50.0f);
    EXPECT_FALSE(first.IsDialogActive());
    EXPECT_TRUE(second.IsDialogActive());
    World().Step(50.0f);
    EXPECT_FALSE(second.IsDialogActive());
}

TEST_F(CutSceneZoneTest, LeavingTakesCharactersPropsAndScriptButKeepsTheLevelForTheNextEntry)
{
    CActorCutSceneZone& zone = Enter("CryptScene");
    const CLevelNodeDungeon* level = zone.GetLevelNode();
    ASSERT_NE(level, nullptr);
    const int32_t rooms = zone.GetRoomCount();
    // The unit is put into dungeon 3, the index the scene's zone has here, so that leaving the
    // zone has a character to take.
    CActorCharacter* walker = World().SpawnCharacter(3, 5, "Archer.character", 3, 0, 1);
    ASSERT_NE(walker, nullptr);
    // The id is copied now because the character is gone once the zone is left, and its pointer
    // must not be used after that.
    const uint16_t walkerId = walker->GetId();
    ASSERT_NE(walker->GetRenderObject()->GetMotionActor(), nullptr);
    EXPECT_TRUE(walker->GetRenderObject()->GetMotionActor()->IsRealTimeFallback())
        << "the scene's units play on the real frame time";
    ASSERT_NE(zone.CreateProp("KOTHFlag", 5, 0), nullptr);
    World().Step(50.0f);
    EXPECT_EQ(World().GetDungeons().Count(), 4);

    // This only asks for the end; characters, props and script are taken in the step that follows.
    zone.EndCutScene();
    World().Step(50.0f);
    EXPECT_EQ(World().GetActiveCutSceneZone(), nullptr) << "left in the step it ended";
    EXPECT_EQ(World().GetDungeons().Count(), 3);
    EXPECT_EQ(World().GetCharacterById(walkerId), nullptr);
    EXPECT_TRUE(zone.GetProps().IsEmpty());
    EXPECT_EQ(zone.GetRootCoroutine(), nullptr);
    // The same pointer as before shows that the level was kept and not loaded anew.
    EXPECT_EQ(zone.GetLevelNode(), level);
    EXPECT_EQ(zone.GetRoomCount(), rooms);
    EXPECT_FALSE(m_asserts.Contains("CutScene Dungeon Id error"));
    // Got also empties what it returns, so this drops the first scene's line and leaves the later
    // check with the second scene's alone.
    Got();

    // A raid zone takes index 3 meanwhile: the zone comes back at 4, on its first level.
    EXPECT_EQ(World().CreateRaidZone(0, -1, -1), 3);
    CActorCutSceneZone& again = Enter("Again");
    // The second entry gives back the same object, so references to the zone stay good between
    // scenes.
    EXPECT_EQ(&again, &zone);
    EXPECT_EQ(again.GetIndex(), 4);
    EXPECT_EQ(again.GetLevelNode(), level) << "no level is loaded again";
    EXPECT_NE(again.GetRootCoroutine(), nullptr);
    EXPECT_EQ(Got(), "again 4");
}

TEST_F(CutSceneZoneTest, ACharacterTakenOffTheZoneLosesItsRealTimeMark)
{
    CActorCutSceneZone& zone = Enter("CryptScene");
    CActorCharacter* walker = World().SpawnCharacter(3, 5, "Archer.character", 3, 0, 1);
    ASSERT_NE(walker, nullptr);
    // The actor is held by pointer so that the mark is read from the same object before and after
    // each change of the list.
    const ZorRenderer::CMotionActor* actor = walker->GetRenderObject()->GetMotionActor();
    ASSERT_NE(actor, nullptr);
    ASSERT_TRUE(actor->IsRealTimeFallback());
    zone.RemoveKindId(walker->GetKind(), walker->GetId());
    EXPECT_FALSE(actor->IsRealTimeFallback());
    EXPECT_TRUE(zone.GetKindIds(walker->GetKind()).IsEmpty());
    // The mark follows the zone's list in both directions: taking the id off clears it and adding
    // it sets it again.
    zone.AddKindId(walker->GetKind(), walker->GetId());
    EXPECT_TRUE(actor->IsRealTimeFallback());
}

TEST_F(CutSceneZoneTest, TheZonesOwnStepSaysItShouldNeverRun)
{
    CActorCutSceneZone& zone = Enter("CryptScene");
    // Calls the zone's step directly. The world does not do this during a scene; it runs the zone
    // through the call logged as "CutSceneZone::Run".
    zone.Step(50.0f);
    EXPECT_TRUE(m_asserts.Contains("Step should never be called in ActorCutSceneZone"));
    EXPECT_EQ(m_host.Names("Dungeon::Step").size(), 1u) << "the base step still runs";
}

TEST_F(CutSceneZoneTest, AnIdWithoutACharacterIsDroppedWhenTheZoneIsLeft)
{
    CActorCutSceneZone& zone = Enter("CryptScene");
    // No character has these ids, so there is nothing to delete for them, yet they must leave the
    // list. Two of them show that clearing goes on after the first one is dropped.
    zone.AddKindId(3, 999);
    zone.AddKindId(3, 998);
    // Called without ending the scene first, it clears the characters' ids and the root coroutine
    // as well as the props.
    zone.DeleteProps();
    EXPECT_TRUE(zone.GetKindIds(3).IsEmpty());
    EXPECT_EQ(zone.GetRootCoroutine(), nullptr);
}
TEST_F(CutSceneZoneTest, AZoneThatIsNotTheLastDungeonWhenLeftSaysSo)
{
    CActorCutSceneZone& zone = Enter("CryptScene");
    // The scene's zone has index 3 and this one takes 4, so the zone to be left is no longer at
    // the end of the list.
    ASSERT_EQ(World().CreateRaidZone(0, -1, -1), 4) << "a raid zone comes after the scene's";
    zone.EndCutScene();
    World().Step(50.0f);
    EXPECT_TRUE(m_asserts.Contains("CutScene Dungeon Id error"));
    EXPECT_EQ(World().GetActiveCutSceneZone(), nullptr);
    // Find gives a negative index for a dungeon that is not in the list.
    EXPECT_LT(World().GetDungeons().Find(&zone), 0) << "the zone is taken out all the same";
}
} // namespace

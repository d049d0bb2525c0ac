// The unit viewer: its lights, the model and weapon it shows from the sample sheets, and the
// window of animation events a frame plays.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Common/Crc32.h"
#include "Common/Math/Quaternion.h"
#include "Src/Actors/Camera/ActorCamera.h"
#include "Src/Actors/Camera/States/StateCameraVisio.h"
#include "Src/Actors/Character/DungeonLordModel.h"
#include "Src/Actors/Game/ActorGame.h"
#include "Src/Actors/Game/States/StateGameVisio.h"
#include "Src/Database/GetSheet.h"
#include "Src/Database/LanguageContext.h"
#include "Src/Database/SheetClassFixture.h"
#include "Src/Database/Sheets/DataSheet_Character.h"
#include "Src/Game/Game.h"
#include "Src/Game/GameSound.h"
#include "Src/Gfx/FxManager.h"
#include "Src/Gfx/Light.h"
#include "Src/Gfx/Object.h"
#include "Src/Gfx/World.h"
#include "Support/AssertCapture.h"
#include "Support/MockSoundManager.h"
#include "ZorRenderer/MotionActor.h"
#include "ZorRenderer/SkeletonAnimSet.h"
#include "tools/sheets/SheetDatabases.h"

using namespace Gnar;
using ::testing::_;

namespace
{
// Hashes a sound's name with the same seed the expectations rely on, so a test can match the first
// argument of Play3DSound by name. Another seed would make every sound expectation miss.
uint32_t SoundId(const char* name)
{
    return Common::Crc32String(name, 0xFFFFFFFFu);
}

// A clip is keyed in its skeleton set by this hash. WarriorClips stores under it, and
// PlayAnimation finds those clips again, so both sides have to hash a name the same way.
uint32_t AnimationId(const char* name)
{
    return Common::Crc32Strings(name, nullptr, 0xFFFFFFFFu);
}

// The sample sheets, a graphics world and the game's sound over a mock manager in the
// application object, and a viewer entered on a game actor.
class GameVisioTest : public ::testing::Test
{
protected:
    GameVisioTest()
    {
        // The database files have to be in the folder before the manager's Init, which is why they
        // are written first.
        SheetTest::WriteSampleDatabases(m_folder);
        m_manager.Init(&m_language);
        auto sound = std::make_unique<TestSupport::CNiceMockSoundManager>();
        // The raw pointer is taken before the move, because the local is empty afterwards.
        // CGameSound owns the mock from then on, and m_sound serves to set expectations on it.
        m_sound = sound.get();
        CGame& app = CGame::GetInstance();
        app.SetSound(std::make_unique<CGameSound>(std::move(sound), nullptr));
        auto world = std::make_unique<Gfx::CWorld>();
        world->Init();
        m_world = world.get();
        app.SetWorld(std::move(world));
        // The actor starts after the sound and the world are in the application object: entering
        // the viewer puts its two lights into that world at once.
        m_actor.Init();
        m_viewer = new CStateGameVisio();
        m_actor.ChangeState(m_viewer);
    }
    ~GameVisioTest() override
    {
        // The actor goes first, while the world and the sound it uses are still there. The
        // skeleton sets are static and would outlive the test, so they are released here;
        // otherwise clips made by WarriorClips could reach the next test.
        m_actor.Shutdown();
        ZorRenderer::SkeletonAnimSet::ReleaseAll();
        CGame::GetInstance().SetSound(nullptr);
        CGame::GetInstance().SetWorld(nullptr);
    }

    const CDataSheet_Character* Character(const char* name)
    {
        return GetSheet<CDataSheet_Character>(&m_manager, name);
    }
    // The viewer's frame, then the animation step of the frame.
    void Frame(float ms)
    {
        // Update comes before the step, so the viewer looks for events from the animation's time
        // at the start of the frame. Stepped first, the time would already stand at the frame's
        // end and the window would be one frame late.
        m_actor.Update(&ms);
        ZorRenderer::SkeletonAnimSet::StepAll(ms, ms);
    }
    // The clips of the shown warrior's animations: "idle" of 2 s and "walk" of 1 s with the
    // marks given, every other one of 1 s without marks.
    void WarriorClips(std::vector<Skeleton::Annotation> idle, std::vector<Skeleton::Annotation> walk)
    {
        // The set is looked up by key and changed in place, so the model on show sees the clips.
        // Call this after ShowCharacter, as the loop below reads the model's names, and before
        // PlayAnimation, which needs the clips.
        ZorRenderer::SkeletonAnimSet& set = ZorRenderer::SkeletonAnimSet::Retrieve("anims/warrior");
        for (const std::string& name : m_viewer->GetModel()->GetAnimationNames())
            set.SetAnimation(AnimationId(name.c_str()), Skeleton::Animation(1.0f, {}));
        // These two follow the loop because it has already given both names a blank clip of 1 s.
        // In the other order the blank clips would replace the marked ones.
        set.SetAnimation(AnimationId("idle"), Skeleton::Animation(2.0f, std::move(idle)));
        set.SetAnimation(AnimationId("walk"), Skeleton::Animation(1.0f, std::move(walk)));
    }

    SheetTest::CWorkFolder m_folder;
    LanguageContext m_language;
    DataSheetManager m_manager;
    Common::CAssertCapture m_asserts;
    // Not owned: the mock dies with the application's CGameSound when the destructor passes null
    // to SetSound.
    TestSupport::CNiceMockSoundManager* m_sound = nullptr;
    Gfx::CWorld* m_world = nullptr;
    CActorGame m_actor;
    CStateGameVisio* m_viewer = nullptr;
};

TEST_F(GameVisioTest, EnterLightsTheViewerAndLeaveTakesTheLightsAway)
{
    EXPECT_NE(dynamic_cast<CStateCameraVisio*>(m_actor.GetCamera()->GetCurrentState()), nullptr);
    // The viewer's display set is counted beside one that stays: two while it is entered, one
    // again after Leave below.
    EXPECT_EQ(m_world->GetDisplayedSetCount(), 2);
    ASSERT_NE(m_viewer->GetKeyLight(), nullptr);
    ASSERT_NE(m_viewer->GetFillLight(), nullptr);
    EXPECT_EQ(m_viewer->GetKeyLight()->GetColour().w, 1.0f);
    EXPECT_EQ(m_viewer->GetFillLight()->GetColour().w, 0.0f);
    for (const Gfx::CLight* light : {m_viewer->GetKeyLight(), m_viewer->GetFillLight()})
    {
        EXPECT_EQ(light->GetSize(), 6000.0f);
        // Each light looks at the model, from where it stands.
        const Common::Vector3 position = light->GetPosition().ToVector3();
        // The direction is the whole vector from the light to the origin, not scaled to length
        // one: a light at (100, 0, 50) would have to give (-100, 0, -50).
        EXPECT_NEAR(light->GetDirection().x, -position.x, 0.01f);
        EXPECT_NEAR(light->GetDirection().y, -position.y, 0.01f);
        EXPECT_NEAR(light->GetDirection().z, -position.z, 0.01f);
        EXPECT_FALSE(light->GetLink().IsHidden());
    }
    EXPECT_TRUE(m_viewer->AreLightsOn());
    EXPECT_EQ(m_world->GetLightCount(), 2);
    EXPECT_TRUE(m_world->HasLight(m_viewer->GetKeyLight()));
    // Switching off hides the links but keeps both light objects, so their pointers can still be
    // read on the next lines. Leave is what drops them.
    m_viewer->LightsOff();
    EXPECT_FALSE(m_viewer->AreLightsOn());
    EXPECT_TRUE(m_viewer->GetKeyLight()->GetLink().IsHidden());
    EXPECT_TRUE(m_viewer->GetFillLight()->GetLink().IsHidden());

    // A model is put on show first so that Leave has one to remove along with the lights.
    m_viewer->ShowCharacter(Character("Warrior.character"), 0);
    m_viewer->Leave(nullptr);
    EXPECT_EQ(m_viewer->GetKeyLight(), nullptr);
    EXPECT_EQ(m_viewer->GetFillLight(), nullptr);
    EXPECT_EQ(m_viewer->GetModel(), nullptr);
    EXPECT_EQ(m_world->GetDisplayedSetCount(), 1);
    EXPECT_EQ(m_world->GetLightCount(), 0);
    // Leave was called directly, so the viewer is still the actor's current state. Entering again
    // puts it back in the entered condition before the fixture shuts the actor down.
    m_viewer->Enter(nullptr);
}

TEST_F(GameVisioTest, ShowCharacterBuildsTheVariantWithItsWeaponAndEffect)
{
    m_viewer->ShowCharacter(Character("Warrior.character"), 0);
    ASSERT_NE(m_viewer->GetModel(), nullptr);
    EXPECT_STREQ(m_viewer->GetModel()->GetDesc().m_szName, "VisiMan0");
    EXPECT_STREQ(m_viewer->GetModel()->GetDesc().m_szModelFile, "models/units/warrior.mdl");
    // The order matters: PlayAnimation takes an index into this list, so 0 is "idle" and 1 is
    // "walk" for the warrior.
    EXPECT_EQ(m_viewer->GetModel()->GetAnimationNames(),
              (std::vector<std::string>{"idle", "walk", "movecycle", "slack_01", "slack_02", "slack_03",
                                        "attack_cqc_01", "attack_ranged_01"}));
    EXPECT_TRUE(m_viewer->GetModel()->GetSkeletonAnimSet()->HasAnimation(AnimationId("walk")));
    EXPECT_EQ(m_viewer->GetCameraMode(), 0);
    EXPECT_EQ(m_viewer->GetCameraDistance(), -1.0f);
    ASSERT_NE(m_viewer->GetWeapon(), nullptr);
    EXPECT_STREQ(m_viewer->GetWeapon()->GetDesc().m_szModelFile, "models/weapons/sword.mdl");
    // An effect is held by number, and 0 means there is none, as the character without a weapon
    // model shows further down.
    ASSERT_NE(m_viewer->GetWeaponFx(), 0);
    // The sword's "Glow.fx" sheet plays its effect file, not its name.
    const Gfx::CFx* glow = m_world->GetFxManager()->GetFx(m_viewer->GetWeaponFx());
    ASSERT_NE(glow, nullptr);
    EXPECT_STREQ(glow->m_pObject->GetDesc().m_szModelFile, "fx/glow.fx");

    // A second character: the first's model, weapon and effect go, the running number goes on.
    m_viewer->ShowCharacter(Character("Imp.character"), 0);
    ASSERT_NE(m_viewer->GetModel(), nullptr);
    EXPECT_STREQ(m_viewer->GetModel()->GetDesc().m_szName, "VisiMan1");
    EXPECT_FLOAT_EQ(m_viewer->GetScale(), 0.8f);
    EXPECT_FLOAT_EQ(m_viewer->GetModel()->GetLink().GetScale(), 0.8f);
    EXPECT_EQ(m_viewer->GetWeapon(), nullptr); // the claws have no model
    EXPECT_EQ(m_viewer->GetWeaponFx(), 0);
    EXPECT_EQ(m_world->GetFxManager()->GetFxCount(), 1); // the sword's, fading out
}

// The model turns to look against the camera's forward vector turned by the angle.
TEST_F(GameVisioTest, FaceCameraTurnsTheModelAgainstTheTurnedForwardVector)
{
    m_viewer->ShowCharacter(Character("Warrior.character"), 0);
    // The length of 2 is deliberate: the results below have length one, so the length of the
    // forward vector must not leak into the rotation.
    m_viewer->SetCameraForward(Common::Vector3{2.0f, 0.0f, 0.0f});
    struct Case
    {
        float angle;
        Common::Vector3 facing; // where the model's own forward (0, 1, 0) ends up
    };
    // With no turn, the forward (1, 0, 0) is simply negated. A turn of minus a quarter circle
    // about z takes it to (0, -1, 0), and the negative of that is (0, 1, 0).
    const Case cases[] = {
        {0.0f, {-1.0f, 0.0f, 0.0f}},
        {-1.5707964f, {0.0f, 1.0f, 0.0f}},
    };
    for (const Case& c : cases)
    {
        m_viewer->FaceCamera(c.angle);
        const Common::Vector3 facing =
            m_viewer->GetModel()->GetLink().GetRotation().RotateVector(Common::Vector3{0.0f, 1.0f, 0.0f});
        EXPECT_NEAR(facing.x, c.facing.x, 1e-4f) << c.angle;
        EXPECT_NEAR(facing.y, c.facing.y, 1e-4f) << c.angle;
        EXPECT_NEAR(facing.z, c.facing.z, 1e-4f) << c.angle;
    }
}

TEST_F(GameVisioTest, AVariantPastTheListWithoutALordShowsNothing)
{
    m_viewer->ShowCharacter(Character("Warrior.character"), 0);
    // The warrior has one variant, index 0. Asking for index 1 still clears what was on show
    // before it finds nothing to build, so the earlier model does not stay behind.
    m_viewer->ShowCharacter(Character("Warrior.character"), 1);
    EXPECT_EQ(m_viewer->GetModel(), nullptr);
    EXPECT_EQ(m_viewer->GetWeapon(), nullptr);
    EXPECT_EQ(m_viewer->GetLordModel(), nullptr);
    // A negative index counts as outside the list too.
    m_viewer->ShowCharacter(Character("Warrior.character"), -1);
    EXPECT_EQ(m_viewer->GetModel(), nullptr);
    // A dungeon lord is built from its parts whatever the index.
    m_viewer->ShowCharacter(Character("Avatar.character"), 5);
    EXPECT_NE(m_viewer->GetLordModel(), nullptr);
    EXPECT_EQ(m_viewer->GetModel(), nullptr);
}

TEST_F(GameVisioTest, ADungeonLordIsShownWholeWithoutAUnit)
{
    m_viewer->ShowCharacter(Character("Avatar.character"), 0);
    const CDungeonLordModel* lord = m_viewer->GetLordModel();
    ASSERT_NE(lord, nullptr);
    EXPECT_EQ(lord->GetOwner(), nullptr);
    const Gfx::CObject* legs = lord->GetLegs();
    ASSERT_NE(legs, nullptr);
    EXPECT_STREQ(legs->GetDesc().m_szModelFile, "models/units/avatar_legs.mdl");
    // Parts are reached by index, and 7 is the head. It hangs from the legs, so it moves with
    // them.
    const Gfx::CObject* head = lord->GetPart(7);
    ASSERT_NE(head, nullptr);
    EXPECT_STREQ(head->GetDesc().m_szModelFile, "models/avatar/head.mdl");
    EXPECT_EQ(head->GetParent(), legs);
    // In the viewer's colour, in the viewer's octree; the legs play the viewer's animations.
    EXPECT_NEAR(legs->GetPaintColor().x, 0.3f, 1e-6f);
    EXPECT_NEAR(legs->GetPaintColor().y, 0.2f, 1e-6f);
    EXPECT_NEAR(legs->GetPaintColor().z, 0.6f, 1e-6f);
    EXPECT_EQ(legs->GetOctreeIndex(), 0);
    // A lord leaves GetModel null, so the viewer takes its motion actor from the legs, and
    // PlayAnimation drives those.
    EXPECT_EQ(m_viewer->GetMotionActor(), legs->GetMotionActor());
    // Indices depend on the character: 2 is "slack_01" here but "movecycle" for the warrior.
    EXPECT_EQ(legs->GetAnimationNames(),
              (std::vector<std::string>{"idle", "walk", "slack_01", "slack_02", "attack_cqc_01"}));
    m_viewer->ClearModel();
    EXPECT_EQ(m_viewer->GetLordModel(), nullptr);
}

// An event plays in the frame whose time span holds it: after the animation's current time, up
// to and with the end of the frame.
TEST_F(GameVisioTest, AnEventPlaysInTheFrameAfterTheCurrentTimeUpToItsEnd)
{
    struct Case
    {
        const char* label;
        float eventTime; // seconds
        int plays;
    };
    // The animation stands at 1.0 s and the frame lasts 50 ms, so the window is above 1.0 and up
    // to 1.05 inclusive. The third row sits exactly on the closed end, so a change in how
    // milliseconds become seconds can flip it by rounding.
    const Case cases[] = {
        {"at the current time", 1.0f, 0},
        {"just after it", 1.001f, 1},
        {"at the current time plus the frame", 1.05f, 1},
        {"past the frame", 1.06f, 0},
        {"before the current time", 0.5f, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // Showing the character again builds a fresh model, so no animation or event is carried
        // over from the previous case.
        m_viewer->ShowCharacter(Character("Warrior.character"), 0);
        WarriorClips({{0, c.eventTime, "hit"}}, {});
        m_viewer->PlayAnimation(0, CStateGameVisio::kWatchEvents | CStateGameVisio::kLoop);
        ASSERT_NE(m_viewer->GetAnimation(), nullptr);
        // The middle of the 2 s clip leaves room for the frame without reaching the loop point.
        m_viewer->GetAnimation()->SetLocalTime(1.0f);
        // Once this expectation is set, a Play3DSound call with other arguments fails the test as
        // well, even on a nice mock. So the rows with no plays also rule out a different sound.
        EXPECT_CALL(*m_sound, Play3DSound(SoundId("sword_hit1"), 0, _, false, _, _, 250.0f, 2500.0f, 2))
            .Times(c.plays);
        Frame(50.0f);
        ::testing::Mock::VerifyAndClearExpectations(m_sound);
        // The time moved by one frame exactly, so the viewer's Update and the animation step do
        // not both advance it.
        EXPECT_FLOAT_EQ(m_viewer->GetAnimation()->GetLocalTime(), 1.05f);
    }
}

TEST_F(GameVisioTest, EventsPlayTheSetAndSoundTheFlagsChoose)
{
    struct Case
    {
        const char* label;
        const char* event;
        uint8_t flags;
        const char* sound; // null: nothing plays
    };
    // The event's name picks hit or swing sounds, and the flags pick the set or the named sound.
    // The loop adds the watch flag to each row but the last, which has all the other bits on and
    // must still stay silent.
    const Case cases[] = {
        {"a hit of the first set", "hit", 0, "sword_hit1"},
        {"a hit with the named sound", "hit", CStateGameVisio::kNamedSound, "sword_critical"},
        {"a swing of the first set", "sound", 0, "sword_swing1"},
        {"a hit of the second set, which the sword has not", "hit", CStateGameVisio::kSecondSet, nullptr},
        {"an event of another name", "step", 0, nullptr},
        {"events not watched", "hit", 0xFF & ~CStateGameVisio::kWatchEvents, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        m_viewer->ShowCharacter(Character("Warrior.character"), 0);
        // The mark at 0.01 s lies inside the first frame, which covers 0 to 0.02 s.
        WarriorClips({}, {{0, 0.01f, c.event}});
        const uint8_t flags = c.flags == (0xFF & ~CStateGameVisio::kWatchEvents)
                                  ? c.flags
                                  : static_cast<uint8_t>(c.flags | CStateGameVisio::kWatchEvents);
        m_viewer->PlayAnimation(1, flags);
        // Any other sound fails the case.
        EXPECT_CALL(*m_sound, Play3DSound(_, _, _, _, _, _, _, _, _)).Times(0);
        // gmock tries the newest matching expectation first, so this one takes the wanted sound
        // and the rest fall to the ban above. Without Times it demands exactly one call. Set in
        // the other order, the ban would catch the wanted sound too.
        if (c.sound)
            EXPECT_CALL(*m_sound, Play3DSound(SoundId(c.sound), _, _, _, _, _, _, _, _));
        Frame(20.0f);
        ::testing::Mock::VerifyAndClearExpectations(m_sound);
    }
}

TEST_F(GameVisioTest, EventsAreSortedByTimeAndClearedWithTheModel)
{
    m_viewer->ShowCharacter(Character("Warrior.character"), 0);
    // The marks are given out of order, as 0.7, 0.2 and 0.4, so that the order found below has to
    // come from sorting.
    WarriorClips({}, {{0, 0.7f, "sound"}, {0, 0.2f, "hit"}, {0, 0.4f, "sound"}});
    m_viewer->PlayAnimation(1, CStateGameVisio::kWatchEvents);
    ASSERT_EQ(m_viewer->GetAnimationEvents().size(), 3u);
    EXPECT_EQ(m_viewer->GetAnimationEvents()[0].m_fTime, 0.2f);
    EXPECT_EQ(m_viewer->GetAnimationEvents()[1].m_fTime, 0.4f);
    EXPECT_EQ(m_viewer->GetAnimationEvents()[2].m_fTime, 0.7f);
    ASSERT_NE(m_viewer->GetAnimation(), nullptr);
    // Without the loop flag the animation is limited to one cycle; with it the limit is 0, meaning
    // none, as checked below.
    EXPECT_EQ(m_viewer->GetAnimation()->GetCycleLimit(), 1u);
    EXPECT_EQ(m_viewer->GetAnimation()->GetEaseStatus(), Skeleton::AnimationControl::EasingIn);
    // It eases in over 0.2 s along the soft curve (0, 0.75, 1, 1): at half the time 0.78125.
    Frame(100.0f);
    // A cubic curve at its midpoint weighs its four points 1, 3, 3, 1 over 8: (0 + 2.25 + 3 + 1) /
    // 8 = 0.78125.
    EXPECT_NEAR(m_viewer->GetAnimation()->GetWeight(), 0.78125f, 1e-5f);
    // Without the watch flag no events are kept.
    m_viewer->PlayAnimation(1, CStateGameVisio::kLoop);
    EXPECT_TRUE(m_viewer->GetAnimationEvents().empty());
    EXPECT_EQ(m_viewer->GetAnimation()->GetCycleLimit(), 0u);
    // The second PlayAnimation replaced the first control, although that one was still easing in,
    // so they do not pile up on the motion actor.
    EXPECT_EQ(m_viewer->GetMotionActor()->GetControlCount(), 1);
    m_viewer->ClearModel();
    EXPECT_EQ(m_viewer->GetAnimation(), nullptr);
    EXPECT_EQ(m_viewer->GetModel(), nullptr);
}
} // namespace

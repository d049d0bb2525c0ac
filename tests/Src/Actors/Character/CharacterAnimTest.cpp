// A unit's animation player on the unit's render object: the same animation again, the walk in
// step with the unit's speed, the hand-over before the end, the slacks by status and by draw,
// the swing sounds at the marks, the trail, the names asked for, and the saved piece.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Common/Crc32.h"
#include "Common/Random.h"
#include "Common/Serialization/SerializationManager.h"
#include "Common/Stream/IOSTreamExistingMemory.h"
#include "Common/Stream/IOSTreamMemory.h"
#include "Platform/Skeleton/AnimationControl.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Character/ActorWeapon.h"
#include "Src/Actors/Character/CharacterAnim.h"
#include "Src/Actors/Character/CombatStats.h"
#include "Src/Gfx/Object.h"
#include "Src/Session/SessionFixture.h"
#include "ZorRenderer/MotionActor.h"
#include "ZorRenderer/SkeletonAnimSet.h"

using namespace Gnar;

namespace
{
// The tests look clips up and compare m_uAnimationId by this CRC of the name, so it must stay the
// same hash, with the same start value, that the player applies to names given as strings, as in
// PlayLoop.
uint32_t Id(const char* name)
{
    return Common::Crc32Strings(name, nullptr, 0xFFFFFFFFu);
}

class CharacterAnimTest : public SessionTest::CSessionTest
{
protected:
    void SetUp() override { InitWorld(); }
    void TearDown() override
    {
        // The session is cleared first because its units' render objects hand out pointers to the
        // animation sets that ReleaseAll then drops. ReleaseAll is static, so the sets do not
        // belong to one session, and clips put in here have to be dropped before the next test.
        m_pSession->Clear();
        ZorRenderer::SkeletonAnimSet::ReleaseAll();
    }
    // A unit of dungeon 1 whose every registered animation has a clip of 1 s ("idle" 2 s), the
    // attacks with the given marks; its object has loaded.
    CActorCharacter* Unit(const char* sheet = "Archer.character",
                          std::vector<Skeleton::Annotation> marks = {})
    {
        CActorCharacter* unit = World().SpawnCharacter(1, 5, sheet, 1, 0, 1);
        EXPECT_NE(unit, nullptr);
        // The clips must be in the set before the object's Update below. The object of a unit
        // spawned without this step stays unloaded, which the saved-piece test uses on purpose.
        ZorRenderer::SkeletonAnimSet& set = *unit->GetRenderObject()->GetSkeletonAnimSet();
        // The marks go on every animation the object registers, not on the attacks alone. "idle"
        // is the one clip of 2 s; the thresholds in the tests are worked out for the 1 s ones.
        for (const std::string& name : unit->GetRenderObject()->GetAnimationNames())
            set.SetAnimation(Id(name.c_str()), Skeleton::Animation(name == "idle" ? 2.0f : 1.0f, marks));
        // These five get a clip here whether or not the object registers them, and without marks,
        // since the status slacks and the replacement slack are played by name in the tests.
        for (const char* name :
             {"slack_fight", "slack_tools", "slack_bag_01", "strike", "training_wheel_slack_01"})
            set.SetAnimation(Id(name), Skeleton::Animation(1.0f, {}));
        unit->GetRenderObject()->Update();
        EXPECT_TRUE(unit->GetRenderObject()->IsLoaded());
        // Sounds played while the unit was being set up are dropped, so a test sees just those of
        // its own animations.
        m_host.m_kSounds.clear();
        return unit;
    }
    static ZorRenderer::CMotionActor& Actor(CActorCharacter& unit)
    {
        return *unit.GetRenderObject()->GetMotionActor();
    }
    // The player's frame, then the frame's animation step.
    static void Frame(CActorCharacter& unit, float ms)
    {
        // The player looks at its control before the time moves, and Step then advances the
        // control. Swapping the two would let the player see a time that is one frame further on.
        unit.GetAnim().Update(ms);
        Actor(unit).Step(ms, ms);
    }
};

TEST_F(CharacterAnimTest, TheLoopAgainGoesOnTheSameWithoutItCrossFadesAndTheFadingOneRestarts)
{
    CActorCharacter* unit = Unit();
    CCharacterAnim& anim = unit->GetAnim();
    // A loop already playing is left alone when it is asked for again: the second PlayLoop returns
    // true, but its speed of 2 and its 0.5 are ignored, so the control and the speed of 1 stay. A
    // cycle limit of 0 means it repeats without end, while a slack has a limit of 1.
    ASSERT_TRUE(anim.PlayLoop("walk", 1.0f, 0.0f));
    Skeleton::AnimationControl* walk = anim.GetCurrent().m_pControl;
    EXPECT_EQ(walk->GetCycleLimit(), 0u);
    EXPECT_TRUE(anim.PlayLoop("walk", 2.0f, 0.5f));
    EXPECT_EQ(anim.GetCurrent().m_pControl, walk);
    EXPECT_EQ(anim.GetCurrent().m_fSpeed, 1.0f);
    EXPECT_EQ(anim.GetFading().m_pControl, nullptr);

    // The same id without the loop: a new control, the old one eases out over 0.5 s.
    ASSERT_TRUE(anim.Play(Id("walk"), 0, 1.0f, 0.25f));
    // Play, unlike PlayLoop, starts a fresh control even for the id that is playing. Its last
    // argument is the local time to start at, here 0.25 s.
    Skeleton::AnimationControl* again = anim.GetCurrent().m_pControl;
    EXPECT_NE(again, walk);
    EXPECT_EQ(again->GetLocalTime(), 0.25f);
    EXPECT_EQ(anim.GetFading().m_pControl, walk);
    EXPECT_EQ(walk->GetEaseStatus(), Skeleton::AnimationControl::EasingOut);

    // Another one, then the fading one again: the current one goes at once, the fading copy
    // finishes its fade and a new copy starts.
    ASSERT_TRUE(anim.Play(Id("idle"), 0, 1.0f, 0.0f));
    // There is one place for a fading control. When "idle" starts, the second walk takes that
    // place and the first walk is dropped, although its own fade had not finished.
    EXPECT_EQ(anim.GetFading().m_pControl, again);
    ASSERT_TRUE(anim.Play(Id("walk"), 0, 1.0f, 0.0f));
    EXPECT_EQ(anim.GetFading().m_pControl, again);
    EXPECT_NE(anim.GetCurrent().m_pControl, again);
    EXPECT_EQ(anim.GetCurrent().m_uAnimationId, Id("walk"));
    // The two controls left are the second walk, still fading, and the new third one. "idle" was
    // removed without a fade, because fading it would have pushed out the walk that was already in
    // the fading place.
    EXPECT_EQ(Actor(*unit).GetControlCount(), 2);
    // An animation the model lacks gives no control; the next frame starts a slack.
    EXPECT_FALSE(anim.Play(Id("jump"), 0, 1.0f, 0.0f));
    EXPECT_EQ(anim.GetCurrent().m_pControl, nullptr);
    anim.Update(20.0f);
    EXPECT_EQ(anim.GetCurrent().m_iFlags, SAnimPlayerState::kIdle);
}

TEST_F(CharacterAnimTest, AMovingUnitsWalkPlaysInStepWithItsSpeed)
{
    // The archer walks 210 units a second; its model's walk is made for 200 at scale 1.
    CActorCharacter* unit = Unit();
    CCharacterAnim& anim = unit->GetAnim();
    anim.PlayLoop("movecycle", 1.0f, 0.0f);
    EXPECT_EQ(anim.GetCurrent().m_pControl->GetPlaybackSpeed(), 1.0f) << "standing: the speed asked for";
    // StopAll is needed between the cases. PlayLoop on a loop that is already running returns
    // early and would keep the old playback speed, so the new status or modifier would not show.
    anim.StopAll();
    unit->SetStateFlags(ECharacterStatus::Moving);
    anim.PlayLoop("movecycle", 1.0f, 0.0f);
    const float normal = anim.GetCurrent().m_pControl->GetPlaybackSpeed();
    // The factor is the unit's speed over the speed the walk was made for: 210 / 200 = 1.05,
    // multiplied by the 1.0 asked for. It goes to the control alone.
    EXPECT_FLOAT_EQ(normal, 1.05f);
    EXPECT_EQ(anim.GetCurrent().m_fSpeed, 1.0f) << "the record keeps the speed asked for";
    anim.StopAll();
    unit->GetCombatStats()->SetSpeedModifier(-1, 50);
    anim.PlayLoop("movecycle", 1.0f, 0.0f);
    // The modifier is a percentage: +50 makes the speed 210 x 1.5 = 315, and 315 / 200 = 1.575,
    // which is 1.5 times the normal factor.
    EXPECT_FLOAT_EQ(anim.GetCurrent().m_pControl->GetPlaybackSpeed(), 1.5f * normal);
}

TEST_F(CharacterAnimTest, AnAnimationHandsOverBeforeItsEndByItsFlags)
{
    // stillAt and overAt are local times in a 1 s clip, just before and just after the point of
    // hand-over, and fade is the length of the ease-out in seconds.
    struct SCase
    {
        const char* name;
        const char* animation;
        int16_t flags;
        float stillAt, overAt, fade;
    };
    // The moment of hand-over and the length of the fade are separate rules. An attack leaves at
    // 0.8 s and fades for 0.2 s, the short flag makes that 0.9 s and 0.1 s, but the default slack
    // leaves at 0.95 s and still fades for 0.2 s, so its fade outlasts the clip.
    const SCase cases[] = {
        {"0.2 s before the end", "attack_cqc_01", 0, 0.79f, 0.81f, 0.2f},
        {"0.1 s with the short fade", "attack_cqc_01", SAnimPlayerState::kShortFadeOut, 0.89f, 0.91f, 0.1f},
        {"0.05 s for the default slack", "slack_01", 0, 0.94f, 0.96f, 0.2f},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CActorCharacter* unit = Unit();
        CCharacterAnim& anim = unit->GetAnim();
        // The clip starts at stillAt, and the time is later set by hand to overAt, so both sides
        // of the threshold are tried without stepping the actor through the clip.
        ASSERT_TRUE(anim.Play(Id(c.animation), c.flags, 1.0f, c.stillAt));
        Skeleton::AnimationControl* played = anim.GetCurrent().m_pControl;
        anim.Update(10.0f);
        EXPECT_EQ(anim.GetCurrent().m_pControl, played);
        played->SetLocalTime(c.overAt);
        anim.Update(10.0f);
        EXPECT_EQ(anim.GetFading().m_pControl, played);
        EXPECT_EQ(played->GetEaseStatus(), Skeleton::AnimationControl::EasingOut);
        // One millisecond short of the expected fade the old control must still be easing. For the
        // short fade that is 99 ms; a fade shorter than the expected one would already be over.
        Actor(*unit).Step(c.fade * 1000.0f - 1.0f, 0.0f);
        EXPECT_FALSE(played->IsEasedOut());
        // A slack took over in the same frame.
        EXPECT_EQ(anim.GetCurrent().m_iFlags, SAnimPlayerState::kIdle);
    }
    // A held one stays at its end.
    CActorCharacter* unit = Unit();
    unit->GetAnim().Play(Id("attack_cqc_01"), SAnimPlayerState::kKeepAfterEnd, 1.0f, 0.0f);
    // Thirty frames of 100 ms make 3 s on a clip of 1 s. Without the flag a slack would have taken
    // over at 0.8 s; with it the control is held at exactly 1.0 and remains the current one.
    for (int frame = 0; frame < 30; ++frame)
        Frame(*unit, 100.0f);
    EXPECT_EQ(unit->GetAnim().GetCurrent().m_uAnimationId, Id("attack_cqc_01"));
    EXPECT_EQ(unit->GetAnim().GetCurrent().m_pControl->GetLocalTime(), 1.0f);
}

TEST_F(CharacterAnimTest, TheSlackFollowsTheStatusAndOtherwiseADrawOfTheCosmeticGenerator)
{
    CActorCharacter* unit = Unit();
    CCharacterAnim& anim = unit->GetAnim();
    ASSERT_EQ(anim.GetSlackVariants(), 3);
    struct SCase
    {
        uint32_t status;
        const char* slack;
    };
    // Most rows set two flags to show which one wins: fighting (or fighting a prop) comes before a
    // held tool, the tool before a bag, and the bag before striking. Changing the order of these
    // checks in the player changes which slack is seen.
    const SCase cases[] = {
        {ECharacterStatus::Fighting | ECharacterStatus::HoldingTool, "slack_fight"},
        {ECharacterStatus::FightingProp, "slack_fight"},
        {ECharacterStatus::HoldingTool | ECharacterStatus::HoldingBag, "slack_tools"},
        {ECharacterStatus::HoldingBag | ECharacterStatus::Striking, "slack_bag_01"},
        {ECharacterStatus::Striking, "strike"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.slack);
        unit->SetStateFlags(c.status);
        ASSERT_TRUE(anim.PlaySlack());
        EXPECT_EQ(anim.GetCurrent().m_uAnimationId, Id(c.slack));
        EXPECT_EQ(anim.GetCurrent().m_iFlags, SAnimPlayerState::kIdle);
        // A slack runs for a single cycle, so its end brings the player back to choosing and a
        // changed status or a new draw can take effect.
        EXPECT_EQ(anim.GetCurrent().m_pControl->GetCycleLimit(), 1u);
    }
    unit->SetStateFlags(0);
    m_host.m_cosmetic.Seed(99);
    // This second generator has the same seed as the host's cosmetic one and is drawn in step with
    // it. The player must therefore draw exactly once per default slack; one more or one fewer
    // draw would shift the names that follow.
    Common::CRandom expected;
    expected.Seed(99);
    int counts[4] = {};
    for (int draw = 0; draw < 300; ++draw)
    {
        const uint32_t r = expected.Rand32Range(10, 1);
        // A draw of 1 gives slack_02, a draw of 2 gives slack_03, and 3 or more falls back to
        // slack_01. The variants are thus rare, about 30 each in 300 draws, against some 240 for
        // the standard one, which the loose bounds below allow for.
        const int variant = r + 1 <= 3 ? static_cast<int>(r + 1) : 1;
        ++counts[variant];
        ASSERT_TRUE(anim.PlaySlack());
        const std::string name = "slack_0" + std::to_string(variant);
        ASSERT_EQ(anim.GetCurrent().m_uAnimationId, Id(name.c_str())) << draw;
    }
    EXPECT_EQ(Actor(*unit).GetControlCount(), 1) << "each slack replaces the last at once";
    EXPECT_GT(counts[2], 10);
    EXPECT_GT(counts[3], 10);
    EXPECT_GT(counts[1], counts[2] + counts[3]);

    // A dead unit plays no slack.
    anim.StopAll();
    unit->SetStateFlags(ECharacterStatus::Dead);
    EXPECT_FALSE(anim.PlaySlack());
    anim.Update(50.0f);
    EXPECT_EQ(anim.GetCurrent().m_pControl, nullptr);
    EXPECT_EQ(anim.GetCurrent().m_uAnimationId, 0u);
}

TEST_F(CharacterAnimTest, AnotherDefaultSlackTakesOverAndTheStandardOneComesBack)
{
    CActorCharacter* unit = Unit();
    CCharacterAnim& anim = unit->GetAnim();
    anim.PlayLoop("walk", 1.0f, 0.0f);
    Skeleton::AnimationControl* walk = anim.GetCurrent().m_pControl;
    // With true as its second argument the new default also starts at once and the walk fades out.
    // With false, further down, just the stored default changes and the animation that is playing
    // goes on.
    anim.SetDefaultSlack("training_wheel_slack_01", true);
    EXPECT_EQ(anim.GetDefaultSlack(), Id("training_wheel_slack_01"));
    EXPECT_EQ(anim.GetFading().m_pControl, walk);
    EXPECT_EQ(anim.GetCurrent().m_uAnimationId, Id("training_wheel_slack_01"));
    anim.SetDefaultSlack("", false);
    EXPECT_EQ(anim.GetDefaultSlack(), Id("slack_01"));
    EXPECT_EQ(anim.GetCurrent().m_uAnimationId, Id("training_wheel_slack_01"));
}

TEST_F(CharacterAnimTest, MarksInTheFramePlayTheSwingSoundsOnceEach)
{
    // The archer's bow: the close-combat set swings "bow_release", the ranged one "sword_swing1".
    const std::vector<Skeleton::Annotation> marks = {
        {0, 0.08f, "sound"}, {0, 0.10f, "hit"}, {0, 0.09f, "step"}, {0, 0.05f, "sound"}};
    struct SCase
    {
        const char* name;
        int16_t flags;
        std::vector<std::string> sounds;
    };
    // In close combat just the two "sound" marks are heard. With kRangedSounds the "hit" mark
    // sounds as well, which makes three, and "step" is silent in both. Without kEventsCollected
    // the marks are not gathered and nothing sounds.
    const SCase cases[] = {
        {"close combat", SAnimPlayerState::kEventsCollected, {"bow_release", "bow_release"}},
        {"ranged",
         SAnimPlayerState::kEventsCollected | SAnimPlayerState::kRangedSounds,
         {"sword_swing1", "sword_swing1", "sword_swing1"}},
        {"marks not watched", 0, {}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CActorCharacter* unit = Unit("Archer.character", marks);
        CCharacterAnim& anim = unit->GetAnim();
        ASSERT_TRUE(anim.Play(Id("attack_ranged_01"), c.flags, 1.0f, 0.0f));
        if (c.flags & SAnimPlayerState::kEventsCollected)
        {
            ASSERT_EQ(anim.GetAnnotations().Count(), 4);
            EXPECT_EQ(anim.GetAnnotations().GetAt(0).m_fTime, 0.05f);
            EXPECT_EQ(anim.GetAnnotations().GetAt(3).m_fTime, 0.10f);
        }
        // (0, 0.1]: both sounds and the hit; then (0.1, 0.15]: the hit at 0.1 not again.
        Frame(*unit, 100.0f);
        Frame(*unit, 50.0f);
        // The list is compared whole, so a mark on the border between two frames must belong to
        // one of them: a hit at 0.1 counted in both would give a fourth ranged sound.
        EXPECT_EQ(m_host.m_kSounds, c.sounds);
    }
}

TEST_F(CharacterAnimTest, AttackSoundsAskedForLaterWatchTheCurrentMarksAndOnlySixteenAreKept)
{
    std::vector<Skeleton::Annotation> marks;
    // Twenty marks are added from 0.20 s down to 0.01 s, more than the player keeps and in falling
    // order.
    for (int i = 20; i > 0; --i)
        marks.push_back({0, static_cast<float>(i) * 0.01f, "sound"});
    CActorCharacter* unit = Unit("Archer.character", marks);
    CCharacterAnim& anim = unit->GetAnim();
    anim.Play(Id("attack_ranged_01"), 0, 1.0f, 0.0f);
    EXPECT_EQ(anim.GetAnnotations().Count(), 0);
    // Marks are not gathered when the flag is missing at the start, so this call both adds the
    // flags to the running animation and collects its marks then.
    anim.PlayAttackSounds(true, true);
    EXPECT_EQ(anim.GetCurrent().m_iFlags, SAnimPlayerState::kEventsCollected |
                                              SAnimPlayerState::kRangedSounds |
                                              SAnimPlayerState::kExtraSounds);
    ASSERT_EQ(anim.GetAnnotations().Count(), CCharacterAnim::kMaxAnnotations);
    EXPECT_EQ(anim.GetAnnotations().GetAt(0).m_fTime, 0.01f);
    // The sixteen earliest marks are kept, 0.01 to 0.16 s, so sorting comes before cutting. Taking
    // the first sixteen as given would have kept 0.20 down to 0.05. The four that do not fit are
    // dropped without an assert.
    EXPECT_EQ(anim.GetAnnotations().GetAt(15).m_fTime, 0.16f);
    EXPECT_EQ(m_asserts.Count(), 0u);
}

TEST_F(CharacterAnimTest, TheTrailFollowsTheAnimationAndGoesOffWithTheSlack)
{
    CActorCharacter* unit = Unit();
    Gfx::CObjectDesc desc;
    // The trail is drawn by the object in the hand, so the unit needs one there before the
    // animation starts. Its state is held twice, by the weapon object and by the hand, and the two
    // have to change together.
    unit->GetHand(0)->SetObject(Gfx::CObject::Create(desc));
    Gfx::CObject* weapon = unit->GetHand(0)->GetObject();
    CCharacterAnim& anim = unit->GetAnim();
    anim.Play(Id("attack_cqc_01"), SAnimPlayerState::kWeaponTrail, 1.0f, 0.0f);
    EXPECT_TRUE(weapon->IsTrailActive());
    EXPECT_TRUE(unit->GetHand(0)->IsTrailOn());
    anim.PlaySlack();
    EXPECT_FALSE(weapon->IsTrailActive());
    // The trail is started a second time because the slack has just ended it; this way StopAll is
    // shown to end it too, without a following animation.
    anim.Play(Id("attack_cqc_01"), SAnimPlayerState::kWeaponTrail, 1.0f, 0.0f);
    anim.StopAll();
    EXPECT_FALSE(weapon->IsTrailActive());
    EXPECT_FALSE(unit->GetHand(0)->IsTrailOn());
}

TEST_F(CharacterAnimTest, NamesByKindWithTheirFallbacksAndTheDigDrawOnTheSharedGenerator)
{
    CActorCharacter* unit = Unit();
    CCharacterAnim& anim = unit->GetAnim();
    char name[CCharacterAnim::kMoveNameSize];
    anim.GetStringAnim(EAnimType::AttackRanged, name);
    EXPECT_STREQ(name, "attack_ranged_01");
    anim.GetStringAnim(EAnimType::AttackCQC, name);
    EXPECT_STREQ(name, "attack_cqc_01");
    anim.GetStringAnim(EAnimType::Move, name);
    EXPECT_STREQ(name, "movecycle");
    anim.SetMoveName("crawl");
    anim.GetStringAnim(EAnimType::Move, name);
    EXPECT_STREQ(name, "crawl");

    const std::string line = std::string(36, '=') + "WARNING" + std::string(41, '=');
    anim.SetVariantCounts(3, 0, 0);
    m_log.Clear();
    anim.GetStringAnim(EAnimType::AttackRanged, name);
    // The fallback goes one step and is not checked again: with no ranged variants the name is
    // attack_cqc_01, even though the close-combat count is zero as well. Asked for directly, that
    // kind falls back to attack_01.
    EXPECT_STREQ(name, "attack_cqc_01");
    EXPECT_EQ(m_log.Lines(),
              (std::vector<std::string>{line, "Character = Archer.character, Does not Have any RANGED anims",
                                        line}));
    m_log.Clear();
    anim.GetStringAnim(EAnimType::AttackCQC, name);
    EXPECT_STREQ(name, "attack_01");
    EXPECT_EQ(m_log.Lines(), (std::vector<std::string>{
                                 line, "Character = Archer.character, Does not Have any CQC anims", line}));
    anim.GetStringAnim(7, name);
    EXPECT_STREQ(name, "");
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"incorrect anim type"});

    // The dig draw uses the host's shared generator, not the cosmetic one of the slacks, so it has
    // to be drawn once per request or the generator's other users would get different numbers.
    m_host.m_random.Seed(5);
    Common::CRandom expected;
    expected.Seed(5);
    int seconds = 0;
    for (int draw = 0; draw < 200; ++draw)
    {
        anim.GetStringAnim(EAnimType::Dig, name);
        // Draws up to 7 of 100 give digup_02, so about 14 of the 200 are expected. The variable
        // counting them is a number of second variants, not a time.
        const char* wanted = expected.Rand32Range(100, 1) > 7 ? "digup_01" : "digup_02";
        ASSERT_STREQ(name, wanted) << draw;
        seconds += std::strcmp(name, "digup_02") == 0 ? 1 : 0;
    }
    EXPECT_GT(seconds, 0);
    EXPECT_LT(seconds, 40);
}

// The root of a piece: the player of an owner.
struct SAnimRoot
{
    // The owner must be set before the root is serialized, because Serialize follows the pointer
    // without a check.
    CActorCharacter* m_pOwner = nullptr;
    void Serialize(ZorRenderer::Serializer s) { m_pOwner->GetAnim().Serialize(m_pOwner, s); }
};

std::string Write(CActorCharacter& owner)
{
    SAnimRoot root{&owner};
    ZorRenderer::IOSTreamMemory out;
    out.OpenWrite(nullptr);
    ZorRenderer::SerializationManager writer;
    EXPECT_TRUE(writer.SerializeRoot(root, &out));
    out.SwitchToReading();
    // The string is built with its full length first, so zero bytes inside the piece are kept and
    // compared like the others.
    std::string bytes(static_cast<size_t>(out.GetSize()), '\0');
    out.Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return bytes;
}

// The bytes are taken by value because the stream wants a writable pointer. The size is passed
// apart from them so that a caller can offer fewer bytes than were written.
bool Read(CActorCharacter& owner, std::string bytes, uint32_t size)
{
    SAnimRoot root{&owner};
    ZorRenderer::IOSTreamExistingMemory in(bytes.data(), size, false, true);
    ZorRenderer::SerializationManager reader;
    return reader.SerializeRoot(root, &in);
}

TEST_F(CharacterAnimTest, ThePieceRoundTripsByteForByteAndResumesAtItsTime)
{
    CActorCharacter* unit = Unit();
    CCharacterAnim& anim = unit->GetAnim();
    anim.Play(Id("attack_cqc_01"), SAnimPlayerState::kShortFadeOut, 0.5f, 0.0f);
    anim.SetLoopSection(0.25f, 0.75f);
    // At half speed 600 ms of frame time advance the control by 0.3 s. That local time is what
    // gets saved, not the 0.6 s that have passed.
    Actor(*unit).Step(600.0f, 600.0f);
    const std::string bytes = Write(*unit);
    // The piece has no padding: variants 1 byte, default slack 4, animation id 4, speed 4, time 4,
    // flags 2, loop start 4 and loop end 4, together 27. Fields thus sit at odd offsets and are
    // copied out with memcpy. A new or reordered field changes the layout of saved pieces.
    ASSERT_EQ(bytes.size(), 27u);
    uint32_t slack = 0;
    uint32_t id = 0;
    float speed = 0.0f, time = 0.0f, loopStart = 0.0f, loopEnd = 0.0f;
    std::memcpy(&slack, bytes.data() + 1, 4);
    std::memcpy(&id, bytes.data() + 5, 4);
    std::memcpy(&speed, bytes.data() + 9, 4);
    std::memcpy(&time, bytes.data() + 13, 4);
    std::memcpy(&loopStart, bytes.data() + 19, 4);
    std::memcpy(&loopEnd, bytes.data() + 23, 4);
    EXPECT_EQ(bytes[0], 3) << "slack variants";
    EXPECT_EQ(slack, Id("slack_01"));
    EXPECT_EQ(id, Id("attack_cqc_01"));
    EXPECT_EQ(speed, 0.5f);
    EXPECT_FLOAT_EQ(time, 0.3f) << "the control's local time";
    // The length of 2 is given explicitly because the first flag byte is zero and would otherwise
    // end the string literal.
    EXPECT_EQ(bytes.substr(17, 2), std::string("\x00\x01", 2)) << "flags";
    EXPECT_EQ(loopStart, 0.25f);
    EXPECT_EQ(loopEnd, 0.75f);

    // Read on a loaded unit: it plays again at the saved time, and writes the same bytes.
    CActorCharacter* other = Unit();
    ASSERT_TRUE(Read(*other, bytes, static_cast<uint32_t>(bytes.size())));
    ASSERT_NE(other->GetAnim().GetCurrent().m_pControl, nullptr);
    EXPECT_FLOAT_EQ(other->GetAnim().GetCurrent().m_pControl->GetLocalTime(), 0.3f);
    EXPECT_EQ(Write(*other), bytes);

    // Read on a unit whose object still loads: it waits, then plays at the saved time.
    CActorCharacter* imp = World().SpawnCharacter(1, 5, "Imp.character", 1, 0, 1);
    ASSERT_FALSE(imp->GetRenderObject()->IsLoaded());
    ASSERT_TRUE(Read(*imp, bytes, static_cast<uint32_t>(bytes.size())));
    EXPECT_TRUE(imp->GetAnim().GetCurrent().IsPending());
    imp->GetAnim().Update(20.0f);
    EXPECT_TRUE(imp->GetAnim().GetCurrent().IsPending());
    ZorRenderer::SkeletonAnimSet& set = *imp->GetRenderObject()->GetSkeletonAnimSet();
    for (const std::string& name : imp->GetRenderObject()->GetAnimationNames())
        set.SetAnimation(Id(name.c_str()), Skeleton::Animation(1.0f, {}));
    imp->GetRenderObject()->Update();
    imp->GetAnim().Update(20.0f);
    ASSERT_NE(imp->GetAnim().GetCurrent().m_pControl, nullptr);
    // The frames spent waiting did not move the saved time: after two Updates of 20 ms it still
    // starts at 0.3 s, and its loop section is kept too.
    EXPECT_FLOAT_EQ(imp->GetAnim().GetCurrent().m_pControl->GetLocalTime(), 0.3f);
    EXPECT_EQ(imp->GetAnim().GetCurrent().m_fLoopStart, 0.25f);

    // A piece cut short is refused and leaves the player as it was.
    CActorCharacter* third = Unit();
    third->GetAnim().PlayLoop("walk", 1.0f, 0.0f);
    // With 26 of 27 bytes just the last float is incomplete. The earlier fields can be read in
    // full, so the player must not take them over until the whole piece has been read.
    EXPECT_FALSE(Read(*third, bytes, 26));
    EXPECT_EQ(third->GetAnim().GetCurrent().m_uAnimationId, Id("walk"));
    EXPECT_EQ(third->GetAnim().GetDefaultSlack(), Id("slack_01"));
}
} // namespace

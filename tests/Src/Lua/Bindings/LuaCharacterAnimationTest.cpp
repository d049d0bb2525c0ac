// The script functions of character animations: names by kind, the play flags, loops and loop
// sections, the emote sounds of cut scenes, durations and annotation times from the registered
// clips (alike before and after the unit's object has loaded), slacks and the move name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Common/Crc32.h"
#include "Common/Random.h"
#include "Platform/Skeleton/Animation.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Character/CharacterAnim.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Gfx/Object.h"
#include "Src/Lua/Bindings/LuaWorldFixture.h"
#include "ZorRenderer/RendererDataProvider.h"
#include "ZorRenderer/SkeletonAnimSet.h"

using namespace Gnar;

namespace
{
// Gives the hash by which the set, the player and the default slack know an animation, so a test
// can compare m_uAnimationId with a plain name.
uint32_t Id(const char* name)
{
    return Common::Crc32Strings(name, nullptr, 0xFFFFFFFFu);
}

// Spawns warriors whose clips are made in memory, so durations and annotation times are set by the
// test and not by data files. Script calls take the unit by its id, and the state they leave is
// read back from the character itself.
class LuaCharacterAnimationTest : public LuaTest::CLuaWorldTest
{
protected:
    void SetUp() override
    {
        CLuaWorldTest::SetUp();
        // The scripts below write several results as one text with J(...) and the entries of a
        // table with T(...), so this has to follow the base's setup.
        DefineJoin();
    }
    void TearDown() override
    {
        // The units go first and the sets last, as a unit's render object points to its set. The
        // sets are shared beyond one test, so without the release the clips put in here would
        // still be there for the next one.
        World().Clear();
        CLuaWorldTest::TearDown();
        ZorRenderer::SkeletonAnimSet::ReleaseAll();
    }
    // A warrior of the dungeon whose animations have clips of 1 s ("attack_cqc_01" 2 s with
    // the marks); loaded when asked.
    uint16_t Unit(bool loaded = true, std::vector<Skeleton::Annotation> marks = {})
    {
        CActorCharacter* unit =
            World().SpawnCharacter(kDungeon, Index(2, 6), "Warrior.character", kDungeon, 0, 1);
        // An ASSERT macro returns without a value and so can't stand in a function that returns an
        // id; the failure is recorded here and 0 goes back instead.
        EXPECT_NE(unit, nullptr);
        if (!unit)
            return 0;
        // The clips go into the set before the object's first Update. Names the object doesn't
        // list, such as 'jump', get no clip, which the tests use for the case with nothing to
        // play.
        ZorRenderer::SkeletonAnimSet& set = *unit->GetRenderObject()->GetSkeletonAnimSet();
        for (const std::string& name : unit->GetRenderObject()->GetAnimationNames())
            set.SetAnimation(Id(name.c_str()), Skeleton::Animation(1.0f, {}));
        // Comes after the loop so that this clip of 2 s replaces the one of 1 s; the other order
        // would lose both the length and the marks.
        set.SetAnimation(Id("attack_cqc_01"), Skeleton::Animation(2.0f, marks));
        if (loaded)
        {
            // This Update is what brings the object to its loaded state. Without it the unit stays
            // in loading although its clips are already in the set.
            unit->GetRenderObject()->Update();
            EXPECT_TRUE(unit->GetRenderObject()->IsLoaded());
        }
        // Spawning may leave sounds and messages of its own; they are dropped so that the tests
        // see just what their script calls cause.
        m_host.m_kSounds.clear();
        m_asserts.Clear();
        return unit->GetId();
    }
    // The id must belong to a unit still in the world, since the pointer is followed without a
    // check.
    CActorCharacter& Of(uint16_t id) { return *World().GetCharacterById(id); }
    // Puts the id in place of the %d, runs the call and returns its result as text, which is why
    // numbers are compared as strings such as "2".
    std::string With(uint16_t id, const std::string& format) { return Call(format, id); }
    int16_t Flags(uint16_t id) { return Of(id).GetAnim().GetCurrent().m_iFlags; }
};

TEST_F(LuaCharacterAnimationTest, PlaysHandTheirFlagsToThePlayerAndAnswerTheClipsDuration)
{
    const uint16_t id = Unit();
    struct Case
    {
        const char* call;
        const char* duration;
        int16_t flags;
    };
    // The flags add up: a last argument of true gives 8 and the Keep function gives 2, so Keep
    // with true makes 10 and a plain play with false makes 0.
    const Case cases[] = {
        {"dkPlayAnim(%d, 'attack_cqc_01', 1, true)", "2", 8},
        {"dkPlayAnim(%d, 'walk', 1, false)", "1", 0},
        {"dkPlayAnimKeep(%d, 'attack_cqc_01', 1, true)", "2", 10},
        {"dkPlayAnimKeep(%d, 'walk', 1, false)", "1", 2},
        // No clip: nothing plays and nothing to wait for.
        {"dkPlayAnim(%d, 'jump', 1, false)", "0", SAnimPlayerState::kIdle},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.call);
        // Every case starts from the slack, so the flags of the case before can't pass for a
        // result. It also explains the last case: 'jump' starts nothing, and the idle flag found
        // is that of the slack still playing.
        Of(id).GetAnim().PlaySlack();
        EXPECT_EQ(With(id, c.call), c.duration);
        // A step of no time lets the player do its update without moving the animation on, so the
        // flags are those a frame would see.
        Of(id).GetAnim().Update(0.0f);
        EXPECT_EQ(Flags(id), c.flags);
    }
    EXPECT_TRUE(m_asserts.Messages().empty());
    EXPECT_TRUE(m_host.m_kSounds.empty());
}

TEST_F(LuaCharacterAnimationTest, AnAnimationOnlyIfSlackPlaysUnderTheSlackAlone)
{
    const uint16_t id = Unit();
    // The first call depends on the slack being the current animation, hence the ASSERT. That call
    // then replaces the slack with the attack, and this is what makes the second call refuse
    // 'walk'.
    ASSERT_TRUE(Of(id).GetAnim().PlaySlack());
    EXPECT_EQ(With(id, "dkPlayAnimIfSlack(%d, 'attack_cqc_01', 1, true)"), "2");
    EXPECT_EQ(Flags(id), 8);
    EXPECT_EQ(Of(id).GetAnim().GetCurrent().m_uAnimationId, Id("attack_cqc_01"));
    // Anything else plays: nothing, 0.
    EXPECT_EQ(With(id, "dkPlayAnimIfSlack(%d, 'walk', 1, false)"), "0");
    EXPECT_EQ(Of(id).GetAnim().GetCurrent().m_uAnimationId, Id("attack_cqc_01"));
}

TEST_F(LuaCharacterAnimationTest, LoopsGoOnStopByNameAndLoopSectionsJumpBack)
{
    const uint16_t id = Unit();
    CCharacterAnim& anim = Of(id).GetAnim();
    EXPECT_EQ(With(id, "dkPlayLoop(%d, 'walk')"), "true");
    // The control's address stands for one run of an animation: asking for the same loop has to
    // keep it, while a plain play of the same name has to bring a new one.
    const Skeleton::AnimationControl* walk = anim.GetCurrent().m_pControl;
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(anim.GetCurrent().m_iFlags, SAnimPlayerState::kLoop);
    // The same loop goes on; a plain play always starts again.
    EXPECT_EQ(With(id, "dkPlayLoop(%d, 'walk')"), "true");
    EXPECT_EQ(anim.GetCurrent().m_pControl, walk);
    With(id, "dkPlayAnim(%d, 'walk', 1, false)");
    EXPECT_NE(anim.GetCurrent().m_pControl, walk);

    // What plays now is the plain 'walk' with no loop flag, so stopping goes by the name alone:
    // 'idle' doesn't match and changes nothing, 'walk' matches and leaves no control. The call
    // without a name then finds nothing to stop and answers false.
    EXPECT_EQ(With(id, "dkStopLoop(%d, 'idle')"), "false");
    EXPECT_EQ(anim.GetCurrent().m_uAnimationId, Id("walk"));
    EXPECT_EQ(With(id, "dkStopLoop(%d, 'walk')"), "true");
    EXPECT_EQ(anim.GetCurrent().m_pControl, nullptr);
    EXPECT_EQ(With(id, "dkStopLoop(%d)"), "false");

    // A section from 0.5 to 1.0 jumps back at 1.0; one from 0.001 is no loop.
    struct Case
    {
        const char* call;
        float after;
    };
    // Both start the clip of 2 s, so 1.0 lies in its middle and its own end plays no part. With a
    // start of 0.5 the time goes from 1.0 back to 0.5; with 0.001 no section is kept and it stays
    // at 1.0.
    const Case cases[] = {
        {"dkPlayAnimInternalLoop(%d, 'attack_cqc_01', 0.5, 1.0)", 0.5f},
        {"dkPlayAnimInternalLoop(%d, 'attack_cqc_01', 0.001, 1.0)", 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(With(id, c.call), "2");
        Skeleton::AnimationControl* control = anim.GetCurrent().m_pControl;
        ASSERT_NE(control, nullptr);
        // Puts the animation exactly on the section's end; the update of no time that follows then
        // shows the jump by itself, with no step mixed into the result.
        control->SetLocalTime(1.0f);
        anim.Update(0.0f);
        EXPECT_FLOAT_EQ(control->GetLocalTime(), c.after);
    }
    // Finishing clears the section: the animation runs to its end.
    With(id, "dkPlayAnimInternalLoop(%d, 'attack_cqc_01', 0.5, 1.0)");
    // The same steps as for the first case above, but with the section cleared between start and
    // update: the time stays at 1.0 where it went back to 0.5 before.
    EXPECT_EQ(With(id, "dkFinishLoop(%d)"), "true");
    Skeleton::AnimationControl* control = anim.GetCurrent().m_pControl;
    control->SetLocalTime(1.0f);
    anim.Update(0.0f);
    EXPECT_FLOAT_EQ(control->GetLocalTime(), 1.0f);
    // With nothing playing there is no section to finish, and the call answers false without a
    // message.
    anim.StopAll();
    EXPECT_EQ(With(id, "dkFinishLoop(%d)"), "false");
    EXPECT_TRUE(m_asserts.Messages().empty());
}

TEST_F(LuaCharacterAnimationTest, EmotesOfACutSceneSoundByTheLordsLevelAndOutsideNothingSounds)
{
    CActorCharacter* lord = World().SpawnCharacter(kDungeon, Index(2, 6), "Avatar.character", kDungeon, 0, 1);
    ASSERT_NE(lord, nullptr);
    ASSERT_NE(lord->GetLordModel(), nullptr);
    // Unit() also clears the recorded sounds, so it comes after the lord's spawn and whatever that
    // caused is gone before the first check.
    const uint16_t minion = Unit();
    const std::string lordId = std::to_string(lord->GetId());
    // The same two emotes sound in the cut scene below, so the silence here comes from the missing
    // scene and not from the names.
    Lua("dkPlayAnim(" + lordId + ", 'emote_angry_upset', 1, false)");
    Lua("dkPlayAnim(" + std::to_string(minion) + ", 'emote_foot_tap', 1, false)");
    EXPECT_TRUE(m_host.m_kSounds.empty());

    ASSERT_GE(World().StartCutSceneZone("Crypt.dungeon", "CryptScene"), 0) << "the sample crypt scene";
    ASSERT_NE(World().GetActiveCutSceneZone(), nullptr);
    struct Case
    {
        uint16_t id;
        int32_t level;
        const char* animation;
        const char* sound;
    };
    // For the lord, level 3 gives the big voice and level 2 the small one. The same emote from a
    // minion is silent, so the sound depends on who plays it as well as on the name, and a plain
    // 'walk' has none.
    const Case cases[] = {
        {lord->GetId(), 3, "emote_angry_upset", "emote_dl_big_angry"},
        {lord->GetId(), 2, "emote_angry_upset", "emote_dl_small_angry"},
        {minion, 0, "emote_angry_upset", ""},
        {minion, 0, "emote_foot_tap", "emote_minion_foot"},
        {minion, 0, "crazy_upset", "emote_minion_crazy"},
        {minion, 0, "emote_play_music", "emote_minion_music"},
        {minion, 0, "walk", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.animation);
        m_host.m_kSounds.clear();
        // The level is written straight into the unit's data, so one lord serves for both voices
        // without any levelling up.
        Of(c.id).GetData().m_iLevel = c.level;
        Call("dkPlayAnim(%d, '" + std::string(c.animation) + "', 1, false)", c.id);
        if (*c.sound)
            EXPECT_EQ(m_host.m_kSounds, std::vector<std::string>{c.sound});
        else
            EXPECT_TRUE(m_host.m_kSounds.empty());
    }
    // In a cut scene a play fades short.
    EXPECT_EQ(With(minion, "dkPlayAnim(%d, 'walk', 1, true)"), "1");
    EXPECT_EQ(Flags(minion), 8 + 256);
    // Keep doesn't get the 256 that the plain play has just received: 10 is 8 for the last
    // argument and 2 for Keep, the same as outside a cut scene.
    EXPECT_EQ(With(minion, "dkPlayAnimKeep(%d, 'walk', 1, true)"), "1");
    EXPECT_EQ(Flags(minion), 10);
}

TEST_F(LuaCharacterAnimationTest, AnnotationTimesComeSortedFirstOrAllAlikeBeforeAndAfterLoading)
{
    // Deliberately out of order, and with another name between the two hits, so that both the
    // sorting and the choice by name show in the results.
    const std::vector<Skeleton::Annotation> marks = {
        {0, 0.5f, "hit"}, {0, 0.25f, "sound"}, {0, 0.125f, "hit"}};
    // The second round spawns another warrior with the same clips but leaves out the Update; the
    // table of results is one for both, so any difference between the two states fails.
    for (const bool loaded : {true, false})
    {
        SCOPED_TRACE(loaded ? "loaded" : "still loading");
        const uint16_t id = Unit(loaded, marks);
        ASSERT_EQ(Of(id).GetRenderObject()->IsLoaded(), loaded);
        struct Case
        {
            const char* call;
            const char* result;
        };
        // Asking for all gives 0.125 and 0.5 in order of time. Without that argument, or with
        // false, a single time comes back: 0.5, the hit listed first in the clip, although 0.125
        // is earlier. A name with no mark gives 0 as a time but an empty table as a list.
        const Case cases[] = {
            {"J(dkGetAnnotationTime(%d, 'attack_cqc_01', 'hit', true))", "0.125,0.5"},
            {"J(dkGetAnnotationTime(%d, 'attack_cqc_01', 'hit'))", "0.5"},
            {"J(dkGetAnnotationTime(%d, 'attack_cqc_01', 'hit', false))", "0.5"},
            {"J(dkGetAnnotationTime(%d, 'attack_cqc_01', 'sound', 1))", "0.25"},
            {"J(dkGetAnnotationTime(%d, 'attack_cqc_01', 'none', true))", "0"},
            {"J(dkGetAnnotationTime(%d, 'walk', 'hit'))", "0"},
            {"T(dkGetAnnotations(%d, 'attack_cqc_01', 'hit'))", "0.125,0.5"},
            {"T(dkGetAnnotations(%d, 'attack_cqc_01', 'none'))", ""},
            {"dkGetAnimDuration(%d, 'attack_cqc_01')", "2"},
            {"dkPlayAnim(%d, 'attack_cqc_01', 1, true)", "2"},
            {"dkGetAnimDuration(%d, 'jump')", "0"},
        };
        for (const Case& c : cases)
            EXPECT_EQ(With(id, c.call), c.result) << c.call;
        EXPECT_TRUE(m_asserts.Messages().empty());
    }
}

// A unit whose clip has not loaded (no loading thread runs here) answers what the clip's file
// holds: the sample warrior's "attack_cqc_01" marks "sound" at 0.3 s and "hit" at 0.5 s.
TEST_F(LuaCharacterAnimationTest, AnnotationsOfAClipNotLoadedYetComeFromItsFile)
{
    // The renderer has one data provider for the whole process, so the old folder is copied here
    // and put back at the end; otherwise later tests would look for their files in this one.
    const std::string previous = ZorRenderer::GetRendererDataProvider().GetDataFolder();
    ZorRenderer::GetRendererDataProvider().SetDataFolder(VORLUND_BINARY_DIR "/data");
    // Spawned directly and not through Unit(), which would put clips into the set and so hide the
    // reading of the file.
    CActorCharacter* unit =
        World().SpawnCharacter(kDungeon, Index(2, 6), "Warrior.character", kDungeon, 0, 1);
    ASSERT_NE(unit, nullptr);
    const ZorRenderer::SkeletonAnimSet& set = *unit->GetRenderObject()->GetSkeletonAnimSet();
    // Shows that the set has no clip to answer from, so the times below can't come out of memory.
    EXPECT_EQ(set.FindAnimation(Id("attack_cqc_01")), nullptr) << "not loaded";
    struct Case
    {
        const char* call;
        const char* result;
    };
    // The time 0.3 has no exact float; widened to Lua's double and written with 14 digits it reads
    // 0.30000001192093. The value 0.5 is exact and stays short.
    const Case cases[] = {
        {"J(dkGetAnnotationTime(%d, 'attack_cqc_01', 'hit'))", "0.5"},
        {"J(dkGetAnnotationTime(%d, 'attack_cqc_01', 'sound', true))", "0.30000001192093"},
        {"T(dkGetAnnotations(%d, 'attack_cqc_01', 'hit'))", "0.5"},
        {"T(dkGetAnnotations(%d, 'attack_cqc_01', 'none'))", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(With(unit->GetId(), c.call), c.result) << c.call;
    ZorRenderer::GetRendererDataProvider().SetDataFolder(previous.c_str());
}

TEST_F(LuaCharacterAnimationTest, AClipOfMoreThanSixteenAnnotationsReadsItsFirstSixteenAndSaysSo)
{
    std::vector<Skeleton::Annotation> marks;
    // The times fall from 1.0625 (i = 0) by 0.0625 to 0.125 (i = 15) and 0.0625 (i = 16), so the
    // mark past the limit is also the earliest and its loss can be seen. They are multiples of a
    // sixteenth and therefore exact.
    for (int i = 0; i < 17; ++i)
        marks.push_back({0, 0.0625f * static_cast<float>(17 - i), "hit"});
    const uint16_t id = Unit(true, marks);
    // select('#', ...) counts the values returned, without a table in between; the # further down
    // counts the entries of the table form.
    const std::string all = With(id, "select('#', dkGetAnnotationTime(%d, 'attack_cqc_01', 'hit', true))");
    EXPECT_EQ(all, "16");
    EXPECT_TRUE(m_log.Contains("Animation attack_cqc_01 has 17 annotations, only the first 16 are read"));
    EXPECT_EQ(With(id, "#dkGetAnnotations(%d, 'attack_cqc_01', 'hit')"), "16");
    // The seventeenth (the earliest, 0.0625) is not among them.
    EXPECT_EQ(With(id, "(dkGetAnnotationTime(%d, 'attack_cqc_01', 'hit', true))"), "0.125");
}

TEST_F(LuaCharacterAnimationTest, NamesByKindDrawTheDigOnTheSharedGenerator)
{
    const uint16_t id = Unit();
    EXPECT_EQ(With(id, "dkGetStringAnim(%d, 0)"), "attack_ranged_01");
    EXPECT_EQ(With(id, "dkGetStringAnim(%d, 1)"), "attack_cqc_01");
    EXPECT_EQ(With(id, "dkGetStringAnim(%d, 2)"), "movecycle");
    // The answer tells whether the name changed: true the first time, false when the same name is
    // set again.
    EXPECT_EQ(With(id, "dkSetMoveAnim(%d, 'walk')"), "true");
    EXPECT_EQ(With(id, "dkSetMoveAnim(%d, 'walk')"), "false");
    EXPECT_EQ(With(id, "dkGetStringAnim(%d, 2)"), "walk");
    // A name of 60 characters is accepted but only its first 47 are kept, and the call still
    // answers true.
    const std::string longName(60, 'w');
    EXPECT_EQ(With(id, "dkSetMoveAnim(%d, '" + longName + "')"), "true");
    EXPECT_EQ(With(id, "dkGetStringAnim(%d, 2)"), std::string(47, 'w'));

    // Each dig takes one word of the shared generator: a twin of the same seed decides it.
    m_host.GetRandom().Seed(7);
    Common::CRandom twin;
    twin.Seed(7);
    // A draw of 8 gives "digup_01", a draw of 7 "digup_02". The equal index after every round
    // shows that the script took as many words as the twin's one draw; a name alone could be right
    // by chance.
    for (int i = 0; i < 20; ++i)
    {
        const uint32_t draw = twin.Rand32Range(100, 1);
        EXPECT_EQ(With(id, "dkGetStringAnim(%d, 3)"), draw > 7 ? "digup_01" : "digup_02");
        EXPECT_EQ(m_host.GetRandom().GetIndex(), twin.GetIndex());
    }
    // An unknown kind: the message and no name; nobody: no name and no draw.
    for (const char* kind : {"4", "-1"})
    {
        m_asserts.Clear();
        EXPECT_EQ(With(id, std::string("dkGetStringAnim(%d, ") + kind + ")"), "");
        EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"incorrect anim type"});
    }
    // The index moves on with a draw, so finding it unchanged proves that an unknown unit leaves
    // the shared sequence as it was.
    const int before = m_host.GetRandom().GetIndex();
    EXPECT_EQ(Lua("dkGetStringAnim(999, 3)"), "");
    EXPECT_EQ(m_host.GetRandom().GetIndex(), before);
}

TEST_F(LuaCharacterAnimationTest, DefaultSlacksAndLoadsReachThePlayerAndTheSet)
{
    const uint16_t id = Unit();
    Lua(Call("dkSetDefaultSlack(%d, 'idle', false)", id));
    EXPECT_EQ(Of(id).GetAnim().GetDefaultSlack(), Id("idle"));
    Lua(Call("dkSetDefaultSlack(%d, '', true)", id));
    EXPECT_EQ(Of(id).GetAnim().GetDefaultSlack(), Id("slack_01"));
    EXPECT_EQ(Of(id).GetAnim().GetCurrent().m_iFlags & SAnimPlayerState::kIdle, SAnimPlayerState::kIdle);

    // The script answers the id as a number. A 32-bit value fits exactly in Lua's double, so its
    // decimal text can be compared. Loading the same name again gives the same id and no message.
    EXPECT_EQ(With(id, "dkLoadAnim(%d, 'emote_extra')"), std::to_string(Id("emote_extra")));
    EXPECT_TRUE(Of(id).GetRenderObject()->GetSkeletonAnimSet()->HasAnimation(Id("emote_extra")));
    EXPECT_EQ(With(id, "dkLoadAnim(%d, 'emote_extra')"), std::to_string(Id("emote_extra")));
    EXPECT_TRUE(m_asserts.Messages().empty());
}

TEST_F(LuaCharacterAnimationTest, BadArgumentsAndUnknownUnitsShowTheirTextsAndAnswerDefaults)
{
    const uint16_t id = Unit();
    struct Case
    {
        std::string call;
        std::string result;
        std::vector<std::string> messages;
    };
    const std::string unit = std::to_string(id);
    const char* kNull = "No character retrieved, pointer is NULL";
    // Bad arguments are reported but don't stop the call: a play with a missing, wrong or surplus
    // argument still answers the 1 s of 'walk'. An unknown unit gives the default, for some
    // functions with the message and for others silently. A table in place of the id gives both
    // messages, one for the argument and one for the unit it fails to name.
    const Case cases[] = {
        {"dkPlayAnim(" + unit + ", 'walk', 1)", "1", {"dkPlayAnim: Bad arguments"}},
        {"dkPlayAnim(" + unit + ", 'walk', 1, 'yes')", "1", {"dkPlayAnim: Bad arguments"}},
        {"dkPlayAnimKeep(" + unit + ", 'walk', 1, true, 5)", "1", {"dkPlayAnimKeep: Bad arguments"}},
        {"dkPlayAnimInternalLoop(" + unit + ", 'walk')", "1", {"dkPlayAnimInternalLoop: Bad arguments"}},
        {"dkPlayAnim(999, 'walk', 1, true)", "0", {}},
        {"dkPlayLoop(999, 'walk')", "false", {kNull}},
        {"dkPlayLoop(" + unit + ")", "false", {"dkPlayLoop: Bad arguments"}},
        {"dkStopLoop(999)", "false", {kNull}},
        {"dkStopLoop({})", "false", {"dkStopLoop: Bad arguments", kNull}},
        {"dkFinishLoop(999)", "false", {kNull}},
        {"dkLoadAnim(999, 'walk')", "0", {kNull}},
        {"dkGetAnnotationTime(999, 'walk', 'hit')", "0", {kNull}},
        {"dkGetAnnotationTime(" + unit + ", 'walk')", "0", {"dkGetAnnotationTime: Bad arguments"}},
        {"T(dkGetAnnotations(999, 'walk', 'hit'))", "", {kNull}},
        {"dkGetAnimDuration(999, 'walk')", "0", {}},
        {"dkGetAnimDuration(" + unit + ")", "0", {"dkGetAnimDuration: Bad arguments"}},
        {"dkSetMoveAnim(999, 'walk')", "false", {}},
        {"dkSetMoveAnim(" + unit + ", {})", "true", {"dkSetMoveAnim: Bad arguments"}},
        {"dkGetStringAnim(" + unit + ")", "attack_ranged_01", {"dkGetStringAnim: Bad arguments"}},
        {"J(dkSetDefaultSlack(" + unit + ", 'idle'))", "", {"dkSetDefaultSlack: Bad arguments"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.call);
        m_asserts.Clear();
        EXPECT_EQ(Lua(c.call), c.result);
        // Compares the whole list, so a message too many or in another order fails as well.
        EXPECT_EQ(m_asserts.Messages(), c.messages);
    }
}
} // namespace

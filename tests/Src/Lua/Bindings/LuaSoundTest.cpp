// The sound script functions over the application's sound service, a real sound manager on the
// null output: music and event
// music with their loop, fade and the ids the world keeps; 3D sounds on units and cells with
// their volume, fade and loop; voices on units; stops; the defaults and messages of wrong
// arguments.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Common/Crc32.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Game/Game.h"
#include "Src/Game/GameSound.h"
#include "Src/Lua/Bindings/LuaWorldFixture.h"
#include "Src/Sound/SoundManagerFMOD.h"
#include "Support/AudioTestOutput.h"
#include "Support/SoundTestWorld.h"
#include "Support/TempFolder.h"

using namespace Gnar;
using Slot = CSoundManagerFMOD::CChannelSlot;

namespace
{
// Load writes 4 * 48000 = 192000 samples for each file, four seconds of one-channel sound.
constexpr int kRate = 48000;

// The hash under which Load registers a sound and which the world hands back as the current music.
// Name and start value must match what the script functions use, or a script's 'hum' finds no
// loaded sound.
uint32_t Id(const char* name)
{
    return Common::Crc32String(name, 0xFFFFFFFFu);
}

// Each test runs script text against a world with one worker and reads the outcome from the
// manager's channel slots, from the world's music ids and from the recorded messages. CGame owns
// the CGameSound, which owns the manager, so the pointer kept here is only a view.
class LuaSoundTest : public LuaTest::CLuaWorldTest
{
protected:
    void SetUp() override
    {
        CLuaWorldTest::SetUp();
        DefineJoin();
        m_uUnit = Worker(2, 6);
        // An id of 0 means that no unit was made. A failed ASSERT here ends SetUp and skips the
        // test body, but TearDown still runs, so it must cope with a guard and a manager that were
        // never made.
        ASSERT_NE(m_uUnit, 0);
        // The guard names the folder into which Load writes, so it has to stand before the first
        // Load: the manager is given only the path below that folder.
        m_pGuard = std::make_unique<TestSupport::CDataFolderGuard>(m_folder / "data");
        auto manager = std::make_unique<CSoundManagerFMOD>(Audio::NullOutputFactory(), &m_soundWorld);
        // Taken before the move, because the local unique_ptr is empty once the CGameSound owns
        // the manager.
        m_pManager = manager.get();
        CGame::GetInstance().SetSound(std::make_unique<CGameSound>(std::move(manager), &m_soundWorld));
        ASSERT_TRUE(m_pManager->Init());
        // With each category at 1.0, the volumes the tests expect are those asked for by the
        // script.
        for (int c = 0; c < CSoundManagerImpl::kCategoryCount; ++c)
            m_pManager->SetCategoryVolume(c, 1.0f);
        // The two music files are loaded as looping and the others not, so a looping 'hum' in a
        // test can only come from the script's own flag. The type given here is the category a
        // slot reports: 'hello' is loaded as 4, and its voice shows 4.
        Load("ambient", "sounds/music/ambient.wav", 0, true);
        Load("battle", "sounds/music/battle.wav", 0, true);
        Load("hum", "sounds/misc/hum.wav", 2, false);
        Load("hello", "sounds/voice/hello.wav", 4, false);
        // Messages shown during the set-up are dropped, so a test that expects a count of 0 counts
        // its own calls only.
        m_asserts.Clear();
    }
    void TearDown() override
    {
        // The sound goes first. Its channels hold pointers to unit positions and it was built on
        // m_soundWorld, so it must end before the world is torn down. m_pManager may not be used
        // after this line.
        CGame::GetInstance().SetSound(nullptr);
        m_pGuard.reset();
        CLuaWorldTest::TearDown();
    }
    // The ASSERT leaves only this helper, not SetUp, so the remaining sounds are still loaded. The
    // test body is skipped all the same, because a fatal failure was recorded during SetUp.
    void Load(const char* name, const std::string& path, int type, bool loop)
    {
        TestSupport::WriteSoundFile(m_folder / ("data/" + path), std::vector<float>(size_t(4 * kRate), 0.5f),
                                    1, kRate);
        m_pManager->LoadSound(Id(name), path.c_str(), type, loop, 0, 0);
        ASSERT_NE(m_pManager->FindSound(Id(name)), nullptr) << name;
    }
    // The slot pointer is dereferenced without a test, so pass a channel that a play has really
    // returned, not the -1 of a refused one.
    const Slot& SlotOf(int channel) const { return *m_pManager->GetSlot(channel); }
    // Runs a call that answers a channel number. A refused play comes through as -1, while an
    // answer that is no number makes std::stoi throw and so fails the test.
    int Channel(const std::string& call) { return std::stoi(Lua(call)); }
    std::string U() const { return std::to_string(m_uUnit); }
    // The distances a 3D play is heard between.
    std::pair<float, float> Distances(int channel) const
    {
        // Starts at 0 and 0, which matches none of the expected ranges, so a query that fills in
        // nothing is noticed.
        std::pair<float, float> range{0.0f, 0.0f};
        SlotOf(channel).pChannel->get3DMinMaxDistance(&range.first, &range.second);
        return range;
    }
    // Asks the playing channel and not the slot's bLoop, so it shows what the output was really
    // told. The mode is a set of bits, of which only the normal loop bit counts here.
    bool Loops(int channel) const
    {
        Audio::MODE mode = 0;
        SlotOf(channel).pChannel->getMode(&mode);
        return (mode & Audio::MODE_LOOP_NORMAL) != 0;
    }
    // Members are destroyed in reverse order, so the folder, declared first, outlives the guard
    // and the sound world below it. Keep it at the top.
    TestSupport::CTempFolder m_folder{"sounds"};
    std::unique_ptr<TestSupport::CDataFolderGuard> m_pGuard;
    TestSupport::CSoundTestWorld m_soundWorld;
    CSoundManagerFMOD* m_pManager = nullptr;
    uint16_t m_uUnit = 0;
};

TEST_F(LuaSoundTest, MusicLoopsByDefaultFadesOverSixSecondsAndTheWorldKeepsItsId)
{
    Run("dkPlayMusic('ambient')");
    // The argument chooses the track: false asks for the background music, true for the event
    // music. The answer is -1 when that track has no channel.
    const int music = m_pManager->GetMusicChannel(false);
    ASSERT_GE(music, 0);
    EXPECT_TRUE(SlotOf(music).bLoop);
    EXPECT_EQ(SlotOf(music).duration, 6.0f);
    EXPECT_EQ(World().GetCurrentMusic(), Id("ambient"));
    Run("dkStopMusic()");
    // The id falls to 0 within the stop call itself; no update runs in between, although the music
    // was started with a fade of six seconds.
    EXPECT_EQ(World().GetCurrentMusic(), 0u);
    Run("dkPlayMusic('battle', false)");
    const int once = m_pManager->GetMusicChannel(false);
    ASSERT_GE(once, 0);
    EXPECT_FALSE(SlotOf(once).bLoop) << "plays once";
    EXPECT_EQ(World().GetCurrentMusic(), Id("battle"));
    EXPECT_EQ(m_asserts.Count(), 0u);
}

TEST_F(LuaSoundTest, StoppingTheEventMusicKeepsTheBackgroundMusic)
{
    // Both tracks are started in one script, so they are alive together and the stop below has
    // something it could wrongly take along.
    Run("dkPlayMusic('ambient') dkPlayEventMusic('battle')");
    const int music = m_pManager->GetMusicChannel(false);
    const int event = m_pManager->GetMusicChannel(true);
    ASSERT_GE(event, 0);
    EXPECT_TRUE(SlotOf(event).bLoop);
    EXPECT_EQ(World().GetEventMusic(), Id("battle"));
    EXPECT_EQ(World().GetCurrentMusic(), Id("ambient"));
    Run("dkStopEventMusic()");
    EXPECT_EQ(m_pManager->GetMusicChannel(true), -1);
    // The same channel number alone would not prove that the music still plays, so the slot's
    // state is looked at as well.
    EXPECT_EQ(m_pManager->GetMusicChannel(false), music);
    EXPECT_NE(SlotOf(music).state, CSoundManagerFMOD::STATE_FREE);
    EXPECT_EQ(World().GetEventMusic(), 0u);
    EXPECT_EQ(World().GetCurrentMusic(), Id("ambient"));
    EXPECT_EQ(m_asserts.Count(), 0u);
}

TEST_F(LuaSoundTest, ASoundOnAUnitTakesItsVolumeFadeAndLoopFlags)
{
    struct SCase
    {
        const char* m_szArguments;
        float m_fVolume;
        float m_fFade;
        bool m_bLoop;
    };
    // The arguments after the unit are loop, volume and fade. Volume and fade are held to 0 to 1:
    // a volume of 2 becomes 1.0 and a fade of 5 becomes 1.0. A boolean given as the volume counts
    // as 0, and a number such as 1 given as the loop flag counts as true. No row shows a message.
    const SCase cases[] = {
        {"", 1.0f, 0.0f, false},
        {", true", 1.0f, 0.0f, true},
        {", false, 0, 1", 0.0f, 1.0f, false},
        {", false, 2, 0", 1.0f, 0.0f, false},
        {", false, true", 0.0f, 0.0f, false},
        {", 1, 1, 5", 1.0f, 1.0f, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_szArguments);
        const int channel = Channel("dkPlay3DSound('hum', " + U() + c.m_szArguments + ")");
        ASSERT_GE(channel, 0);
        EXPECT_EQ(SlotOf(channel).targetVolume, c.m_fVolume);
        EXPECT_EQ(SlotOf(channel).duration, c.m_fFade);
        EXPECT_EQ(Loops(channel), c.m_bLoop);
        EXPECT_EQ(Distances(channel), std::make_pair(250.0f, 2500.0f));
        // Addresses are compared, not values: the slot must point at the unit's own position, so
        // that the sound moves with the unit.
        EXPECT_EQ(SlotOf(channel).pFollowed,
                  &World().GetCharacterById(m_uUnit)->GetRenderLink().GetPosition());
        Run("dkStop3DSound(" + std::to_string(channel) + ")");
        // A sound with a fade has to fade out before it ends, so the two rows with a fade of 1.0
        // wait in WAIT_FADE_OUT. The other four go straight to STOP.
        EXPECT_EQ(SlotOf(channel).state,
                  c.m_fFade > 0.0f ? CSoundManagerFMOD::STATE_WAIT_FADE_OUT : CSoundManagerFMOD::STATE_STOP);
    }
    EXPECT_EQ(m_asserts.Count(), 0u);
    // An id that names no unit is refused silently, while a missing argument shows the message.
    // The single entry in the list below proves both.
    EXPECT_EQ(Lua("dkPlay3DSound('hum', 999)"), "-1");
    EXPECT_EQ(Lua("dkPlay3DSound('hum')"), "-1");
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"dkPlay3DSound: Bad arguments"});
}

TEST_F(LuaSoundTest, ASoundOnACellPlaysAtItsCentreAndDungeonMinusOnePlaysNothing)
{
    const int channel = Channel("dkPlay3DSoundCell('hum', 1, " + std::to_string(Index(3, 4)) + ")");
    ASSERT_GE(channel, 0);
    Audio::VECTOR at{};
    SlotOf(channel).pChannel->get3DAttributes(&at, nullptr);
    // The cell's own position is the expected value, so the test holds for whatever cell size the
    // grid has. Only x and y are compared.
    const Common::Vector3 centre = Grid().GetCellPosition(*At(3, 4)).ToVector3();
    EXPECT_FLOAT_EQ(at.x, centre.x);
    EXPECT_FLOAT_EQ(at.y, centre.y);
    EXPECT_FALSE(Loops(channel));
    EXPECT_EQ(Distances(channel), std::make_pair(250.0f, 2500.0f));
    EXPECT_TRUE(Loops(Channel("dkPlay3DSoundCell('hum', 1, 5, true)")));
    // Remembers the last channel handed out. The four refused calls below must take none, so the
    // next good play gets exactly the following number.
    const int used = Channel("dkPlay3DSoundCell('hum', 1, 5)");
    // 255 is what -1 becomes in an unsigned byte, and both are refused. The other two calls name a
    // cell far too high and a sound that was not loaded.
    for (const char* call : {"dkPlay3DSoundCell('hum', -1, 5)", "dkPlay3DSoundCell('hum', 255, 5)",
                             "dkPlay3DSoundCell('hum', 1, 100000)", "dkPlay3DSoundCell('nothing', 1, 5)"})
        EXPECT_EQ(Lua(call), "-1") << call;
    EXPECT_EQ(Channel("dkPlay3DSoundCell('hum', 1, 5)"), used + 1) << "no channel was taken meanwhile";
    EXPECT_EQ(m_asserts.Count(), 0u);
    EXPECT_EQ(Lua("dkPlay3DSoundCell('hum', 1)"), "-1");
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"dkPlay3DSoundCell: Bad arguments"});
}

TEST_F(LuaSoundTest, StopsOutsideTheChannelsDoNothing)
{
    const int channel = Channel("dkPlay3DSound('hum', " + U() + ")");
    ASSERT_GE(channel, 0);
    const int state = SlotOf(channel).state;
    // Two numbers above the channels and one below. The -1 matters most: it is what a refused play
    // returns, and a script may hand it straight on to the stop.
    for (const char* call : {"dkStop3DSound(200)", "dkStop3DSound(128)", "dkStop3DSound(-1)"})
        Run(call);
    EXPECT_EQ(SlotOf(channel).state, state);
    EXPECT_EQ(m_asserts.Count(), 0u);
}

TEST_F(LuaSoundTest, AVoiceFollowsTheUnitWithoutFade)
{
    const int voice = Channel("dkPlay3DVoice('hello', " + U() + ")");
    ASSERT_GE(voice, 0);
    EXPECT_EQ(SlotOf(voice).duration, 0.0f);
    EXPECT_EQ(SlotOf(voice).category, 4);
    // Voices carry further than the other 3D sounds, which are expected between 250 and 2500.
    EXPECT_EQ(Distances(voice), std::make_pair(500.0f, 10000.0f));
    EXPECT_EQ(SlotOf(voice).pFollowed, &World().GetCharacterById(m_uUnit)->GetRenderLink().GetPosition());
    EXPECT_EQ(Lua("dkPlay3DVoice('hello', 999)"), "-1");
    EXPECT_EQ(Lua("dkPlay3DVoice('nothing', " + U() + ")"), "-1");
    EXPECT_EQ(m_asserts.Count(), 0u);
    EXPECT_EQ(Lua("dkPlay3DVoice('hello')"), "-1");
    EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{"dkPlay3DVoice: Bad arguments"});
}

TEST_F(LuaSoundTest, AnotherPlayersDungeonIsNotHeardHere)
{
    m_soundWorld.gameWorld = true;
    m_soundWorld.localPlayer = 2;
    // The worker's dungeon has its octree index in entry 1, while the local player is 2, whose
    // entry is 99. The two differ, so all three plays are refused with -1, although unit, cell and
    // sounds are the same that work in the other tests.
    m_soundWorld.dungeonOctrees = {0, World().GetDungeon(kDungeon)->GetOctreeIndex(), 99};
    EXPECT_EQ(Lua("dkPlay3DSound('hum', " + U() + ")"), "-1");
    EXPECT_EQ(Lua("dkPlay3DSoundCell('hum', 1, 5)"), "-1");
    EXPECT_EQ(Lua("dkPlay3DVoice('hello', " + U() + ")"), "-1");
}

TEST_F(LuaSoundTest, WrongArgumentsShowEachFunctionsTextAndNeverRaise)
{
    struct SCase
    {
        const char* m_szCall;
        const char* m_szResult;
        const char* m_szMessage;
    };
    // The rows mix missing arguments, surplus ones and values of a wrong type. None of these
    // functions returns a value on bad arguments, so each expected result is the empty text.
    const SCase cases[] = {
        {"dkPlayMusic()", "", "dkPlayMusic: Bad arguments"},
        {"dkPlayEventMusic({})", "", "dkPlayEventMusic: Bad arguments"},
        {"dkStopMusic(1)", "", "dkStopMusic: Bad arguments"},
        {"dkStopEventMusic(1)", "", "dkStopEventMusic: Bad arguments"},
        {"dkPlay2DSound('a', 'b')", "", "dkPlay2DSound: Bad arguments"},
        {"dkPlay3DSoundProp('hum', 1)", "", "dkPlay3DSoundProp: Bad arguments"},
        {"dkStop3DSoundProp(1)", "", "dkStop3DSoundProp: Bad arguments"},
        {"dkPlay3DSoundCharacter('hum')", "", "dkPlay3DSoundCharacter: Bad arguments"},
        {"dkPlay3DDLVoice(1)", "", "dkPlay3DDLVoice: Bad arguments"},
        {"dkStop3DSound()", "", "dkStop3DSound: Bad arguments"},
        {"dkPlayHitSound(1, 2, 3, false)", "", "dkPlayHitSound: Bad arguments"},
        {"dkPlaySwingSound(1, 2)", "", "dkPlaySwingSound: Bad arguments"},
        {"dkPlayAttackSounds(1, true)", "", "dkPlayAttackSounds: Bad arguments"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_szCall);
        // Cleared for each row, so the comparison below demands exactly one message and not merely
        // that it is among others.
        m_asserts.Clear();
        EXPECT_EQ(Lua("J(" + std::string(c.m_szCall) + ")"), c.m_szResult);
        EXPECT_EQ(m_asserts.Messages(), std::vector<std::string>{c.m_szMessage});
    }
}

TEST_F(LuaSoundTest, UnitSoundsGoThroughTheUnitAndMarkItsAnimation)
{
    Run("dkPlay3DSoundCharacter('hum', " + U() + ")");
    EXPECT_EQ(m_host.m_kAttachedSounds, std::vector<std::string>{"hum"});
    // The host hands out 100 for the first attached sound, and the unit keeps that id so that a
    // later play can stop it.
    EXPECT_EQ(World().GetCharacterById(m_uUnit)->GetAttachedSoundId(), 100);
    Run("dkPlay3DSoundCharacter('hum', " + U() + ")");
    EXPECT_EQ(m_host.m_kStoppedSounds, std::vector<int32_t>{100}) << "the last sound stops first";
    Run("dkPlay3DSoundCharacter('hum', 999)");
    // Still the two sounds of the earlier plays: a unit that does not exist attaches nothing.
    EXPECT_EQ(m_host.m_kAttachedSounds.size(), 2u);

    // b marks the ranged set (64), a the extra one (128), always the events flag (32).
    CActorCharacter& unit = *World().GetCharacterById(m_uUnit);
    const int16_t before = unit.GetAnim().GetCurrent().m_iFlags;
    Run("dkPlayAttackSounds(" + U() + ", true, false)");
    EXPECT_EQ(unit.GetAnim().GetCurrent().m_iFlags, int16_t(before | 32 | 128));
    Run("dkPlayAttackSounds(" + U() + ", false, true)");
    // The flags are added and never taken away by these calls: the first adds 32 and 128, the
    // second adds 64, and 128 stays although its argument is now false. The casts are needed
    // because the | works in int.
    EXPECT_EQ(unit.GetAnim().GetCurrent().m_iFlags, int16_t(before | 32 | 64 | 128));
    EXPECT_EQ(m_asserts.Count(), 0u);
}
} // namespace

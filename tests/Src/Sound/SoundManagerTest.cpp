// The sound manager on the null output, read as mixed samples: start-up calls, modes by load
// type, music waits, fades, loops, event music and repeats, stops, 3D mutes, roll-off, group
// and category volumes, reverb choice, voices, drivers, and files that cannot be loaded.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "Common/Assert.h"
#include "Common/Crc32.h"
#include "Src/Sound/SoundManagerFMOD.h"
#include "Src/Sound/SoundStopListener.h"
#include "Support/AssertCapture.h"
#include "Support/AudioTestOutput.h"
#include "Support/LogCapture.h"
#include "Support/SoundTestWorld.h"
#include "Support/TempFolder.h"

using namespace Gnar;
using Common::FixedVector3;
using Common::Vector3;
using Slot = CSoundManagerFMOD::CChannelSlot;

namespace
{
// One rate for the test files, unless WriteSound is given another, and for the mix as Advance
// reads it, so file frames and output frames match one to one: 48 frames are one millisecond.
constexpr int kRate = 48000;

// The CRC-32 of a short name serves as the sound id. The id does not depend on the file, so two
// ids can load the same file, as the StopCategory test does.
uint32_t Id(const char* name)
{
    return Common::Crc32String(name, 0xFFFFFFFFu);
}

// A flat signal turns each gain into a plain factor: a file of 0.5 heard at 0.25 has passed
// through a gain of one half, whichever sample is read.
std::vector<float> Constant(int frames, float value)
{
    return std::vector<float>(static_cast<size_t>(frames), value);
}

// Member order matters here. m_guard is built from m_folder, and m_manager holds a pointer to
// m_world, so the manager stands last and is destroyed first, while the world and the data folder
// still exist.
class SoundManagerTest : public ::testing::Test
{
protected:
    SoundManagerTest() : m_guard(m_folder / "data") {}

    void SetUp() override
    {
        m_manager = std::make_unique<CSoundManagerFMOD>(Audio::NullOutputFactory(), &m_world);
        ASSERT_TRUE(m_manager->Init());
        // With each category at full volume, the expected samples depend only on the file's value,
        // the group volumes and the distance.
        for (int c = 0; c < CSoundManagerImpl::kCategoryCount; ++c)
            m_manager->SetCategoryVolume(c, 1.0f);
    }

    // The name is relative to the data folder, so the same string goes to LoadSound afterwards.
    // The samples are mono: kRate values make one second.
    void WriteSound(const std::string& name, const std::vector<float>& samples, int rate = kRate)
    {
        TestSupport::WriteSoundFile(m_folder / ("data/" + name), samples, 1, rate);
    }
    // One frame: the manager's update, then the audio of that frame.
    std::vector<float> Advance(int ms)
    {
        // The update must come before the mix, so that a stop, mute or volume change made by a
        // test is already heard in the audio this call returns.
        m_manager->Update(float(ms));
        // Two floats per frame: 50 ms give 50 * 48000 / 1000 * 2 = 4800 floats, or 2400 frames.
        // The tests' sample [10] therefore belongs to frame 5 and [100] to frame 50.
        std::vector<float> out(size_t(ms) * kRate / 1000 * 2);
        m_manager->GetSystem()->Mix(out.data(), int(out.size() / 2));
        return out;
    }
    // Time passes in small frames because waits and fades move on in the manager's update. Whole
    // frames are run, so a total that is no multiple is rounded up: 120 ms in frames of 50 become
    // 150 ms.
    std::vector<float> AdvanceFor(int totalMs, int frameMs = 50)
    {
        std::vector<float> all;
        for (int t = 0; t < totalMs; t += frameMs)
        {
            const std::vector<float> frame = Advance(frameMs);
            all.insert(all.end(), frame.begin(), frame.end());
        }
        return all;
    }
    // The largest magnitude of either sign. A result of exactly 0 means that each sample was
    // silent; an empty vector gives 0 too.
    static float Peak(const std::vector<float>& samples)
    {
        float peak = 0.0f;
        for (float v : samples)
            peak = std::max(peak, std::fabs(v));
        return peak;
    }
    // The channel must be a valid slot index, since GetSlot gives null for an index such as 128.
    // Failed plays return -1, hence the ASSERT_GE checks before the slot is read.
    const Slot& SlotOf(int channel) const { return *m_manager->GetSlot(channel); }

    TestSupport::CTempFolder m_folder;
    TestSupport::CDataFolderGuard m_guard;
    TestSupport::CSoundTestWorld m_world;
    std::unique_ptr<CSoundManagerFMOD> m_manager;
};

TEST(SoundManagerModes, LoadTypesGiveTheirModes)
{
    // Base modes without their loop bits. Types 6 and -1 lie outside the known load types and add
    // nothing to the loop bit.
    const struct
    {
        int type;
        Audio::MODE mode;
    } cases[] = {{0, 0xCC}, {1, 0x200030}, {2, 0x200030}, {3, 0xA0}, {4, 0xB0}, {5, 0x28}, {6, 0}, {-1, 0}};
    for (const auto& c : cases)
    {
        // Bit 1 marks a sound that does not loop and bit 2 one that does. Type 4 without a loop
        // gives 0xB0 | 1 = 0xB1, and type 1 with one gives 0x200030 | 2 = 0x200032; later tests
        // read both values back from loaded sounds.
        EXPECT_EQ(CSoundManagerFMOD::ModeForLoadType(c.type, false), c.mode | 1u) << c.type;
        EXPECT_EQ(CSoundManagerFMOD::ModeForLoadType(c.type, true), c.mode | 2u) << c.type;
    }
}

TEST_F(SoundManagerTest, InitSetsReverbsGroupsAndFreeSlotsOnTheNullOutput)
{
    Audio::System* system = m_manager->GetSystem();
    Audio::OUTPUTTYPE output = Audio::OUTPUTTYPE_AUTODETECT;
    system->getOutput(&output);
    EXPECT_EQ(output, Audio::OUTPUTTYPE_NOSOUND);
    EXPECT_FALSE(system->IsDeviceRunning());
    Audio::INITFLAGS flags = 0;
    system->getInitFlags(&flags);
    EXPECT_EQ(flags, Audio::INIT_3D_RIGHTHANDED);
    // Of the properties checked here, the two reverbs differ only in their Reverb level.
    const int reverbs[2] = {-1300, -500};
    for (int i = 0; i < 2; ++i)
    {
        Audio::REVERB_PROPERTIES p;
        ASSERT_EQ(system->getReverbProperties(i, &p), Audio::OK);
        EXPECT_EQ(p.Environment, 5);
        EXPECT_EQ(p.Room, -1000);
        EXPECT_EQ(p.RoomHF, -300);
        EXPECT_FLOAT_EQ(p.DecayTime, 2.31f);
        EXPECT_FLOAT_EQ(p.DecayHFRatio, 0.64f);
        EXPECT_EQ(p.Reflections, -711);
        EXPECT_FLOAT_EQ(p.ReflectionsDelay, 0.012f);
        EXPECT_FLOAT_EQ(p.ReverbDelay, 0.017f);
        EXPECT_EQ(p.Flags, 63u);
        EXPECT_EQ(p.Reverb, reverbs[i]);
    }
    float volume = 0.0f;
    char name[16];
    m_manager->GetEffectGroup()->getVolume(&volume);
    m_manager->GetEffectGroup()->getName(name, 16);
    // The effect group starts at one half, which is why a 3D effect of 0.5 is heard at 0.25 in the
    // roll-off test.
    EXPECT_FLOAT_EQ(volume, 0.5f);
    EXPECT_STREQ(name, "effect");
    m_manager->GetMusicGroup()->getName(name, 16);
    EXPECT_STREQ(name, "music");
    for (int i = 0; i < CSoundManagerFMOD::kChannelCount; ++i)
    {
        EXPECT_EQ(SlotOf(i).state, CSoundManagerFMOD::STATE_FREE);
        EXPECT_FLOAT_EQ(SlotOf(i).targetVolume, 1.0f);
        EXPECT_FLOAT_EQ(SlotOf(i).startVolume, 0.0f);
        EXPECT_EQ(SlotOf(i).pChannel, nullptr);
    }
    EXPECT_EQ(m_manager->GetSlot(128), nullptr);
    EXPECT_EQ(m_manager->GetMusicChannel(false), -1);
    EXPECT_EQ(m_manager->GetMusicChannel(true), -1);
    EXPECT_EQ(m_manager->GetDriverCount(), 0);
    // The null output lists no drivers, so even index 0 is refused.
    EXPECT_FALSE(m_manager->SetDriver(0));
}

TEST(SoundManagerInit, ADeviceThatRefusesItsBufferIsRetriedInStereoThenOnTheSystemOutput)
{
    auto record = std::make_shared<TestSupport::CFakeAudioOutput::Record>();
    record->drivers = {"SigmaTel High Definition Audio", "Other", "Third"};
    // The fake device refuses its first two starts, so only the third attempt can succeed.
    record->failures = 2;
    CSoundManagerFMOD manager(TestSupport::CFakeAudioOutput::Factory(record));
    ASSERT_TRUE(manager.Init());
    // Three starts, each on driver 0: two refused and one accepted. The retries change the
    // settings, not the driver.
    EXPECT_EQ(record->starts, (std::vector<int>{0, 0, 0}));
    EXPECT_TRUE(record->running);
    Audio::OUTPUTTYPE output = Audio::OUTPUTTYPE_AUTODETECT;
    manager.GetSystem()->getOutput(&output);
    EXPECT_EQ(output, Audio::OUTPUTTYPE_SYSTEM);
    int rate = 0;
    Audio::SOUND_FORMAT format = Audio::SOUND_FORMAT_PCM16;
    Audio::DSP_RESAMPLER resampler = Audio::DSP_RESAMPLER_NOINTERP;
    manager.GetSystem()->getSoftwareFormat(&rate, &format, &resampler);
    EXPECT_EQ(rate, 48000);
    EXPECT_EQ(format, Audio::SOUND_FORMAT_PCMFLOAT);
    EXPECT_EQ(resampler, Audio::DSP_RESAMPLER_LINEAR);

    EXPECT_EQ(manager.GetDriverCount(), 3);
    char name[CSoundManagerImpl::kDriverNameSize];
    EXPECT_TRUE(manager.GetDriverName(1, name));
    EXPECT_STREQ(name, "Other");
    EXPECT_FALSE(manager.GetDriverName(3, name));
    EXPECT_TRUE(manager.SetDriver(2));
    EXPECT_EQ(manager.GetDriver(), 2);
    // An index past the last driver is refused and the driver chosen before stays in use.
    EXPECT_FALSE(manager.SetDriver(3));
    EXPECT_EQ(manager.GetDriver(), 2);
    // Choosing a driver starts the output again on it, so the newest recorded start carries index
    // 2.
    EXPECT_EQ(record->starts.back(), 2);
    manager.Shutdown();
    EXPECT_FALSE(record->running);
    EXPECT_EQ(manager.GetSystem(), nullptr);
}

TEST_F(SoundManagerTest, MusicWaitsFadesInAndLoopsAtItsLoopPoints)
{
    // Frame f holds f / 192000: the output tells where in the sound the channel is.
    std::vector<float> ramp(2 * kRate);
    // With this ramp the loop points can be read as levels: 500 ms is frame 24000, at 24000 /
    // 192000 = 0.125, and 1000 ms is frame 48000, at 0.25. The file goes on to nearly 0.5, so
    // playing past the loop end would show.
    for (size_t f = 0; f < ramp.size(); ++f)
        ramp[f] = float(f) / float(4 * kRate);
    WriteSound("sounds/music/ramp.wav", ramp);
    m_manager->LoadSound(Id("ramp"), "sounds/music/ramp.wav", 0, true, 500, 1000);
    ASSERT_NE(m_manager->FindSound(Id("ramp")), nullptr);
    m_manager->PlayMusic(Id("ramp"), false, true, 0.5f);
    const int channel = m_manager->GetMusicChannel(false);
    ASSERT_GE(channel, 0);
    EXPECT_EQ(SlotOf(channel).state, CSoundManagerFMOD::STATE_WAIT_START);
    EXPECT_EQ(SlotOf(channel).category, 0);

    // Nine frames of 50 ms stay inside the half second passed to PlayMusic, so nothing may be
    // heard yet. The next 600 ms cross its end.
    const std::vector<float> wait = AdvanceFor(450);
    EXPECT_EQ(Peak(wait), 0.0f);
    const std::vector<float> fade = AdvanceFor(600);
    EXPECT_GT(Peak(fade), 0.0f);
    EXPECT_EQ(SlotOf(channel).state, CSoundManagerFMOD::STATE_PLAYING);
    // Two seconds are four times the 500 ms loop, enough to pass both loop points.
    const std::vector<float> looped = AdvanceFor(2000);
    const float lowest = *std::min_element(looped.begin(), looped.end());
    EXPECT_GE(lowest, 0.125f - 0.001f);      // never before 500 ms
    EXPECT_LE(Peak(looped), 0.25f + 0.001f); // never past 1000 ms
    // The bounds above would also hold for a sound stuck in the middle. A peak over 0.24 shows
    // that it got beyond 960 ms, and a lowest value under 0.13 that it was before 520 ms.
    EXPECT_GT(Peak(looped), 0.24f);
    EXPECT_LT(lowest, 0.13f); // and it came round again
}

TEST_F(SoundManagerTest, EventMusicPausesTheMusicAndItsStopResumesIt)
{
    // The two files differ in level, so a single sample tells which music is heard: 0.25 for the
    // normal one, 0.5 for the event one.
    WriteSound("sounds/music/a.wav", Constant(kRate, 0.25f));
    WriteSound("sounds/music/b.wav", Constant(kRate, 0.5f));
    m_manager->LoadSound(Id("a"), "sounds/music/a.wav", 0, true, 0, 0);
    m_manager->LoadSound(Id("b"), "sounds/music/b.wav", 0, true, 0, 0);
    m_manager->PlayMusic(Id("a"), false, true, 0.2f);
    AdvanceFor(1000);
    const int normal = m_manager->GetMusicChannel(false);
    EXPECT_FLOAT_EQ(Advance(50)[100], 0.25f);

    m_manager->PlayMusic(Id("b"), true, true, 0.2f);
    const int event = m_manager->GetMusicChannel(true);
    ASSERT_GE(event, 0);
    EXPECT_NE(event, normal);
    EXPECT_EQ(SlotOf(normal).state, CSoundManagerFMOD::STATE_WAIT_FADE_OUT);
    // The state to take after the fade is kept in the slot. Pausing instead of freeing lets the
    // normal music keep its channel, so it can be resumed later.
    EXPECT_EQ(SlotOf(normal).stateAfterFadeOut, CSoundManagerFMOD::STATE_PAUSE);
    AdvanceFor(1500);
    EXPECT_EQ(SlotOf(normal).state, CSoundManagerFMOD::STATE_PAUSED);
    EXPECT_FLOAT_EQ(Advance(50)[100], 0.5f);

    m_manager->StopMusic(true);
    // The manager forgets the event channel at once, although its slot is only found free after
    // the fade below. That is why both channel numbers were taken earlier.
    EXPECT_EQ(m_manager->GetMusicChannel(true), -1);
    EXPECT_EQ(SlotOf(normal).state, CSoundManagerFMOD::STATE_WAIT_START);
    AdvanceFor(1500);
    EXPECT_EQ(SlotOf(event).state, CSoundManagerFMOD::STATE_FREE);
    EXPECT_EQ(SlotOf(normal).state, CSoundManagerFMOD::STATE_PLAYING);
    EXPECT_FLOAT_EQ(Advance(50)[100], 0.25f);
}

TEST_F(SoundManagerTest, TheSameMusicTwiceDoesNotRestart)
{
    // Four seconds of sound keep the position from wrapping at the loop during the test, so the
    // two positions can be compared directly.
    WriteSound("sounds/music/a.wav", Constant(4 * kRate, 0.25f));
    m_manager->LoadSound(Id("a"), "sounds/music/a.wav", 0, true, 0, 0);
    m_manager->PlayMusic(Id("a"), false, true, 0.1f);
    AdvanceFor(1000);
    const int channel = m_manager->GetMusicChannel(false);
    unsigned int before = 0;
    SlotOf(channel).pChannel->getPosition(&before, Audio::TIMEUNIT_MS);
    m_manager->PlayMusic(Id("a"), false, true, 0.1f);
    EXPECT_EQ(m_manager->GetMusicChannel(false), channel);
    EXPECT_EQ(SlotOf(channel).state, CSoundManagerFMOD::STATE_PLAYING);
    Advance(50);
    unsigned int after = 0;
    SlotOf(channel).pChannel->getPosition(&after, Audio::TIMEUNIT_MS);
    // One frame of 50 ms moves the position by exactly 50 ms. A restart would have put it back
    // near zero.
    EXPECT_EQ(after, before + 50);
}

TEST_F(SoundManagerTest, StopChannelWithoutFadeIsSilentAfterTheNextUpdate)
{
    WriteSound("sounds/ui/click.wav", Constant(kRate, 0.5f));
    m_manager->LoadSound(Id("click"), "sounds/ui/click.wav", 5, true, 0, 0);
    m_manager->PlayGuiSound(Id("click"));
    Advance(50);
    const std::vector<float> playing = Advance(50);
    // Interface sounds do not pass through the halved effect group: the file's 0.5 arrives
    // unchanged.
    EXPECT_FLOAT_EQ(playing[10], 0.5f);
    // The first sound played on a fresh manager takes slot 0, which the rest of this test relies
    // on.
    EXPECT_EQ(m_manager->GetChannelSoundId(0), Id("click"));
    EXPECT_EQ(SlotOf(0).category, 5);
    m_manager->StopChannel(0);
    EXPECT_EQ(Peak(Advance(50)), 0.0f);
    EXPECT_EQ(SlotOf(0).state, CSoundManagerFMOD::STATE_FREE);
    EXPECT_EQ(SlotOf(0).soundId, CSoundManagerFMOD::kNoSound);
    EXPECT_EQ(m_manager->GetChannelSoundId(0), 0u);
}

TEST_F(SoundManagerTest, EffectsInOctreesNotDisplayedStartMutedAndRollOffBetweenTheirDistances)
{
    WriteSound("sounds/misc/hum.wav", Constant(kRate, 0.5f));
    m_manager->LoadSound(Id("hum"), "sounds/misc/hum.wav", 2, true, 0, 0);
    // The listener is flattened and normalised: the height of 500 becomes 0, and the forward
    // vector of length 2 becomes a unit vector.
    m_manager->SetListener(Vector3(0.0f, 0.0f, 500.0f), Vector3(0.0f, 2.0f, 0.0f), Vector3(), 0);
    Audio::VECTOR forward, up, at;
    m_manager->GetSystem()->get3DListenerAttributes(0, &at, &forward, &up);
    EXPECT_FLOAT_EQ(at.z, 0.0f);
    EXPECT_FLOAT_EQ(forward.y, 1.0f);
    EXPECT_FLOAT_EQ(up.z, 1.0f);

    // Octree 7 is the central zone of a scenario without reverb there: the mix is dry.
    m_world.gameWorld = true;
    m_world.noCentralReverb = true;
    m_world.dungeonOctrees = {7, 1, 2};
    // Octree 7 is not among the displayed ones, so its channel group is muted while the channel
    // itself goes on playing.
    m_world.displayed = {0};
    const FixedVector3 near = FixedVector3::FromVector3(Vector3(0.0f, 300.0f, 0.0f));
    const int channel = m_manager->Play3DSound(Id("hum"), 7, near, true, 1.0f, 0.0f, 300.0f, 3000.0f, 2);
    ASSERT_GE(channel, 0);
    char name[32];
    Audio::ChannelGroup* group = m_manager->FindChannelGroup(7);
    ASSERT_NE(group, nullptr);
    group->getName(name, 32);
    EXPECT_STREQ(name, "channelgroup_07");
    EXPECT_EQ(Peak(Advance(50)), 0.0f);
    bool muted = false;
    group->getMute(&muted);
    EXPECT_TRUE(muted);

    m_world.displayed = {0, 7};
    // This frame lets the update lift the mute; the sample is read from the one after it.
    Advance(50);
    // Full gain at the minimum distance: 0.5 of the file, halved by the effect group.
    EXPECT_FLOAT_EQ(Advance(50)[10], 0.25f);
    m_manager->SetChannelPosition(channel, FixedVector3::FromVector3(Vector3(0.0f, 1650.0f, 0.0f)));
    // The roll-off is linear between 300 and 3000. At 1650 the gain is (3000 - 1650) / (3000 -
    // 300) = 0.5, so 0.25 falls to 0.125. At 3000 it reaches zero.
    EXPECT_NEAR(Advance(50)[10], 0.125f, 1e-4f);
    m_manager->SetChannelPosition(channel, FixedVector3::FromVector3(Vector3(0.0f, 3000.0f, 0.0f)));
    EXPECT_EQ(Peak(Advance(50)), 0.0f);

    m_manager->SetChannelPosition(channel, near);
    // Waiting silences the octree even though it is displayed, and the sound comes back when
    // waiting ends.
    m_world.waiting = true;
    Advance(50);
    EXPECT_EQ(Peak(Advance(50)), 0.0f);
    m_world.waiting = false;
    Advance(50);
    EXPECT_FLOAT_EQ(Advance(50)[10], 0.25f);

    // The effect group follows its volume at half.
    m_manager->SetGroupVolume(2, 1.0f);
    float volume = 0.0f;
    m_manager->GetEffectGroup()->getVolume(&volume);
    // A group volume of 1.0 gives 0.5 on the effect group, while the music group below takes its
    // 0.3 as it is.
    EXPECT_FLOAT_EQ(volume, 0.5f);
    m_manager->SetGroupVolume(0, 0.3f);
    m_manager->GetMusicGroup()->getVolume(&volume);
    EXPECT_FLOAT_EQ(volume, 0.3f);
    // A category volume reaches its live channels.
    m_manager->SetCategoryVolume(2, 0.5f);
    EXPECT_FLOAT_EQ(SlotOf(channel).targetVolume, 0.5f);
    // File 0.5, effect group 0.5 and category 0.5 multiply to 0.125.
    EXPECT_FLOAT_EQ(Advance(50)[10], 0.125f);
    // The master volume sets the master and every octree group.
    m_manager->SetMasterVolume(0.5f);
    group->getVolume(&volume);
    EXPECT_FLOAT_EQ(volume, 0.5f);
    // Category 6 reads back the master volume.
    EXPECT_FLOAT_EQ(m_manager->GetCategoryVolume(6), 0.5f);
}

TEST_F(SoundManagerTest, AttachedSoundsFollowTheirPosition)
{
    WriteSound("sounds/misc/hum.wav", Constant(kRate, 0.5f));
    m_manager->LoadSound(Id("hum"), "sounds/misc/hum.wav", 1, false, 0, 0);
    FixedVector3 followed = FixedVector3::FromVector3(Vector3(100.0f, 200.0f, 0.0f));
    const int channel =
        m_manager->PlayAttached3DSound(Id("hum"), 0, &followed, true, 1.0f, 0.0f, 300.0f, 3000.0f, 2);
    ASSERT_GE(channel, 0);
    // The slot keeps the caller's pointer, so the followed position must outlive the channel. Each
    // update reads it again, and moving the variable is enough to move the sound.
    EXPECT_EQ(SlotOf(channel).pFollowed, &followed);
    Audio::MODE mode = 0;
    m_manager->FindSound(Id("hum"))->pSound->getMode(&mode);
    // Loaded without a loop, the mode would end in bit 1 (0x200031). Playing with the loop flag
    // replaces that bit by 2.
    EXPECT_EQ(mode, 0x200032u); // its loop bits rewritten by the play
    Advance(50);
    followed = FixedVector3::FromVector3(Vector3(-400.0f, 800.0f, 0.0f));
    Advance(50);
    Audio::VECTOR at;
    SlotOf(channel).pChannel->get3DAttributes(&at, nullptr);
    EXPECT_NEAR(at.x, -400.0f, 1e-3f);
    EXPECT_NEAR(at.y, 800.0f, 1e-3f);
}

TEST_F(SoundManagerTest, ReverbByCategoryZoneAndCutScene)
{
    WriteSound("sounds/misc/hum.wav", Constant(kRate, 0.5f));
    m_manager->LoadSound(Id("hum"), "sounds/misc/hum.wav", 2, false, 0, 0);
    // Reads the channel's level in each of four reverb instances: 0 sends the sound fully into
    // that reverb and -10000 keeps it out.
    const auto rooms = [&](int channel)
    {
        std::vector<int> values(4);
        for (int i = 0; i < 4; ++i)
            SlotOf(channel).pChannel->getReverbRoom(i, &values[size_t(i)]);
        return values;
    };
    const FixedVector3 at;
    const std::vector<int> dry{-10000, -10000, -10000, -10000};
    const std::vector<int> first{0, -10000, -10000, -10000};
    const std::vector<int> second{-10000, 0, -10000, -10000};
    // Sound type 2 goes to the second reverb and type 1 stays dry, whatever the world is.
    EXPECT_EQ(rooms(m_manager->Play3DSound(Id("hum"), 0, at, false, 1, 0, 300, 3000, 2)), second);
    EXPECT_EQ(rooms(m_manager->Play3DSound(Id("hum"), 0, at, false, 1, 0, 300, 3000, 1)), dry);
    m_world.gameWorld = true;
    m_world.noCentralReverb = true;
    // Without central reverb, type 2 turns dry in octree 0 but keeps the second reverb in octree
    // 2.
    EXPECT_EQ(rooms(m_manager->Play3DSound(Id("hum"), 0, at, false, 1, 0, 300, 3000, 2)), dry);
    EXPECT_EQ(rooms(m_manager->Play3DSound(Id("hum"), 2, at, false, 1, 0, 300, 3000, 2)), second);

    WriteSound("sounds/voice/hello.wav", Constant(kRate / 2, 0.5f));
    m_manager->LoadSound(Id("hello"), "sounds/voice/hello.wav", 4, false, 0, 0);
    uint32_t length = 0;
    EXPECT_EQ(rooms(m_manager->Play3DVoice(Id("hello"), &length, 1, &at, 1, 300, 3000)), second);
    m_world.cutScene = true;
    const int voice = m_manager->Play3DVoice(Id("hello"), &length, 1, &at, 1, 300, 3000);
    // A cut scene moves 3D voices from the second reverb to the first.
    EXPECT_EQ(rooms(voice), first);
    EXPECT_EQ(SlotOf(voice).category, 4);
    // 24000 frames at 48000 per second are 500 ms.
    EXPECT_EQ(length, 500u);
    EXPECT_EQ(rooms(m_manager->PlayVoice(Id("hello"), &length, nullptr)), first);

    Common::CAssertCapture asserts;
    m_manager->Play3DSound(Id("hum"), 0, at, false, 1, 0, 300, 3000, 3);
    EXPECT_TRUE(asserts.Contains("Play3DSound : Invalid sound type"));
}

// Counts its calls, so that one notice, a repeated notice and none can be told apart.
class CStopCounter : public CSoundStopListener
{
public:
    void OnSoundStopped() override { ++count; }
    int count = 0;
};

TEST_F(SoundManagerTest, VoicesStreamOnDemandAndTellTheirListenerWhenTheyEnd)
{
    WriteSound("sounds/voice/hello.wav", Constant(kRate / 4, 0.5f));
    m_manager->LoadSound(Id("hello"), "sounds/voice/hello.wav", 4, false, 0, 0);
    const CSoundManagerFMOD::CSoundEntry* entry = m_manager->FindSound(Id("hello"));
    ASSERT_NE(entry, nullptr);
    // Loading a voice stores only its file name and mode. The sound itself is opened by the first
    // play.
    EXPECT_EQ(entry->pSound, nullptr);
    EXPECT_STREQ(entry->szFileName, "sounds/voice/hello.wav");
    EXPECT_EQ(entry->mode, 0xB1u);

    CStopCounter listener;
    uint32_t length = 0;
    const int channel = m_manager->PlayVoice(Id("hello"), &length, &listener);
    ASSERT_GE(channel, 0);
    EXPECT_EQ(length, 250u);
    Audio::MODE mode = 0;
    entry->pSound->getMode(&mode);
    // A plain voice swaps bit 0x10 of the stored mode for 0x08, so 0xB1 becomes 0xA9. Play3DVoice
    // below swaps it back, so one entry serves both kinds of play.
    EXPECT_EQ(mode, 0xA9u);
    EXPECT_TRUE(entry->pSound->IsStream());
    // Plain voices count under category 3 and 3D voices under category 4, whatever load type the
    // sound has.
    EXPECT_EQ(SlotOf(channel).category, 3);
    AdvanceFor(500);
    EXPECT_EQ(listener.count, 1);
    EXPECT_EQ(SlotOf(channel).state, CSoundManagerFMOD::STATE_FREE);

    const FixedVector3 at;
    ASSERT_GE(m_manager->Play3DVoice(Id("hello"), &length, 1, &at, 1, 300, 3000), 0);
    entry->pSound->getMode(&mode);
    EXPECT_EQ(mode, 0xB1u);

    // A stopped voice drops its listener untold; paused voices resume.
    const int again = m_manager->PlayVoice(Id("hello"), &length, &listener);
    m_manager->PauseVoices();
    AdvanceFor(100);
    m_manager->StopChannel(again);
    // Twice the voice's 250 ms, so a late notice to the listener would still show in the count.
    AdvanceFor(500);
    EXPECT_EQ(listener.count, 1);
}

TEST_F(SoundManagerTest, SoundsThatCannotLoadStoreNothing)
{
    Common::CLogCapture log;
    Common::CAssertCapture asserts;
    m_manager->LoadSound(Id("missing"), "sounds/missing.wav", 5, false, 0, 0);
    EXPECT_EQ(m_manager->FindSound(Id("missing")), nullptr);
    TestSupport::WriteFile(m_folder / "data/sounds/bad.ogg", "OggS\0\x02garbage that is no stream");
    m_manager->LoadSound(Id("bad"), "sounds/bad.ogg", 2, false, 0, 0);
    EXPECT_EQ(m_manager->FindSound(Id("bad")), nullptr);
    EXPECT_EQ(m_manager->GetLastError(), "The sound file is damaged or cannot be read.");
    EXPECT_TRUE(log.Contains("LoadSound: cannot load"));

    // The folder part has 13 characters, and 13 + 51 = 64 is one too many. Dropping the first
    // character below gives 63, which just fits.
    const std::string longName = "sounds/voice/" + std::string(51, 'x'); // 64 characters
    m_manager->LoadSound(Id("long"), longName.c_str(), 3, false, 0, 0);
    EXPECT_EQ(m_manager->FindSound(Id("long")), nullptr);
    EXPECT_TRUE(log.Contains("is longer than 63 characters"));
    m_manager->LoadSound(Id("fits"), longName.substr(1).c_str(), 3, false, 0, 0);
    // The entry is stored although no such file exists, since load type 3 does not open the file
    // yet. The failure only appears when the voice is played.
    ASSERT_NE(m_manager->FindSound(Id("fits")), nullptr);
    uint32_t length = 7;
    EXPECT_EQ(m_manager->PlayVoice(Id("fits"), &length, nullptr), -1);
    // The 7 is a marker: a failed play must leave the caller's length as it was.
    EXPECT_EQ(length, 7u);

    const FixedVector3 at;
    EXPECT_EQ(m_manager->Play3DSound(Id("missing"), 0, at, false, 1, 0, 300, 3000, 2), -1);
    m_manager->PlayMusic(Id("missing"), false, true, 1.0f);
    EXPECT_EQ(m_manager->GetMusicChannel(false), -1);
}

TEST_F(SoundManagerTest, StreamsThatFailWhilePlayingStopTheirChannel)
{
    // A header promising more data than the file holds.
    WriteSound("sounds/music/cut.wav", Constant(kRate, 0.5f));
    std::string bytes = TestSupport::ReadFile(m_folder / "data/sounds/music/cut.wav");
    // The header survives the cut, so loading succeeds and the data runs out only during play.
    TestSupport::WriteFile(m_folder / "data/sounds/music/cut.wav", bytes.substr(0, bytes.size() / 2));
    m_manager->LoadSound(Id("cut"), "sounds/music/cut.wav", 0, false, 0, 0);
    ASSERT_NE(m_manager->FindSound(Id("cut")), nullptr);
    m_manager->PlayMusic(Id("cut"), false, false, 0.0f);
    const int channel = m_manager->GetMusicChannel(false);
    // About half a second of sound is left in the file, so 1500 ms run well past the point where
    // reading fails. The channel number was taken before, because the manager forgets it.
    AdvanceFor(1500);
    EXPECT_EQ(SlotOf(channel).state, CSoundManagerFMOD::STATE_FREE);
    EXPECT_EQ(m_manager->GetMusicChannel(false), -1);
}

TEST_F(SoundManagerTest, StopCategoryResetsItsChannelsAndForgetsTheMusic)
{
    WriteSound("sounds/music/a.wav", Constant(kRate, 0.25f));
    m_manager->LoadSound(Id("a"), "sounds/music/a.wav", 0, true, 0, 0);
    // The same file under a second id and load type 5, so that one sound falls under category 5
    // and the other stays music.
    m_manager->LoadSound(Id("b"), "sounds/music/a.wav", 5, true, 0, 0);
    m_manager->PlayMusic(Id("a"), false, true, 0.1f);
    m_manager->PlayGuiSound(Id("b"));
    AdvanceFor(1000);
    m_manager->StopCategory(5);
    // Only the music's 0.25 is left; with the interface sound still playing, the two would add up.
    EXPECT_FLOAT_EQ(Advance(50)[100], 0.25f);
    // Category -1 stands for all categories, the music included.
    m_manager->StopCategory(-1);
    EXPECT_EQ(m_manager->GetMusicChannel(false), -1);
    EXPECT_EQ(Peak(Advance(50)), 0.0f);
    // The two plays on a fresh manager took slots 0 and 1. Stopping by category puts their fields
    // back to the values of an unused slot.
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(SlotOf(i).category, -1);
        EXPECT_FLOAT_EQ(SlotOf(i).duration, 2.0f);
        EXPECT_EQ(SlotOf(i).soundId, 0u);
    }
}
} // namespace

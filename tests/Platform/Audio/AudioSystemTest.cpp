// The audio stand-in on the null output: what the mixer writes for volumes, groups, mutes,
// resampling, loop points, streams, 3D roll-off and panning, reverb sends; drivers and
// starts of the output; and the refusal of missing or damaged files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Platform/Audio/System.h"
#include "Support/AudioTestOutput.h"
#include "Support/TempFolder.h"

using namespace Audio;
using TestSupport::WriteSoundFile;

namespace
{
// Drives the mixer by hand: each test writes its own sound files, plays them and calls Mix, then
// compares single output values with numbers worked out from the input. The fixture's system runs
// on the null output, so playback advances only by the frames a test asks for and the results do
// not depend on time. Signals are chosen to be readable in the output: a constant shows the gain,
// a ramp shows the position. The tests after the fixture's use the file reader alone, or a system
// on a fake output that records its starts.
class AudioSystemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(System_Create(&m_system, NullOutputFactory()), OK);
        ASSERT_EQ(m_system->init(128, INIT_3D_RIGHTHANDED, nullptr), OK);
    }
    // The system is released here, before the fixture's members are destroyed, so the folder with
    // the sound files outlives the sounds made from them.
    void TearDown() override { m_system->release(); }

    // The sound is written to a file first and so passes through the real reader. Two sounds in
    // one test need different names, or the second would overwrite the file of the first. On
    // failure the result is null.
    Sound* Load(const std::string& name, const std::vector<float>& samples, MODE mode, int rate = 48000,
                int channels = 1)
    {
        const std::string path = m_folder / name;
        WriteSoundFile(path, samples, channels, rate);
        Sound* sound = nullptr;
        EXPECT_EQ(m_system->createSound(path.c_str(), mode, nullptr, &sound), OK);
        return sound;
    }
    // CHANNEL_FREE leaves the choice of the channel to the system, and the false starts it at once
    // instead of paused.
    Channel* Play(Sound* sound)
    {
        Channel* channel = nullptr;
        EXPECT_EQ(m_system->playSound(CHANNEL_FREE, sound, false, &channel), OK);
        return channel;
    }
    // The output is interleaved stereo: frame f has its left value at 2f and its right at 2f + 1.
    // Each call moves the playing channels on, so two calls in a row give consecutive stretches of
    // sound.
    std::vector<float> Mix(int frames)
    {
        std::vector<float> out(size_t(frames) * 2);
        m_system->Mix(out.data(), frames);
        return out;
    }

    TestSupport::CTempFolder m_folder;
    System* m_system = nullptr;
};

// Frame i holds i / 256 (exact in 16-bit samples).
std::vector<float> Ramp(int frames)
{
    // More than 256 frames would reach 1.0, which a 16-bit sample cannot hold exactly; the last of
    // 256 is 255 / 256.
    std::vector<float> samples(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        samples[size_t(i)] = float(i) / 256.0f;
    return samples;
}

TEST_F(AudioSystemTest, VolumesOfChannelSoundGroupChannelGroupAndMasterMultiply)
{
    // With a constant 0.5 any frame shows the product of the gains, whatever the position.
    Sound* sound = Load("dc.wav", std::vector<float>(4800, 0.5f), MODE_2D | MODE_LOOP_NORMAL);
    SoundGroup* soundGroup = nullptr;
    ChannelGroup* group = nullptr;
    ChannelGroup* master = nullptr;
    ASSERT_EQ(m_system->createSoundGroup("effect", &soundGroup), OK);
    ASSERT_EQ(m_system->createChannelGroup("channelgroup_00", &group), OK);
    ASSERT_EQ(m_system->getMasterChannelGroup(&master), OK);
    Channel* channel = Play(sound);
    ASSERT_NE(channel, nullptr);
    ASSERT_EQ(channel->setChannelGroup(group), OK);

    // The expected value is 0.5 times the four volumes, or 0 when either group is muted. With all
    // four at 0.5 it is 0.5 to the fifth power, 0.03125.
    struct Case
    {
        float channel, sound, group, master;
        bool mute, masterMute;
        float expected;
    };
    const Case cases[] = {
        {1.0f, 1.0f, 1.0f, 1.0f, false, false, 0.5f},     {0.5f, 1.0f, 1.0f, 1.0f, false, false, 0.25f},
        {1.0f, 0.5f, 1.0f, 1.0f, false, false, 0.25f},    {1.0f, 1.0f, 0.5f, 0.5f, false, false, 0.125f},
        {0.5f, 0.5f, 0.5f, 0.5f, false, false, 0.03125f}, {1.0f, 1.0f, 1.0f, 1.0f, true, false, 0.0f},
        {1.0f, 1.0f, 1.0f, 1.0f, false, true, 0.0f},
    };
    for (const Case& c : cases)
    {
        channel->setVolume(c.channel);
        sound->setSoundGroup(soundGroup);
        // The sound column is applied through the sound's group, not on the sound itself.
        soundGroup->setVolume(c.sound);
        group->setVolume(c.group);
        master->setVolume(c.master);
        group->setMute(c.mute);
        master->setMute(c.masterMute);
        // Indices 10 and 11 are left and right of frame 5; a mono 2D sound reaches both sides at
        // full level.
        const std::vector<float> out = Mix(64);
        EXPECT_FLOAT_EQ(out[10], c.expected)
            << c.channel << " " << c.sound << " " << c.group << " " << c.master;
        EXPECT_FLOAT_EQ(out[11], c.expected);
    }
    // Releasing the group moves its channel to the master.
    master->setVolume(1.0f);
    // The last case left the master muted, so it is opened again. The channel's and the sound
    // group's volumes are still 1, hence 0.5 * 0.25 = 0.125 now and 0.5 once the group's factor is
    // gone.
    master->setMute(false);
    group->setVolume(0.25f);
    EXPECT_FLOAT_EQ(Mix(8)[0], 0.125f);
    group->release();
    EXPECT_FLOAT_EQ(Mix(8)[0], 0.5f);
}

TEST_F(AudioSystemTest, PausedChannelsKeepTheirPlaceAndStoppedOnesAreFree)
{
    Sound* sound = Load("ramp.wav", Ramp(256), MODE_2D | MODE_LOOP_OFF);
    Channel* channel = nullptr;
    ASSERT_EQ(m_system->playSound(CHANNEL_FREE, sound, true, &channel), OK);
    int index = -1;
    channel->getIndex(&index);
    EXPECT_EQ(index, 0);
    // Index 2 is frame 1, which would be 1 / 256 if the channel were heard. Frame 0 of the ramp is
    // 0 anyway and would prove nothing.
    EXPECT_FLOAT_EQ(Mix(4)[2], 0.0f);
    channel->setPaused(false);
    std::vector<float> out = Mix(4);
    EXPECT_FLOAT_EQ(out[2], 1.0f / 256.0f); // frame 1, as nothing advanced while paused
    EXPECT_EQ(channel->stop(), OK);
    bool playing = true;
    // The handle can still be asked after the stop. It answers with an error, and isPlaying also
    // sets its result to false, so a caller that ignores the error still reads the right state.
    EXPECT_EQ(channel->isPlaying(&playing), ERR_INVALID_HANDLE);
    EXPECT_FALSE(playing);
    EXPECT_EQ(channel->setVolume(0.5f), ERR_INVALID_HANDLE);
    // The lowest free channel is taken again.
    Channel* again = Play(sound);
    again->getIndex(&index);
    EXPECT_EQ(index, 0);
}

TEST_F(AudioSystemTest, ResamplesLinearlyToTheMixRate)
{
    // At 24000 Hz the source moves half a frame for each output frame. Output frame 3 lies at 1.5,
    // halfway between 1 / 256 and 2 / 256, which is 3 / 512.
    Sound* sound = Load("ramp24.wav", Ramp(64), MODE_2D | MODE_LOOP_OFF, 24000);
    Play(sound);
    const std::vector<float> out = Mix(16);
    for (int f = 0; f < 16; ++f)
        EXPECT_FLOAT_EQ(out[size_t(f) * 2], float(f) / 512.0f) << f;
}

TEST_F(AudioSystemTest, LoopPointsWrapInclusiveAndOneShotsEndTheirChannel)
{
    Sound* looped = Load("loop.wav", Ramp(100), MODE_2D | MODE_LOOP_NORMAL);
    Channel* channel = Play(looped);
    // Both ends belong to the loop, so 10 to 19 are ten frames. Output frame 19 is the last of the
    // first pass, 20 and 30 are back at 10, and 44 is at 10 + (44 - 10) % 10 = 14.
    ASSERT_EQ(channel->setLoopPoints(10, TIMEUNIT_PCM, 19, TIMEUNIT_PCM), OK);
    std::vector<float> out = Mix(45);
    EXPECT_FLOAT_EQ(out[19 * 2], 19.0f / 256.0f);
    EXPECT_FLOAT_EQ(out[20 * 2], 10.0f / 256.0f);
    EXPECT_FLOAT_EQ(out[30 * 2], 10.0f / 256.0f);
    EXPECT_FLOAT_EQ(out[44 * 2], 14.0f / 256.0f);
    EXPECT_EQ(channel->setLoopPoints(19, TIMEUNIT_PCM, 10, TIMEUNIT_PCM), ERR_INVALID_PARAM);

    // Loop count 0 plays once even in a looping mode.
    channel->setLoopCount(0);
    // After 45 frames the next one is source frame 15, so 100 more are enough to run past the end
    // of the 100-frame sound.
    Mix(100);
    bool playing = true;
    channel->isPlaying(&playing);
    EXPECT_FALSE(playing);

    Sound* once = Load("once.wav", Ramp(50), MODE_2D | MODE_LOOP_OFF | MODE_LOOP_BIDI);
    Channel* single = Play(once);
    // Ten frames more than the sound has: frame 49 is its last, and from 50 on there must be
    // silence, not a repeat or a way back.
    out = Mix(60);
    EXPECT_FLOAT_EQ(out[49 * 2], 49.0f / 256.0f);
    EXPECT_FLOAT_EQ(out[50 * 2], 0.0f);
    single->isPlaying(&playing);
    EXPECT_FALSE(playing);
    int count = -1;
    // Both channels have ended by themselves, without a stop, and must no longer be counted.
    m_system->getChannelsPlaying(&count);
    EXPECT_EQ(count, 0);
}

TEST_F(AudioSystemTest, StreamsDecodePiecewiseAsSamplesDo)
{
    const std::vector<float> tone = TestSupport::Sine(30000, 22050, 441.0, 0.5f);
    WriteSoundFile(m_folder / "tone.ogg", tone, 1, 22050);
    Sound* sample = nullptr;
    Sound* stream = nullptr;
    const std::string path = m_folder / "tone.ogg";
    ASSERT_EQ(m_system->createSound(path.c_str(), MODE_2D | MODE_LOOP_NORMAL, nullptr, &sample), OK);
    ASSERT_EQ(
        m_system->createSound(path.c_str(), MODE_2D | MODE_LOOP_NORMAL | MODE_CREATESTREAM, nullptr, &stream),
        OK);
    EXPECT_FALSE(sample->IsStream());
    EXPECT_TRUE(stream->IsStream());
    unsigned int sampleLength = 0, streamLength = 0;
    sample->getLength(&sampleLength, TIMEUNIT_MS);
    stream->getLength(&streamLength, TIMEUNIT_MS);
    // 30000 frames at 22050 Hz are 1360.5 ms, and the fraction is cut off. The stream must know
    // its length without having been played.
    EXPECT_EQ(sampleLength, 30000u * 1000u / 22050u);
    EXPECT_EQ(streamLength, sampleLength);

    ChannelGroup* master = nullptr;
    m_system->getMasterChannelGroup(&master);
    std::vector<float> mixes[2];
    Sound* sounds[2] = {sample, stream};
    for (int i = 0; i < 2; ++i)
    {
        Channel* channel = Play(sounds[i]);
        // The loop lies inside the 1360 ms of the file. The first pass ends at about 1.2 s of the
        // mix and the next at 2.2 s, so the stream has to seek back while it plays.
        channel->setLoopPoints(200, TIMEUNIT_MS, 1200, TIMEUNIT_MS);
        mixes[i] = Mix(48000 * 3); // crosses the loop end several times
        // Without the stop the first sound would go on into the mix of the second.
        channel->stop();
    }
    ASSERT_EQ(mixes[0].size(), mixes[1].size());
    float largest = 0.0f;
    for (size_t i = 0; i < mixes[0].size(); ++i)
        largest = std::max(largest, std::fabs(mixes[0][i] - mixes[1][i]));
    // Vorbis decodes the first block after a seek without its overlap, hence not bit-exact.
    EXPECT_LT(largest, 0.02f);
    // Two silent mixes would agree as well. Index 48000 * 4 is the start of the third second,
    // after both jumps back, and the stream must still be heard there.
    EXPECT_GT(*std::max_element(mixes[1].begin() + 48000 * 4, mixes[1].end()), 0.3f);
}

TEST_F(AudioSystemTest, ThreeDimensionalSoundsRollOffLinearlyAndPanFromTheListener)
{
    Sound* sound =
        Load("dc3d.wav", std::vector<float>(4800, 0.5f), MODE_3D | MODE_3D_LINEARROLLOFF | MODE_LOOP_NORMAL);
    const VECTOR origin{0.0f, 0.0f, 0.0f};
    const VECTOR forward{0.0f, 1.0f, 0.0f};
    const VECTOR up{0.0f, 0.0f, 1.0f};
    // The listener looks along +y with +z up; in the right-handed system chosen at init that puts
    // +x on the right.
    ASSERT_EQ(m_system->set3DListenerAttributes(0, &origin, nullptr, &forward, &up), OK);
    Channel* channel = Play(sound);
    ASSERT_EQ(channel->set3DMinMaxDistance(300.0f, 3000.0f), OK);
    // A minimum of 0 is refused, and the values read back below show that the refused call changed
    // nothing.
    EXPECT_EQ(channel->set3DMinMaxDistance(0.0f, 3000.0f), ERR_INVALID_PARAM);
    float minimum = 0.0f;
    float maximum = 0.0f;
    ASSERT_EQ(channel->get3DMinMaxDistance(&minimum, &maximum), OK);
    EXPECT_EQ(minimum, 300.0f);
    EXPECT_EQ(maximum, 3000.0f);
    struct Case
    {
        VECTOR position;
        float left, right;
    };
    // The gain falls evenly from 1 at 300 to 0 at 3000. At 1650 it is (3000 - 1650) / 2700 = 0.5,
    // so 0.5 becomes 0.25; nearer than 300 it stays at 1. A source straight ahead has full level
    // on both sides, one straight to the side is heard on that side only.
    const Case cases[] = {
        {{0.0f, 300.0f, 0.0f}, 0.5f, 0.5f},    {{0.0f, 100.0f, 0.0f}, 0.5f, 0.5f},
        {{0.0f, 1650.0f, 0.0f}, 0.25f, 0.25f}, {{0.0f, 3000.0f, 0.0f}, 0.0f, 0.0f},
        {{0.0f, 5000.0f, 0.0f}, 0.0f, 0.0f},   {{300.0f, 0.0f, 0.0f}, 0.0f, 0.5f},
        {{-300.0f, 0.0f, 0.0f}, 0.5f, 0.0f},
    };
    for (const Case& c : cases)
    {
        channel->set3DAttributes(&c.position, nullptr);
        const std::vector<float> out = Mix(8);
        EXPECT_NEAR(out[4], c.left, 1e-6f) << c.position.x << " " << c.position.y;
        EXPECT_NEAR(out[5], c.right, 1e-6f) << c.position.x << " " << c.position.y;
    }
}

TEST_F(AudioSystemTest, ReverbSendsAddATailAndRoomMinus10000IsDry)
{
    REVERB_PROPERTIES hall;
    hall.Instance = 1;
    hall.Room = -1000;
    hall.Reverb = -500;
    hall.Reflections = -711;
    hall.DecayTime = 2.31f;
    ASSERT_EQ(m_system->setReverbProperties(&hall), OK);
    REVERB_PROPERTIES read;
    ASSERT_EQ(m_system->getReverbProperties(1, &read), OK);
    EXPECT_EQ(read.Reverb, -500);
    EXPECT_EQ(m_system->setReverbProperties(nullptr), ERR_INVALID_PARAM);

    Sound* sound = Load("burst.wav", TestSupport::Sine(4800, 48000, 500.0, 0.5f), MODE_2D | MODE_LOOP_OFF);
    // Plays the burst with the given send to the hall and returns the energy of what is left after
    // the burst itself has ended.
    const auto tailEnergy = [&](int room)
    {
        Channel* channel = Play(sound);
        REVERB_CHANNELPROPERTIES dry{0, -10000, REVERB_CHANNELFLAGS_ALL};
        // The order matters: this sets the send to every instance to -10000, and the next call
        // raises the one to instance 1, where the hall was set. The other way round the hall's
        // send would be overwritten.
        channel->setReverbProperties(&dry);
        REVERB_CHANNELPROPERTIES wet{0, room, REVERB_CHANNELFLAGS_INSTANCE0 << 1};
        channel->setReverbProperties(&wet);
        int send = 0;
        channel->getReverbRoom(1, &send);
        EXPECT_EQ(send, room);
        // The burst is 4800 frames at the mix rate, so this call consumes all of it and the next
        // 24000 frames can hold only reverb.
        Mix(4800);
        const std::vector<float> tail = Mix(24000);
        double energy = 0.0;
        for (float v : tail)
            energy += double(v) * v;
        return energy;
    };
    // The dry run comes first, because the hall would still be ringing from a wet one. It must be
    // exactly 0, not just quiet.
    EXPECT_EQ(tailEnergy(-10000), 0.0);
    EXPECT_GT(tailEnergy(0), 1.0);
}

TEST_F(AudioSystemTest, MissingAndDamagedFilesCreateNothing)
{
    // The pointer starts with a value that is not null, so the null below shows that createSound
    // itself cleared it.
    Sound* sound = reinterpret_cast<Sound*>(1);
    const std::string missing = m_folder / "missing.wav";
    EXPECT_EQ(m_system->createSound(missing.c_str(), MODE_2D, nullptr, &sound), ERR_FILE_NOTFOUND);
    EXPECT_EQ(sound, nullptr);
    TestSupport::WriteFile(m_folder / "junk.wav", "RIFF\x10\0\0\0WAVEjunkjunkjunk");
    const std::string junk = m_folder / "junk.wav";
    EXPECT_EQ(m_system->createSound(junk.c_str(), MODE_2D, nullptr, &sound), ERR_FILE_BAD);
    EXPECT_EQ(m_system->createSound(junk.c_str(), MODE_2D | MODE_CREATESTREAM, nullptr, &sound),
              ERR_FILE_BAD);
    EXPECT_EQ(sound, nullptr);
    // A file without a single frame is refused like a damaged one.
    WriteSoundFile(m_folder / "empty.wav", {}, 1, 48000);
    const std::string empty = m_folder / "empty.wav";
    EXPECT_EQ(m_system->createSound(empty.c_str(), MODE_2D, nullptr, &sound), ERR_FILE_BAD);
    EXPECT_STREQ(ErrorString(ERR_FILE_BAD), "The sound file is damaged or cannot be read.");
    EXPECT_STREQ(ErrorString(RESULT(999)), "Unknown error.");
}

// Cut and flipped files never crash the reader; what still opens reads within its bounds.
TEST(AudioSoundFile, TruncatedAndFlippedFilesAreReadSafely)
{
    TestSupport::CTempFolder folder;
    for (const char* name : {"tone.wav", "tone.ogg"})
    {
        SCOPED_TRACE(name);
        const std::string path = folder / name;
        WriteSoundFile(path, TestSupport::Sine(8000, 22050, 300.0, 0.7f), 1, 22050);
        const std::string bytes = TestSupport::ReadFile(path);
        ASSERT_GT(bytes.size(), 200u);
        std::vector<std::string> variants;
        // The step gives about 40 prefixes spread over the file, the first of them empty. The loop
        // below does the same for about 60 places with one byte changed.
        for (size_t cut = 0; cut < bytes.size(); cut += 1 + bytes.size() / 40)
            variants.push_back(bytes.substr(0, cut));
        for (size_t at = 0; at < bytes.size(); at += 1 + bytes.size() / 60)
        {
            std::string flipped = bytes;
            // The exclusive or with 0xFF inverts all eight bits, so the byte is sure to differ:
            // 'R', 0x52, becomes 0xAD.
            flipped[at] = char(flipped[at] ^ 0xFF);
            variants.push_back(flipped);
        }
        int opened = 0;
        for (const std::string& variant : variants)
        {
            SoundFile file;
            if (file.OpenMemory(variant.data(), variant.size()) != OK)
            {
                EXPECT_FALSE(file.IsOpen());
                continue;
            }
            ++opened;
            std::vector<float> samples;
            // The result is not checked, since damaged data may decode or fail. The limit bounds
            // the samples even when a broken header claims a huge length.
            file.ReadAll(samples, 1 << 20);
            EXPECT_LE(samples.size(), size_t(1) << 20);
            EXPECT_LE(file.Channels(), SoundFile::kMaxChannels);
        }
        // If every variant were refused, the reading part of the loop would never have run.
        EXPECT_GT(opened, 0);
        SoundFile whole;
        ASSERT_EQ(whole.OpenMemory(bytes.data(), bytes.size()), OK);
        std::vector<float> samples;
        ASSERT_EQ(whole.ReadAll(samples), OK);
        EXPECT_EQ(samples.size(), 8000u);
        // The limit of 100 is no error here, as there is nothing left to exceed it. After the seek
        // to the start the same call meets 8000 samples and fails with ERR_MEMORY.
        EXPECT_EQ(whole.ReadAll(samples, 100), OK); // nothing left to read
        ASSERT_TRUE(whole.Seek(0));
        EXPECT_EQ(whole.ReadAll(samples, 100), ERR_MEMORY);
    }
}

TEST(AudioDrivers, TheOutputListsDriversAndStartsOnTheChosenOne)
{
    // The record is shared with the outputs the factory makes, so it can still be read after a
    // system has been released.
    auto record = std::make_shared<TestSupport::CFakeAudioOutput::Record>();
    record->drivers = {"First", "Second", "Third"};
    // One start is to fail, which the first init below meets.
    record->failures = 1;
    System* system = nullptr;
    ASSERT_EQ(System_Create(&system, TestSupport::CFakeAudioOutput::Factory(record)), OK);
    int count = 0;
    system->getNumDrivers(&count);
    EXPECT_EQ(count, 3);
    char name[256] = {};
    EXPECT_EQ(system->getDriverInfo(1, name, 256), OK);
    EXPECT_STREQ(name, "Second");
    // Drivers are numbered from 0, so with three of them 3 is the first bad index.
    EXPECT_EQ(system->getDriverInfo(3, name, 256), ERR_INVALID_PARAM);
    EXPECT_EQ(system->setDriver(2), OK);
    // The failed init leaves the system ready for another try, and only the third call finds it
    // initialised.
    EXPECT_EQ(system->init(128, INIT_NORMAL, nullptr), ERR_OUTPUT_CREATEBUFFER);
    EXPECT_EQ(system->init(128, INIT_NORMAL, nullptr), OK);
    EXPECT_EQ(system->init(128, INIT_NORMAL, nullptr), ERR_INITIALIZED);
    // On a running system the change of driver starts the output again at once; before init it was
    // only noted.
    EXPECT_EQ(system->setDriver(1), OK);
    EXPECT_EQ(system->setDriver(3), ERR_INVALID_PARAM);
    // The two 2s are the failed init and its repeat, the 1 is the change of driver. Neither the
    // init that came too late nor the driver out of range caused a start.
    EXPECT_EQ(record->starts, (std::vector<int>{2, 2, 1}));
    EXPECT_TRUE(record->running);
    system->release();
    EXPECT_FALSE(record->running);

    // No output kind means no driver at all.
    ASSERT_EQ(System_Create(&system, TestSupport::CFakeAudioOutput::Factory(record)), OK);
    system->setOutput(OUTPUTTYPE_NOSOUND);
    system->getNumDrivers(&count);
    EXPECT_EQ(count, 0);
    // Without an output init still succeeds, but no device runs.
    EXPECT_EQ(system->init(128, INIT_NORMAL, nullptr), OK);
    EXPECT_FALSE(system->IsDeviceRunning());
    system->release();
}
} // namespace

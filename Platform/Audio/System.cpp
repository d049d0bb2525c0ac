// The audio system: devices, object creation, playback and the software mixer.
#include "Platform/Audio/System.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Audio
{
namespace
{
// Owns the channels, sounds, groups and reverbs, and mixes them into float stereo. Settings such
// as rate and buffer size are fixed by init, which starts the output; the output then calls Mix
// from its own thread. Mix adds up the playing channels, runs the reverbs on what the channels
// sent them, and clamps the result. One lock guards the shared state, so the output must be
// stopped without holding it, or its thread could wait for the lock forever.
VECTOR Cross(const VECTOR& a, const VECTOR& b)
{
    return VECTOR{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Dot(const VECTOR& a, const VECTOR& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

float Length(const VECTOR& v)
{
    return std::sqrt(Dot(v, v));
}
} // namespace

RESULT System_Create(System** system, const OutputFactory& output)
{
    if (!system)
        return ERR_INVALID_PARAM;
    // An empty factory selects the SDL output.
    const OutputFactory factory = output ? output : SdlOutputFactory();
    *system = new System(factory());
    return OK;
}

System::System(std::unique_ptr<Output> output) : m_pOutput(std::move(output))
{
    m_pMaster.reset(new ChannelGroup(*this, "master", nullptr));
    // All channels are made here and kept until the system goes, so pointers to them stay valid
    // whatever is playing.
    for (int i = 0; i < kMaxChannels; ++i)
        m_channels.emplace_back(new Channel(*this, i));
}

System::~System() = default;

RESULT System::getVersion(unsigned int* version) const
{
    if (!version)
        return ERR_INVALID_PARAM;
    *version = kVersion;
    return OK;
}

// With OUTPUTTYPE_NOSOUND the count is 0 without asking the output.
RESULT System::getNumDrivers(int* count)
{
    std::lock_guard lock(m_lock);
    if (!count)
        return ERR_INVALID_PARAM;
    *count = m_outputType == OUTPUTTYPE_NOSOUND ? 0 : m_pOutput->GetDriverCount();
    return OK;
}

RESULT System::getDriverInfo(int driver, char* name, int nameLength)
{
    std::lock_guard lock(m_lock);
    std::string text;
    if (!m_pOutput->GetDriverName(driver, text))
        return ERR_INVALID_PARAM;
    return CopyName(text.c_str(), name, nameLength);
}

// The limits and speaker mode are the same for each valid driver, and each result pointer may be
// null.
RESULT System::getDriverCaps(int driver, CAPS* caps, int* minFrequency, int* maxFrequency, SPEAKERMODE* mode)
{
    std::lock_guard lock(m_lock);
    if (driver < 0 || driver >= m_pOutput->GetDriverCount())
        return ERR_INVALID_PARAM;
    if (caps)
        *caps = CAPS_NONE;
    if (minFrequency)
        *minFrequency = SoundFile::kMinRate;
    if (maxFrequency)
        *maxFrequency = SoundFile::kMaxRate;
    if (mode)
        *mode = SPEAKERMODE_STEREO;
    return OK;
}

RESULT System::getDriver(int* driver) const
{
    std::lock_guard lock(m_lock);
    if (!driver)
        return ERR_INVALID_PARAM;
    *driver = m_driver;
    return OK;
}

RESULT System::setDriver(int driver)
{
    {
        std::lock_guard lock(m_lock);
        // Driver 0 is accepted even when no device is present, because the count is taken as at
        // least one.
        if (driver < 0 || driver >= std::max(1, m_pOutput->GetDriverCount()))
            return ERR_INVALID_PARAM;
        m_driver = driver;
        if (!m_bDeviceRunning)
            return OK;
    }
    // The device's thread may be waiting for the lock: stop it without holding it.
    StopOutput();
    std::lock_guard lock(m_lock);
    // The output starts again with the new driver; if that fails, m_bDeviceRunning stays false and
    // the error is returned.
    return StartOutput();
}

RESULT System::setOutput(OUTPUTTYPE output)
{
    std::lock_guard lock(m_lock);
    if (m_bInitialised)
        return ERR_INITIALIZED;
    m_outputType = output;
    return OK;
}

RESULT System::getOutput(OUTPUTTYPE* output) const
{
    std::lock_guard lock(m_lock);
    if (!output)
        return ERR_INVALID_PARAM;
    *output = m_outputType;
    return OK;
}

RESULT System::setSpeakerMode(SPEAKERMODE mode)
{
    std::lock_guard lock(m_lock);
    if (m_bInitialised)
        return ERR_INITIALIZED;
    m_speakerMode = mode;
    return OK;
}

RESULT System::getSpeakerMode(SPEAKERMODE* mode) const
{
    std::lock_guard lock(m_lock);
    if (!mode)
        return ERR_INVALID_PARAM;
    *mode = m_speakerMode;
    return OK;
}

RESULT System::setDSPBufferSize(unsigned int length, int count)
{
    std::lock_guard lock(m_lock);
    if (m_bInitialised)
        return ERR_INITIALIZED;
    // These bounds allow 64 to 8192 frames and 2 to 16 buffers; a value outside them leaves both
    // settings unchanged.
    if (length < 64 || length > 8192 || count < 2 || count > 16)
        return ERR_INVALID_PARAM;
    m_bufferLength = length;
    m_bufferCount = count;
    return OK;
}

RESULT System::getDSPBufferSize(unsigned int* length, int* count) const
{
    std::lock_guard lock(m_lock);
    if (length)
        *length = m_bufferLength;
    if (count)
        *count = m_bufferCount;
    return OK;
}

// The two unnamed parameters are ignored. Format and resampler are stored for getSoftwareFormat,
// while the mixer works in floats with linear interpolation whatever they say.
RESULT System::setSoftwareFormat(int rate, SOUND_FORMAT format, int, int, DSP_RESAMPLER resampler)
{
    std::lock_guard lock(m_lock);
    if (m_bInitialised)
        return ERR_INITIALIZED;
    if (rate < 8000 || rate > SoundFile::kMaxRate)
        return ERR_INVALID_PARAM;
    m_rate = rate;
    m_format = format;
    m_resampler = resampler;
    return OK;
}

RESULT System::getSoftwareFormat(int* rate, SOUND_FORMAT* format, DSP_RESAMPLER* resampler) const
{
    std::lock_guard lock(m_lock);
    if (rate)
        *rate = m_rate;
    if (format)
        *format = m_format;
    if (resampler)
        *resampler = m_resampler;
    return OK;
}

RESULT System::init(int maxChannels, INITFLAGS flags, void*)
{
    std::lock_guard lock(m_lock);
    if (m_bInitialised)
        return ERR_INITIALIZED;
    if (maxChannels < 1 || maxChannels > kMaxChannels)
        return ERR_INVALID_PARAM;
    m_initFlags = flags;
    // Without a device, init still succeeds and sounds can be created and played, but no output
    // thread calls Mix.
    if (m_outputType != OUTPUTTYPE_NOSOUND && m_pOutput->GetDriverCount() > 0)
    {
        // A callback that arrives early waits for the lock until m_bInitialised is set. A failed
        // start leaves the system uninitialised, so init may be called again.
        const RESULT started = StartOutput();
        if (started != OK)
            return started;
    }
    m_bInitialised = true;
    return OK;
}

RESULT System::getInitFlags(INITFLAGS* flags) const
{
    std::lock_guard lock(m_lock);
    if (!flags)
        return ERR_INVALID_PARAM;
    *flags = m_initFlags;
    return OK;
}

// Callers hold the lock, so a running output must be stopped first: starting it would close the
// old device, whose callback may be waiting for that lock.
RESULT System::StartOutput()
{
    const RESULT result = m_pOutput->Start(m_driver, m_rate, int(m_bufferLength),
                                           [this](float* stereo, int frames) { Mix(stereo, frames); });
    m_bDeviceRunning = result == OK;
    return result;
}

void System::StopOutput()
{
    // The output is stopped before the lock is taken, so a callback in progress can finish.
    m_pOutput->Stop();
    std::lock_guard lock(m_lock);
    m_bDeviceRunning = false;
}

RESULT System::set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale)
{
    std::lock_guard lock(m_lock);
    // The negated comparison also rejects a distance factor that is not a number.
    if (!(distanceFactor > 0.0f) || dopplerScale < 0.0f || rolloffScale < 0.0f)
        return ERR_INVALID_PARAM;
    m_dopplerScale = dopplerScale;
    m_distanceFactor = distanceFactor;
    m_rolloffScale = rolloffScale;
    return OK;
}

RESULT System::get3DSettings(float* dopplerScale, float* distanceFactor, float* rolloffScale) const
{
    std::lock_guard lock(m_lock);
    if (dopplerScale)
        *dopplerScale = m_dopplerScale;
    if (distanceFactor)
        *distanceFactor = m_distanceFactor;
    if (rolloffScale)
        *rolloffScale = m_rolloffScale;
    return OK;
}

// Only listener 0 exists. A null vector keeps the current value, and the unnamed one is ignored.
RESULT System::set3DListenerAttributes(int listener, const VECTOR* position, const VECTOR*,
                                       const VECTOR* forward, const VECTOR* up)
{
    std::lock_guard lock(m_lock);
    if (listener != 0)
        return ERR_INVALID_PARAM;
    if (position)
        m_listenerPosition = *position;
    if (forward)
        m_listenerForward = *forward;
    if (up)
        m_listenerUp = *up;
    return OK;
}

RESULT System::get3DListenerAttributes(int listener, VECTOR* position, VECTOR* forward, VECTOR* up) const
{
    std::lock_guard lock(m_lock);
    if (listener != 0)
        return ERR_INVALID_PARAM;
    if (position)
        *position = m_listenerPosition;
    if (forward)
        *forward = m_listenerForward;
    if (up)
        *up = m_listenerUp;
    return OK;
}

RESULT System::setReverbProperties(const REVERB_PROPERTIES* properties)
{
    std::lock_guard lock(m_lock);
    if (!properties || properties->Instance < 0 || properties->Instance >= kReverbInstances)
        return ERR_INVALID_PARAM;
    // This rebuilds the delay lines, so the instance's tail restarts from silence. The lock keeps
    // Mix from reading the lines meanwhile.
    m_reverbs[properties->Instance].SetProperties(*properties, m_rate);
    return OK;
}

RESULT System::getReverbProperties(int instance, REVERB_PROPERTIES* properties) const
{
    std::lock_guard lock(m_lock);
    if (!properties || instance < 0 || instance >= kReverbInstances)
        return ERR_INVALID_PARAM;
    *properties = m_reverbs[instance].GetProperties();
    return OK;
}

RESULT System::createSound(const char* path, MODE mode, void*, Sound** sound)
{
    if (!sound)
        return ERR_INVALID_PARAM;
    *sound = nullptr;
    std::lock_guard lock(m_lock);
    if (!m_bInitialised)
        return ERR_UNINITIALIZED;
    auto file = std::make_unique<SoundFile>();
    RESULT result = file->OpenFile(path);
    if (result != OK)
        return result;
    // The pointer owns the sound until it joins m_sounds, so each early return below frees it.
    std::unique_ptr<Sound> created(new Sound(*this));
    created->m_mode = mode;
    created->m_rate = file->Rate();
    created->m_channels = file->Channels();
    // A stream keeps its file and trusts the header's length until Fetch finds an earlier end. A
    // sample is decoded whole here and counts the data itself.
    if (mode & MODE_CREATESTREAM)
    {
        created->m_frames = file->Frames();
        created->m_pFile = std::move(file);
    }
    else
    {
        result = file->ReadAll(created->m_samples);
        if (result != OK)
            return result;
        // Samples are interleaved: 88200 floats of stereo are 44100 frames.
        created->m_frames = int64_t(created->m_samples.size()) / created->m_channels;
    }
    // A sound has at least one frame when created, which keeps the last frame index used by
    // playSound from being negative.
    if (created->m_frames <= 0)
        return ERR_FILE_BAD;
    *sound = created.get();
    m_sounds.push_back(std::move(created));
    return OK;
}

RESULT System::createSoundGroup(const char* name, SoundGroup** group)
{
    std::lock_guard lock(m_lock);
    if (!group)
        return ERR_INVALID_PARAM;
    // Names are not compared, so two groups may share one.
    m_soundGroups.emplace_back(new SoundGroup(*this, name));
    *group = m_soundGroups.back().get();
    return OK;
}

RESULT System::createChannelGroup(const char* name, ChannelGroup** group)
{
    std::lock_guard lock(m_lock);
    if (!group)
        return ERR_INVALID_PARAM;
    // Each new group hangs directly below the master group.
    m_channelGroups.emplace_back(new ChannelGroup(*this, name, m_pMaster.get()));
    *group = m_channelGroups.back().get();
    return OK;
}

RESULT System::getMasterChannelGroup(ChannelGroup** group)
{
    if (!group)
        return ERR_INVALID_PARAM;
    *group = m_pMaster.get();
    return OK;
}

RESULT System::playSound(int channelIndex, Sound* sound, bool paused, Channel** channel)
{
    std::lock_guard lock(m_lock);
    if (channel)
        *channel = nullptr;
    if (!m_bInitialised)
        return ERR_UNINITIALIZED;
    if (!sound || channelIndex < CHANNEL_FREE || channelIndex >= kMaxChannels)
        return ERR_INVALID_PARAM;
    Channel* target = nullptr;
    if (channelIndex == CHANNEL_FREE)
    {
        // The lowest inactive channel is taken. A paused channel is still active and is passed
        // over, and no playing sound is cut off to make room.
        for (const auto& candidate : m_channels)
            if (!candidate->m_bActive)
            {
                target = candidate.get();
                break;
            }
        if (!target)
            return ERR_CHANNEL_ALLOC;
    }
    else
    {
        // An explicit index takes the channel even while it plays, and the reset below ends the
        // old sound.
        target = m_channels[size_t(channelIndex)].get();
    }
    // Both resets come before the new state is written, which matters when the stream was already
    // on the target channel.
    target->Reset();
    if (sound->IsStream())
    {
        // A stream plays on one channel at a time, from its start.
        if (sound->m_pStreamChannel)
            sound->m_pStreamChannel->Reset();
        sound->m_pStreamChannel = target;
        // An empty window makes the first Fetch decode again from the frame it is asked for.
        sound->m_windowStart = 0;
        sound->m_windowFrames = 0;
    }
    target->m_bActive = true;
    target->m_bPaused = paused;
    target->m_pSound = sound;
    // The mode is copied, so a later setMode on the sound does not alter this playback.
    target->m_mode = sound->m_mode;
    target->m_loopStart = 0;
    // The loop end is inclusive: 1000 frames give a last index of 999.
    target->m_loopEnd = sound->m_frames - 1;
    target->m_pGroup = m_pMaster.get();
    if (channel)
        *channel = target;
    return OK;
}

// No lock is needed, since the channel list does not change after construction.
RESULT System::getChannel(int index, Channel** channel)
{
    if (!channel || index < 0 || index >= kMaxChannels)
        return ERR_INVALID_PARAM;
    *channel = m_channels[size_t(index)].get();
    return OK;
}

RESULT System::getChannelsPlaying(int* count) const
{
    std::lock_guard lock(m_lock);
    // Paused channels are counted too, since they remain active.
    if (!count)
        return ERR_INVALID_PARAM;
    *count =
        int(std::count_if(m_channels.begin(), m_channels.end(), [](const auto& c) { return c->m_bActive; }));
    return OK;
}

// Mixing is driven by the output, so this only reports whether init has succeeded.
RESULT System::update()
{
    std::lock_guard lock(m_lock);
    return m_bInitialised ? OK : ERR_UNINITIALIZED;
}

RESULT System::release()
{
    // The output has to stop before the delete, or its thread could call Mix on a freed system.
    StopOutput();
    delete this;
    return OK;
}

void System::ReleaseSound(Sound* sound)
{
    std::lock_guard lock(m_lock);
    // Channels let go of the sound before it is destroyed, so none is left with a dangling
    // pointer.
    for (const auto& channel : m_channels)
        if (channel->m_pSound == sound)
            channel->Reset();
    std::erase_if(m_sounds, [sound](const auto& owned) { return owned.get() == sound; });
}

void System::ReleaseSoundGroup(SoundGroup* group)
{
    std::lock_guard lock(m_lock);
    // The group is detached from its sounds before it is freed; they then play at their channel's
    // volume with no sound group factor.
    for (const auto& sound : m_sounds)
        if (sound->m_pGroup == group)
            sound->m_pGroup = nullptr;
    std::erase_if(m_soundGroups, [group](const auto& owned) { return owned.get() == group; });
}

void System::ReleaseChannelGroup(ChannelGroup* group)
{
    std::lock_guard lock(m_lock);
    // Channels of the group move to the master and keep playing. The master itself is not in
    // m_channelGroups, so passing it here frees nothing.
    for (const auto& channel : m_channels)
        if (channel->m_pGroup == group)
            channel->m_pGroup = m_pMaster.get();
    std::erase_if(m_channelGroups, [group](const auto& owned) { return owned.get() == group; });
}

void System::PanGains(const Channel& channel, float& left, float& right) const
{
    const VECTOR offset{channel.m_position3D.x - m_listenerPosition.x,
                        channel.m_position3D.y - m_listenerPosition.y,
                        channel.m_position3D.z - m_listenerPosition.z};
    const float distance = Length(offset);
    const float minimum = channel.m_minDistance;
    const float maximum = channel.m_maxDistance;
    float gain = 1.0f;
    // Linear roll-off falls from full gain at the minimum distance to silence at the maximum: with
    // 10 and 110, a distance of 60 gives 0.5. The order of the tests means the division is reached
    // only when the maximum is above the minimum.
    if (channel.m_mode & MODE_3D_LINEARROLLOFF)
    {
        if (distance >= maximum)
            gain = 0.0f;
        else if (distance > minimum)
            gain = (maximum - distance) / (maximum - minimum);
    }
    else if (distance > minimum)
    {
        // Otherwise the gain falls with the inverse of distance: a minimum of 1 and a distance of
        // 4 give 0.25. Past the maximum distance it stops falling.
        gain = minimum / std::min(distance, maximum);
    }
    // The listener's right: forward x up in a right-handed frame, up x forward otherwise.
    VECTOR side = (m_initFlags & INIT_3D_RIGHTHANDED) ? Cross(m_listenerForward, m_listenerUp)
                                                      : Cross(m_listenerUp, m_listenerForward);
    const float sideLength = Length(side);
    float pan = 0.0f;
    // A source at the listener's position, or forward and up vectors that are parallel, has no
    // usable direction and stays centred. Otherwise the pan is the cosine of the angle to the
    // listener's right, from -1 to 1.
    if (distance > 1e-6f && sideLength > 1e-6f)
        pan = std::clamp(Dot(offset, side) / (distance * sideLength), -1.0f, 1.0f);
    // Only the side away from the source is lowered: a pan of 0.5 gives half gain on the left and
    // full gain on the right.
    left = gain * std::min(1.0f, 1.0f - pan);
    right = gain * std::min(1.0f, 1.0f + pan);
}

// Adds one channel to the block, resampled, and feeds its share to the reverb inputs. The caller
// holds the lock and passes only active channels.
void System::MixChannel(Channel& channel, float* out, int frames)
{
    Sound& sound = *channel.m_pSound;
    const float groupGain = channel.m_pGroup ? channel.m_pGroup->EffectiveGain() : m_pMaster->EffectiveGain();
    const float gain = channel.m_volume * (sound.m_pGroup ? sound.m_pGroup->m_volume : 1.0f) * groupGain;
    const bool positional = (channel.m_mode & MODE_3D) != 0;
    float panLeft = 1.0f;
    float panRight = 1.0f;
    if (positional)
        PanGains(channel, panLeft, panRight);
    // This gain affects the direct sound alone; the reverb sends leave it out.
    const float direct = MillibelsToGain(channel.m_direct);
    float sends[kReverbInstances];
    // An inactive reverb gets a send of zero, so the loop below skips its input.
    for (int i = 0; i < kReverbInstances; ++i)
        sends[i] = m_reverbs[i].IsActive() ? MillibelsToGain(channel.m_rooms[i]) * gain : 0.0f;
    // A step is how many source frames pass per output frame: a 22050 Hz sound in a 44100 Hz mix
    // advances by 0.5.
    const double step = double(sound.m_rate) / double(m_rate);

    bool finished = false;
    for (int f = 0; f < frames && !finished; ++f)
    {
        int64_t index = int64_t(channel.m_position);
        float aLeft = 0.0f;
        float aRight = 0.0f;
        // This repeats until a frame is found or playback ends, since a wrap or a shortened loop
        // changes which frame is needed.
        for (;;)
        {
            const bool loops = channel.Loops();
            if (loops && index > channel.m_loopEnd)
            {
                // The loop's length is subtracted so that the fractional position carries over:
                // with a loop from 100 to 199, position 200.5 becomes 100.5.
                channel.m_position -= double(channel.m_loopEnd + 1 - channel.m_loopStart);
                if (channel.m_loopCount > 0)
                    --channel.m_loopCount;
                index = int64_t(channel.m_position);
                continue;
            }
            const Sound::EFetch fetched = sound.Fetch(index, aLeft, aRight);
            if (fetched == Sound::EFetch::Frame)
                break;
            // The index has to be past the loop start, so the shortened loop keeps at least one
            // frame. When even the first frame is missing, playback ends instead of wrapping
            // forever.
            if (fetched == Sound::EFetch::End && loops && index > channel.m_loopStart)
            {
                // The data ended inside the loop: the loop ends with it.
                channel.m_loopEnd = index - 1;
                continue;
            }
            finished = true;
            break;
        }
        if (finished)
            break;
        // The second frame for interpolation is the loop start when the loop is about to wrap,
        // which joins the two ends smoothly.
        const int64_t next =
            (channel.Loops() && index == channel.m_loopEnd) ? channel.m_loopStart : index + 1;
        float bLeft = aLeft;
        float bRight = aRight;
        // With no following frame, the current one is held instead of fading toward zero.
        if (sound.Fetch(next, bLeft, bRight) != Sound::EFetch::Frame)
        {
            bLeft = aLeft;
            bRight = aRight;
        }
        // The fraction weighs the two frames: at position 10.25, values of 0.4 and 0.8 give 0.5.
        const float fraction = float(channel.m_position - double(index));
        float left = aLeft + (bLeft - aLeft) * fraction;
        float right = aRight + (bRight - aRight) * fraction;
        // A positional sound is folded to mono first, so its place comes only from the pan gains.
        if (positional)
        {
            const float mono = (left + right) * 0.5f;
            left = mono * panLeft;
            right = mono * panRight;
        }
        out[f * 2] += left * gain * direct;
        out[f * 2 + 1] += right * gain * direct;
        // The send is taken after panning, so distance lowers the reverb input as well.
        const float mono = (left + right) * 0.5f;
        for (int i = 0; i < kReverbInstances; ++i)
            if (sends[i] > 0.0f)
                m_reverbInput[i][size_t(f)] += mono * sends[i];
        channel.m_position += step;
    }
    // The end of the data and a read error both free the channel; the rest of the block gets
    // nothing from it.
    if (finished)
        channel.Reset();
}

void System::Mix(float* out, int frames)
{
    std::lock_guard lock(m_lock);
    // The buffer is cleared before the early return, so an uninitialised system gives silence.
    std::fill(out, out + size_t(frames) * 2, 0.0f);
    if (!m_bInitialised || frames <= 0)
        return;
    // Each reverb input starts the block at zero, because channels only add to it.
    for (auto& input : m_reverbInput)
        input.assign(size_t(frames), 0.0f);
    // Channels go first because they fill the reverb inputs. A paused channel is skipped and keeps
    // its position.
    for (const auto& channel : m_channels)
        if (channel->m_bActive && !channel->m_bPaused)
            MixChannel(*channel, out, frames);
    // The reverbs run even when no channel plays, so their tails ring out after a sound ends.
    for (int i = 0; i < kReverbInstances; ++i)
        m_reverbs[i].Process(m_reverbInput[i].data(), out, frames);
    // Clamping comes last, since channels and reverbs together may go beyond full scale.
    for (size_t i = 0; i < size_t(frames) * 2; ++i)
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
}
} // namespace Audio

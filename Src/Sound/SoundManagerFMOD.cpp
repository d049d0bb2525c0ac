// The sound manager over the audio system: start-up, the per-frame state machine of the
// channel slots, music, 2D, 3D and voice plays, volumes, the listener, drivers and shut-down.
#include "Src/Sound/SoundManagerFMOD.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Common/Assert.h"
#include "Common/Logger.h"
#include "Common/System/FileSystem/DataFiles.h"
#include "Src/Sound/SoundStopListener.h"
#include "Src/Sound/SoundWorldLink.h"

namespace Gnar
{
namespace
{
Audio::VECTOR ToAudio(const Common::FixedVector3& position)
{
    const Common::Vector3 v = position.ToVector3();
    return Audio::VECTOR{v.x, v.y, v.z};
}

// The room both reverb instances share; they differ only in their late reverb level.
Audio::REVERB_PROPERTIES MakeReverb(int instance, int reverb)
{
    Audio::REVERB_PROPERTIES p;
    p.Instance = instance;
    p.Environment = 5;
    p.EnvDiffusion = 1.0f;
    p.Room = -1000;
    p.RoomHF = -300;
    p.RoomLF = 0;
    p.DecayTime = 2.31f;
    p.DecayHFRatio = 0.64f;
    p.DecayLFRatio = 1.0f;
    p.Reflections = -711;
    p.ReflectionsDelay = 0.012f;
    p.Reverb = reverb;
    p.ReverbDelay = 0.017f;
    p.ModulationTime = 0.25f;
    p.ModulationDepth = 0.0f;
    p.HFReference = 5000.0f;
    p.LFReference = 250.0f;
    p.Diffusion = 100.0f;
    p.Density = 100.0f;
    p.Flags = 63;
    return p;
}
} // namespace

// Nothing of the audio system exists until Init; the factory is kept because Init may run again
// after a Shutdown. world is not owned and may be null: then each octree counts as displayed and
// the rules that ask the world are left out.
CSoundManagerFMOD::CSoundManagerFMOD(Audio::OutputFactory output, CSoundWorldLink* world)
    : m_outputFactory(std::move(output)), m_pWorld(world)
{
}

CSoundManagerFMOD::~CSoundManagerFMOD()
{
    if (m_pSystem)
        Shutdown();
}

// m_lastError describes the latest checked call alone: a success clears it. A message that quotes
// it must be written before the next checked call. The result is handed through, so a caller can
// test it in the same expression.
Audio::RESULT CSoundManagerFMOD::Check(Audio::RESULT result)
{
    if (result == Audio::OK)
        m_lastError.clear();
    else
        m_lastError = Audio::ErrorString(result);
    return result;
}

// Types 3 and 4 are streams opened at play time, and PlayVoice and Play3DVoice give CreateOnDemand
// a mode of their own, so the mode chosen here does not decide how those open. An unknown type
// gets the loop bits alone.
Audio::MODE CSoundManagerFMOD::ModeForLoadType(int loadType, bool loop)
{
    const Audio::MODE l = loop ? Audio::MODE_LOOP_NORMAL : Audio::MODE_LOOP_OFF;
    switch (loadType)
    {
    case 0:
        return l | Audio::MODE_LOOP_BIDI | Audio::MODE_2D | Audio::MODE_SOFTWARE | Audio::MODE_CREATESTREAM;
    case 1:
    case 2:
        return l | Audio::MODE_3D | Audio::MODE_HARDWARE | Audio::MODE_3D_LINEARROLLOFF;
    case 3:
        return l | Audio::MODE_HARDWARE | Audio::MODE_CREATESTREAM;
    case 4:
        return l | Audio::MODE_3D | Audio::MODE_HARDWARE | Audio::MODE_CREATESTREAM;
    case 5:
        return l | Audio::MODE_2D | Audio::MODE_HARDWARE;
    default:
        return l;
    }
}

bool CSoundManagerFMOD::Init()
{
    if (m_pSystem)
        Shutdown();
    Check(Audio::System_Create(&m_pSystem, m_outputFactory));
    unsigned int version = 0;
    Check(m_pSystem->getVersion(&version));
    if (version < kRequiredVersion)
    {
        std::printf("Error!  You are using an old version of FMOD %08x.  This program requires %08x\n",
                    version, kRequiredVersion);
        m_pSystem->release();
        m_pSystem = nullptr;
        return false;
    }
    InitOutput();
    Check(m_pSystem->set3DSettings(1.0f, 1.0f, 1.0f));
    CreateReverbs();
    Check(m_pSystem->createSoundGroup("music", &m_pMusicGroup));
    Check(m_pSystem->createSoundGroup("effect", &m_pEffectGroup));
    // The effect group runs at half level; SetGroupVolume keeps the same factor, so its volume 1
    // is this 0.5.
    if (m_pEffectGroup)
        Check(m_pEffectGroup->setVolume(0.5f));
    // One slot for each channel, and slot i belongs to the channel with index i: StartPaused finds
    // its slot by the channel's own index.
    m_slots.Clear();
    for (int i = 0; i < kChannelCount; ++i)
        m_slots.Add(CChannelSlot());
    m_musicChannel = -1;
    m_eventMusicChannel = -1;
    return true;
}

// Speaker mode, buffer size and mix format must be set before the system's init. init is then
// tried up to three times, the later tries with other settings, and just when creating the output
// buffer failed; any other result ends the method at once.
void CSoundManagerFMOD::InitOutput()
{
    int drivers = 0;
    Check(m_pSystem->getNumDrivers(&drivers));
    if (drivers == 0)
    {
        Check(m_pSystem->setOutput(Audio::OUTPUTTYPE_NOSOUND));
    }
    else
    {
        Audio::CAPS caps = Audio::CAPS_NONE;
        Audio::SPEAKERMODE speakerMode = Audio::SPEAKERMODE_STEREO;
        Check(m_pSystem->getDriverCaps(0, &caps, nullptr, nullptr, &speakerMode));
        Check(m_pSystem->setSpeakerMode(speakerMode));
        // Emulated acceleration mixes on the processor and needs more slack: 10 blocks of 1024
        // samples are 10240, about 213 ms at 48000 Hz.
        if (caps & Audio::CAPS_HARDWARE_EMULATED)
            Check(m_pSystem->setDSPBufferSize(1024, 10));
        char name[kDriverNameSize] = {};
        Check(m_pSystem->getDriverInfo(0, name, kDriverNameSize));
        if (std::strstr(name, "SigmaTel"))
            Check(m_pSystem->setSoftwareFormat(48000, Audio::SOUND_FORMAT_PCMFLOAT, 0, 0,
                                               Audio::DSP_RESAMPLER_LINEAR));
    }
    Audio::RESULT result = Check(m_pSystem->init(kChannelCount, Audio::INIT_3D_RIGHTHANDED, nullptr));
    if (result != Audio::ERR_OUTPUT_CREATEBUFFER)
        return;
    Check(m_pSystem->setSpeakerMode(Audio::SPEAKERMODE_STEREO));
    result = Check(m_pSystem->init(kChannelCount, Audio::INIT_3D_RIGHTHANDED, nullptr));
    if (result != Audio::ERR_OUTPUT_CREATEBUFFER)
        return;
    Check(m_pSystem->setOutput(Audio::OUTPUTTYPE_SYSTEM));
    Check(m_pSystem->init(kChannelCount, Audio::INIT_3D_RIGHTHANDED, nullptr));
}

void CSoundManagerFMOD::CreateReverbs()
{
    const Audio::REVERB_PROPERTIES first = MakeReverb(0, -1300);
    const Audio::REVERB_PROPERTIES second = MakeReverb(1, -500);
    Check(m_pSystem->setReverbProperties(&first));
    Check(m_pSystem->setReverbProperties(&second));
}

const CSoundManagerFMOD::CChannelSlot* CSoundManagerFMOD::GetSlot(int channel) const
{
    if (channel < 0 || channel >= m_slots.Count())
        return nullptr;
    return &m_slots[channel];
}

Audio::ChannelGroup* CSoundManagerFMOD::FindChannelGroup(int octree) const
{
    Audio::ChannelGroup* const* group = m_channelGroups.Find(octree);
    return group ? *group : nullptr;
}

void CSoundManagerFMOD::SetSlotVolume(CChannelSlot& slot, float volume)
{
    if (slot.pChannel)
        Check(slot.pChannel->setVolume(volume));
}

void CSoundManagerFMOD::Update(float frameTimeMs)
{
    if (!m_pSystem)
        return;
    // Groups are muted before the slots run, so a sound waiting in STATE_START in an octree that
    // is not displayed is silent before it is unpaused. The system's own update comes last and
    // takes in all of this frame's changes.
    const bool waiting = m_pWorld && m_pWorld->IsWaitingForPeers();
    for (auto& group : m_channelGroups)
    {
        const bool displayed = !m_pWorld || m_pWorld->IsOctreeDisplayed(group.key);
        const bool mute = !displayed || waiting;
        bool muted = false;
        Check(group.value->getMute(&muted));
        if (muted != mute)
            Check(group.value->setMute(mute));
    }
    const float dt = frameTimeMs * 0.001f;
    for (int i = 0; i < m_slots.Count(); ++i)
        RunSlot(i, dt);
    Check(m_pSystem->update());
}

// Runs one state of one slot; a state set here is acted on in the next Update. A sound that ends
// goes from STATE_PLAYING to STATE_STOP in one frame and to STATE_FREE in the next, when its
// listener is told.
void CSoundManagerFMOD::RunSlot(int index, float dt)
{
    CChannelSlot& slot = m_slots[index];
    switch (slot.state)
    {
    case STATE_PLAYING:
    {
        bool playing = false;
        if (slot.pChannel)
            Check(slot.pChannel->isPlaying(&playing));
        if (!playing)
        {
            slot.pChannel = nullptr;
            slot.state = STATE_STOP;
        }
        else if (slot.pFollowed)
        {
            // pFollowed is the caller's own position, read in each frame of STATE_PLAYING: it must
            // live as long as the play does.
            const Audio::VECTOR position = ToAudio(*slot.pFollowed);
            Check(slot.pChannel->set3DAttributes(&position, nullptr));
        }
        break;
    }
    case STATE_FADE_IN:
        // elapsed counts up from 0. With start 0, target 0.8 and duration 2, elapsed 0.5 gives
        // 0.25 * 0.8 = 0.2. A duration of 0 fails the test below at once, so there is no division
        // by zero and the target is set in the first frame.
        slot.elapsed = std::min(slot.elapsed + dt, slot.duration);
        if (slot.elapsed < slot.duration)
        {
            SetSlotVolume(slot, slot.startVolume +
                                    (slot.elapsed / slot.duration) * (slot.targetVolume - slot.startVolume));
            break;
        }
        slot.state = STATE_PLAYING;
        SetSlotVolume(slot, slot.targetVolume);
        if (slot.pChannel)
        {
            // Loop points and count are set when the fade-in ends, so a sound begun through
            // STATE_START does not get them here. Both points 0 means none are set; a count of -1
            // repeats for ever, 0 plays once.
            if (slot.loopStart || slot.loopEnd)
                Check(slot.pChannel->setLoopPoints(slot.loopStart, Audio::TIMEUNIT_MS, slot.loopEnd,
                                                   Audio::TIMEUNIT_MS));
            Check(slot.pChannel->setLoopCount(slot.bLoop ? -1 : 0));
        }
        break;
    case STATE_FADE_OUT:
        // elapsed counts down from duration with the formula of the fade-in, so the volume goes
        // back from target to start: start 0, target 0.8, duration 2 and elapsed 1.5 give 0.6. The
        // duration test keeps the division from zero.
        slot.elapsed = std::max(slot.elapsed - dt, 0.0f);
        if (slot.elapsed <= 0.0f || slot.duration <= 0.0f)
            slot.state = slot.stateAfterFadeOut;
        else
            SetSlotVolume(slot, slot.startVolume +
                                    (slot.elapsed / slot.duration) * (slot.targetVolume - slot.startVolume));
        break;
    case STATE_START:
        slot.state = STATE_PLAYING;
        SetSlotVolume(slot, slot.targetVolume);
        if (slot.pChannel)
            Check(slot.pChannel->setPaused(false));
        break;
    case STATE_WAIT_START:
        slot.elapsed = std::max(slot.elapsed - dt, 0.0f);
        if (slot.elapsed > 0.0f)
            break;
        // elapsed is 0 here, which is where the fade-in begins to count. The volume is set before
        // the channel is unpaused, or the first samples would sound at another level.
        slot.state = STATE_FADE_IN;
        SetSlotVolume(slot, slot.startVolume);
        if (slot.pChannel)
            Check(slot.pChannel->setPaused(false));
        break;
    case STATE_WAIT_FADE_OUT:
        slot.elapsed = std::max(slot.elapsed - dt, 0.0f);
        if (slot.elapsed > 0.0f)
            break;
        slot.state = STATE_FADE_OUT;
        // The fade-out counts down, so it starts from the full duration; until now elapsed held
        // the wait.
        slot.elapsed = slot.duration;
        break;
    case STATE_STOP:
    {
        if (slot.pChannel)
            Check(slot.pChannel->stop());
        slot.pChannel = nullptr;
        slot.soundId = kNoSound;
        slot.state = STATE_FREE;
        // The slot is freed and the listener taken out before the call, so whatever the listener
        // does in turn finds the slot free, and the stop is reported once.
        CSoundStopListener* listener = slot.pStopListener;
        slot.pStopListener = nullptr;
        if (listener)
            listener->OnSoundStopped();
        // A music slot forgets a channel that stopped, so a later sound on it is never taken for music.
        if (index == m_musicChannel)
            m_musicChannel = -1;
        // Event music that ends by itself brings the normal music back. One faded out by
        // FadeOutMusic is no longer in m_eventMusicChannel and does not come here; StopMusic
        // resumes the normal music for it.
        if (index == m_eventMusicChannel)
        {
            m_eventMusicChannel = -1;
            ResumeMusic(false);
        }
        break;
    }
    case STATE_PAUSE:
        if (slot.pChannel)
            Check(slot.pChannel->setPaused(true));
        slot.state = STATE_PAUSED;
        break;
    default:
        break;
    }
}

void CSoundManagerFMOD::SetMasterVolume(float volume)
{
    if (!m_pSystem)
        return;
    Audio::ChannelGroup* master = nullptr;
    Check(m_pSystem->getMasterChannelGroup(&master));
    if (master)
        Check(master->setVolume(volume));
    for (auto& group : m_channelGroups)
        Check(group.value->setVolume(volume));
    m_volumes[kMasterCategory] = volume;
}

float CSoundManagerFMOD::GetMasterVolume()
{
    return m_volumes[kMasterCategory];
}

void CSoundManagerFMOD::SetGroupVolume(int group, float volume)
{
    // Just 0 and 2 name a group; other numbers are ignored. Effects are halved as in Init: 0.8
    // sets 0.4.
    if (group == 0 && m_pMusicGroup)
        Check(m_pMusicGroup->setVolume(volume));
    else if (group == 2 && m_pEffectGroup)
        Check(m_pEffectGroup->setVolume(volume * 0.5f));
}

void CSoundManagerFMOD::SetCategoryVolume(int category, float volume)
{
    if (category < 0 || category >= kCategoryCount)
        return;
    if (category == kMasterCategory)
    {
        SetMasterVolume(volume);
        return;
    }
    for (CChannelSlot& slot : m_slots)
        if (slot.category == category)
        {
            // The target is changed with the channel, so a fade-in under way ends at the new
            // volume.
            slot.targetVolume = volume;
            SetSlotVolume(slot, volume);
        }
    m_volumes[category] = volume;
}

float CSoundManagerFMOD::GetCategoryVolume(int category)
{
    if (category < 0 || category >= kCategoryCount)
        return 0.0f;
    return m_volumes[category];
}

bool CSoundManagerFMOD::IsLive(int channel) const
{
    return channel >= 0 && channel < m_slots.Count() && m_slots[channel].pChannel &&
           m_slots[channel].state != STATE_FREE;
}

// The index names a slot, not a play: once the slot is reused, an old index speaks of the new
// sound. A caller that keeps an index can compare this id to notice the change.
uint32_t CSoundManagerFMOD::GetChannelSoundId(int channel)
{
    return IsLive(channel) ? m_slots[channel].soundId : 0;
}

void CSoundManagerFMOD::SetListener(const Common::Vector3& position, const Common::Vector3& direction,
                                    const Common::Vector3&, int listener)
{
    if (!m_pSystem)
        return;
    Common::Vector3 f = direction;
    f.Normalize();
    const Audio::VECTOR forward{f.x, f.y, f.z};
    // The caller's up vector is not used: this one is worked out at right angles to f. For f =
    // (0.6, 0, -0.8) it is (0.48, 0, 0.36), and 0.6 * 0.48 - 0.8 * 0.36 = 0.
    const Audio::VECTOR up{-f.x * f.z, -f.y * f.z, f.x * f.x + f.y * f.y};
    const Audio::VECTOR at{position.x, position.y, 0.0f};
    m_listener[0] = at.x;
    m_listener[1] = at.y;
    m_listener[2] = at.z;
    Check(m_pSystem->set3DListenerAttributes(listener, &at, nullptr, &forward, &up));
}

void CSoundManagerFMOD::LoadSound(uint32_t soundId, const char* fileName, int loadType, bool loop,
                                  uint32_t loopStartMs, uint32_t loopEndMs)
{
    if (!m_pSystem || !fileName || m_sounds.Find(soundId))
        return;
    CSoundEntry entry;
    entry.mode = ModeForLoadType(loadType, loop);
    entry.loopStart = loopStartMs;
    entry.loopEnd = loopEndMs;
    // The name alone is stored for these, so a file that cannot be found shows up when the voice
    // is played, not here.
    if (loadType == 3 || loadType == 4)
    {
        // Streams created on demand keep their name; a longer one would be cut to another file.
        if (std::strlen(fileName) >= size_t(kNameSize))
        {
            LogMessage(LOG_POS,
                       "LoadSound: the file name \"%s\" is longer than %d characters, sound not loaded",
                       fileName, kNameSize - 1);
            return;
        }
        std::strcpy(entry.szFileName, fileName);
        m_sounds.Set(soundId, entry);
        return;
    }
    char path[Common::kDataPathSize];
    if (Common::GetDataPath(path, fileName, Common::DATA_KIND_ANY) == 0)
        return;
    Check(m_pSystem->createSound(path, entry.mode, nullptr, &entry.pSound));
    // A sound that failed is not entered, so the same id can be loaded again later; until then the
    // play methods find no entry and do nothing.
    if (!entry.pSound)
    {
        LogMessage(LOG_POS, "LoadSound: cannot load \"%s\": %s", path, m_lastError.c_str());
        return;
    }
    if (loadType == 0 && m_pMusicGroup)
        Check(entry.pSound->setSoundGroup(m_pMusicGroup));
    else if (loadType == 2 && m_pEffectGroup)
        Check(entry.pSound->setSoundGroup(m_pEffectGroup));
    m_sounds.Set(soundId, entry);
}

// A hard stop: no fade, and the listener is dropped without a call. pFollowed goes too, so the
// caller's position is not read after this.
void CSoundManagerFMOD::ResetSlot(CChannelSlot& slot)
{
    if (slot.pChannel)
        Check(slot.pChannel->stop());
    slot.pChannel = nullptr;
    slot.category = -1;
    slot.state = STATE_FREE;
    slot.startVolume = 0.0f;
    slot.targetVolume = 0.0f;
    slot.duration = 2.0f;
    slot.pFollowed = nullptr;
    slot.pStopListener = nullptr;
    slot.soundId = 0;
}

void CSoundManagerFMOD::StopCategory(int category)
{
    // -1 stands for all categories. Both music channels belong to category 0, so their indices are
    // cleared with it; otherwise they would go on pointing at freed slots.
    for (CChannelSlot& slot : m_slots)
        if (category == -1 || slot.category == category)
            ResetSlot(slot);
    if (category == -1 || category == 0)
    {
        m_musicChannel = -1;
        m_eventMusicChannel = -1;
    }
}

void CSoundManagerFMOD::PauseVoices()
{
    for (CChannelSlot& slot : m_slots)
        if (slot.category == 4 || (slot.category == 3 && slot.state != STATE_FREE))
        {
            slot.state = STATE_WAIT_FADE_OUT;
            slot.stateAfterFadeOut = STATE_PAUSE;
            slot.elapsed = kWaitSeconds;
        }
}

void CSoundManagerFMOD::ResumeVoices()
{
    for (CChannelSlot& slot : m_slots)
        if ((slot.category == 3 || slot.category == 4) && slot.state == STATE_PAUSED)
        {
            slot.state = STATE_WAIT_START;
            slot.stateAfterFadeOut = STATE_PLAYING;
            slot.elapsed = kWaitSeconds;
        }
}

int CSoundManagerFMOD::StartPaused(Audio::Sound* sound)
{
    Audio::Channel* channel = nullptr;
    // Started paused, so the caller can set volume, position and reverb before the first sample.
    // The caller must also set a state that unpauses, or the sound stays silent.
    Check(m_pSystem->playSound(Audio::CHANNEL_FREE, sound, true, &channel));
    if (!channel)
        return -1;
    int index = -1;
    Check(channel->getIndex(&index));
    if (index < 0 || index >= m_slots.Count())
    {
        channel->stop();
        return -1;
    }
    CChannelSlot& slot = m_slots[index];
    // The channel may have served another sound: the whole slot is reset so that no old listener,
    // followed position or loop setting is taken over.
    slot = CChannelSlot();
    slot.pChannel = channel;
    return index;
}

void CSoundManagerFMOD::ApplyReverb(Audio::Channel* channel, int instance)
{
    // Reverb levels are in hundredths of a decibel: -10000 is silence, 0 is full. All instances
    // are closed first and then one is opened, because the second call touches its own instance
    // alone. Instance 1 is the INSTANCE0 flag shifted left by one.
    const Audio::REVERB_CHANNELPROPERTIES dry{0, -10000, Audio::REVERB_CHANNELFLAGS_ALL};
    Check(channel->setReverbProperties(&dry));
    if (instance < 0)
        return;
    const Audio::REVERB_CHANNELPROPERTIES wet{0, 0, Audio::REVERB_CHANNELFLAGS_INSTANCE0 << instance};
    Check(channel->setReverbProperties(&wet));
}

// There are two tracks, normal and event, each with its own channel index. Event music sends the
// normal music into a pause; normal music ends the event music. The old and new sounds of one
// track overlap: both wait kWaitSeconds, then one fades out while the other fades in on another
// channel.
void CSoundManagerFMOD::PlayMusic(uint32_t soundId, bool event, bool loop, float fadeSeconds)
{
    const CSoundEntry* entry = m_sounds.Find(soundId);
    if (!m_pSystem || !entry || !entry->pSound)
        return;
    if (event)
        PauseMusic(false);
    else
        StopMusic(true);
    const int current = event ? m_eventMusicChannel : m_musicChannel;
    // The same sound is left running when it is in STATE_PLAYING; while it still waits or fades it
    // is started anew.
    if (current >= 0 && m_slots[current].state == STATE_PLAYING && m_slots[current].pChannel)
    {
        Audio::Sound* playing = nullptr;
        Check(m_slots[current].pChannel->getCurrentSound(&playing));
        if (playing == entry->pSound)
            return;
    }
    // The slot's own music stops; a new event music leaves the normal music paused.
    FadeOutMusic(event);
    const int index = StartPaused(entry->pSound);
    if (index < 0)
        return;
    CChannelSlot& slot = m_slots[index];
    slot.category = 0;
    slot.state = STATE_WAIT_START;
    slot.elapsed = kWaitSeconds;
    slot.startVolume = 0.0f;
    slot.targetVolume = m_volumes[0];
    slot.duration = fadeSeconds;
    slot.loopStart = entry->loopStart;
    slot.loopEnd = entry->loopEnd;
    slot.bLoop = loop;
    slot.soundId = soundId;
    (event ? m_eventMusicChannel : m_musicChannel) = index;
    ApplyReverb(slot.pChannel, -1);
}

void CSoundManagerFMOD::StopMusic(bool event)
{
    FadeOutMusic(event);
    if (event)
        ResumeMusic(false);
}

void CSoundManagerFMOD::FadeOutMusic(bool event)
{
    int& current = event ? m_eventMusicChannel : m_musicChannel;
    if (current >= 0 && m_slots[current].state != STATE_FREE)
    {
        CChannelSlot& slot = m_slots[current];
        slot.state = STATE_WAIT_FADE_OUT;
        slot.stateAfterFadeOut = STATE_STOP;
        slot.elapsed = kWaitSeconds;
    }
    // The track forgets the slot at once, while the slot goes on fading by itself. New music can
    // take the track without waiting, and STATE_STOP no longer treats the old slot as music.
    current = -1;
}

void CSoundManagerFMOD::PauseMusic(bool event)
{
    const int current = event ? m_eventMusicChannel : m_musicChannel;
    if (current < 0 || m_slots[current].state == STATE_FREE)
        return;
    // Unlike FadeOutMusic, this keeps the index: ResumeMusic needs it to find the channel.
    CChannelSlot& slot = m_slots[current];
    slot.state = STATE_WAIT_FADE_OUT;
    slot.stateAfterFadeOut = STATE_PAUSE;
    slot.elapsed = kWaitSeconds;
}

void CSoundManagerFMOD::ResumeMusic(bool event)
{
    const int current = event ? m_eventMusicChannel : m_musicChannel;
    if (current < 0)
        return;
    CChannelSlot& slot = m_slots[current];
    // Covers a pause that is complete, one due in the next frame and one still waiting or fading.
    // The mark is set back to STATE_PLAYING below, so a second call does not restart music that
    // already plays.
    if (slot.state == STATE_PAUSED || slot.state == STATE_PAUSE || slot.stateAfterFadeOut == STATE_PAUSE)
    {
        slot.stateAfterFadeOut = STATE_PLAYING;
        slot.state = STATE_WAIT_START;
        slot.elapsed = kWaitSeconds;
    }
}

void CSoundManagerFMOD::Play2D(uint32_t soundId, int category)
{
    const CSoundEntry* entry = m_sounds.Find(soundId);
    if (!m_pSystem || !entry || !entry->pSound)
        return;
    Audio::MODE mode = 0;
    if (category == 2)
        Check(entry->pSound->getMode(&mode));
    const int index = StartPaused(entry->pSound);
    if (index < 0)
        return;
    CChannelSlot& slot = m_slots[index];
    if (category == 2)
    {
        // An effect loaded for 3D plays in 2D on this channel only.
        Check(slot.pChannel->setMode((mode & ~Audio::MODE_3D) | Audio::MODE_2D));
    }
    slot.category = category;
    slot.state = STATE_START;
    slot.startVolume = 0.0f;
    slot.targetVolume = m_volumes[category];
    slot.duration = 0.0f;
    slot.soundId = soundId;
    ApplyReverb(slot.pChannel, -1);
}

void CSoundManagerFMOD::PlayGuiSound(uint32_t soundId)
{
    Play2D(soundId, 5);
}

void CSoundManagerFMOD::Play2DSound(uint32_t soundId)
{
    Play2D(soundId, 2);
}

Audio::ChannelGroup* CSoundManagerFMOD::GetOrCreateChannelGroup(int octree)
{
    if (Audio::ChannelGroup* group = FindChannelGroup(octree))
        return group;
    char name[32];
    // Two digits: octree 7 gives "channelgroup_07", 12 gives "channelgroup_12".
    std::snprintf(name, sizeof(name), "channelgroup_%d%d", octree / 10, octree % 10);
    Audio::ChannelGroup* group = nullptr;
    Check(m_pSystem->createChannelGroup(name, &group));
    if (!group)
        return nullptr;
    Check(group->setVolume(m_volumes[kMasterCategory]));
    m_channelGroups.Set(octree, group);
    return group;
}

// Effects use instance 1, or none in the octree of dungeon 0 while the world asks for no central
// reverb. 3D voices use 0 during a cut scene and 1 otherwise. With no game world these exceptions
// fall away; -1 leaves a sound dry.
int CSoundManagerFMOD::ReverbInstanceFor(int category, int octree) const
{
    const bool world = m_pWorld && m_pWorld->HasGameWorld();
    if (category == 2)
    {
        if (world && m_pWorld->IsNoCentralReverb() && octree == m_pWorld->GetDungeonOctree(0))
            return -1;
        return 1;
    }
    if (category == 4)
        return world && m_pWorld->IsCutSceneActive() ? 0 : 1;
    return -1;
}

int CSoundManagerFMOD::Start3D(uint32_t soundId, Audio::Sound* sound, int octree,
                               const Common::FixedVector3& position, float volumeFactor, float fadeSeconds,
                               float minDistance, float maxDistance, int category)
{
    const int index = StartPaused(sound);
    if (index < 0)
        return -1;
    CChannelSlot& slot = m_slots[index];
    if (Audio::ChannelGroup* group = GetOrCreateChannelGroup(octree))
        Check(slot.pChannel->setChannelGroup(group));
    slot.category = category;
    slot.state = STATE_START;
    slot.startVolume = 0.0f;
    slot.targetVolume = GetCategoryVolume(category) * volumeFactor;
    // STATE_START goes to the target volume at once, so this time serves the fade-out that
    // StopChannel begins.
    slot.duration = fadeSeconds;
    slot.soundId = soundId;
    const Audio::VECTOR at = ToAudio(position);
    Check(slot.pChannel->set3DAttributes(&at, nullptr));
    Check(slot.pChannel->set3DMinMaxDistance(minDistance, maxDistance));
    ApplyReverb(slot.pChannel, ReverbInstanceFor(category, octree));
    return index;
}

int CSoundManagerFMOD::Play3DSound(uint32_t soundId, int octree, const Common::FixedVector3& position,
                                   bool loop, float volumeFactor, float fadeSeconds, float minDistance,
                                   float maxDistance, int category)
{
    if (category != 1 && category != 2)
        Common::ShowAssert("Play3DSound : Invalid sound type");
    const CSoundEntry* entry = m_sounds.Find(soundId);
    if (!m_pSystem || !entry || !entry->pSound)
        return -1;
    Audio::MODE mode = 0;
    Check(entry->pSound->getMode(&mode));
    // The loop mode is set on the sound before it is played, so the new channel takes it. The old
    // loop bits are cleared first, or the bits for looping and not looping could both be set.
    mode = (mode & ~Audio::MODE_LOOP_BITS) | (loop ? Audio::MODE_LOOP_NORMAL : Audio::MODE_LOOP_OFF);
    Check(entry->pSound->setMode(mode));
    return Start3D(soundId, entry->pSound, octree, position, volumeFactor, fadeSeconds, minDistance,
                   maxDistance, category);
}

int CSoundManagerFMOD::PlayAttached3DSound(uint32_t soundId, int octree, const Common::FixedVector3* position,
                                           bool loop, float volumeFactor, float fadeSeconds,
                                           float minDistance, float maxDistance, int category)
{
    if (!position)
        return -1;
    const int index = Play3DSound(soundId, octree, *position, loop, volumeFactor, fadeSeconds, minDistance,
                                  maxDistance, category);
    // The position was copied for the start; from now on Update reads it through the pointer,
    // which must stay valid while the sound plays.
    if (index >= 0)
        m_slots[index].pFollowed = position;
    return index;
}

bool CSoundManagerFMOD::CreateOnDemand(CSoundEntry& entry, Audio::MODE mode)
{
    if (!entry.szFileName[0])
        return entry.pSound != nullptr;
    // The stream is opened anew for each play, because 2D and 3D voices need different modes.
    // Releasing the old one ends a play of the same voice that is still under way.
    if (entry.pSound)
    {
        Check(entry.pSound->release());
        entry.pSound = nullptr;
    }
    char path[Common::kDataPathSize];
    if (Common::GetDataPath(path, entry.szFileName, Common::DATA_KIND_ANY) == 0)
        return false;
    Check(m_pSystem->createSound(path, mode, nullptr, &entry.pSound));
    if (!entry.pSound)
    {
        LogMessage(LOG_POS, "Cannot open the voice \"%s\": %s", path, m_lastError.c_str());
        return false;
    }
    unsigned int length = 0;
    Check(entry.pSound->getLength(&length, Audio::TIMEUNIT_MS));
    entry.loopEnd = length;
    return true;
}

int CSoundManagerFMOD::PlayVoice(uint32_t soundId, uint32_t* lengthMs, CSoundStopListener* listener)
{
    CSoundEntry* entry = m_sounds.Find(soundId);
    if (!m_pSystem || !entry ||
        !CreateOnDemand(*entry, Audio::MODE_LOOP_OFF | Audio::MODE_2D | Audio::MODE_HARDWARE |
                                    Audio::MODE_CREATESTREAM))
        return -1;
    const int index = StartPaused(entry->pSound);
    if (index < 0)
        return -1;
    if (lengthMs)
        *lengthMs = entry->loopEnd;
    CChannelSlot& slot = m_slots[index];
    slot.category = 3;
    slot.state = STATE_START;
    slot.startVolume = 0.0f;
    slot.targetVolume = m_volumes[3];
    slot.duration = 0.0f;
    // Called from RunSlot when the voice ends by itself; StopChannel and StopCategory drop it
    // without a call. It must outlive the play.
    slot.pStopListener = listener;
    slot.soundId = soundId;
    ApplyReverb(slot.pChannel, 0);
    return index;
}

int CSoundManagerFMOD::Play3DVoice(uint32_t soundId, uint32_t* lengthMs, int octree,
                                   const Common::FixedVector3* position, float volumeFactor,
                                   float minDistance, float maxDistance)
{
    CSoundEntry* entry = m_sounds.Find(soundId);
    if (!m_pSystem || !entry || !position ||
        !CreateOnDemand(*entry, Audio::MODE_LOOP_OFF | Audio::MODE_3D | Audio::MODE_HARDWARE |
                                    Audio::MODE_CREATESTREAM))
        return -1;
    if (lengthMs)
        *lengthMs = entry->loopEnd;
    const int index =
        Start3D(soundId, entry->pSound, octree, *position, volumeFactor, 0.0f, minDistance, maxDistance, 4);
    if (index >= 0)
        m_slots[index].pFollowed = position;
    return index;
}

void CSoundManagerFMOD::StopChannel(int channel)
{
    if (!IsLive(channel))
        return;
    CChannelSlot& slot = m_slots[channel];
    // With no fade time the sound stops in the next Update; otherwise it waits kWaitSeconds and
    // fades first. The listener is dropped below, so a stop asked for here is not reported.
    slot.state = slot.duration > 0.0f ? STATE_WAIT_FADE_OUT : STATE_STOP;
    slot.stateAfterFadeOut = STATE_STOP;
    slot.elapsed = kWaitSeconds;
    slot.pStopListener = nullptr;
}

void CSoundManagerFMOD::SetChannelPaused(int channel, bool paused)
{
    // Pauses the channel without telling the state machine: slot.state does not change, and a slot
    // still in STATE_START is unpaused again by the next Update.
    if (IsLive(channel))
        Check(m_slots[channel].pChannel->setPaused(paused));
}

void CSoundManagerFMOD::SetChannelPosition(int channel, const Common::FixedVector3& position)
{
    if (!IsLive(channel))
        return;
    // For an attached sound this lasts until the next Update in STATE_PLAYING, which sets the
    // followed position again.
    const Audio::VECTOR at = ToAudio(position);
    Check(m_slots[channel].pChannel->set3DAttributes(&at, nullptr));
}

int CSoundManagerFMOD::GetDriverCount()
{
    int count = 0;
    if (!m_pSystem || Check(m_pSystem->getNumDrivers(&count)) != Audio::OK)
        return -1;
    return count;
}

bool CSoundManagerFMOD::SetDriver(int driver)
{
    // Without a system the count is -1, so every driver number is refused and m_pSystem is not
    // used below.
    const int count = GetDriverCount();
    if (driver < 0 || driver >= count)
        return false;
    if (driver == GetDriver())
        return true;
    return Check(m_pSystem->setDriver(driver)) == Audio::OK;
}

int CSoundManagerFMOD::GetDriver()
{
    int driver = 0;
    if (!m_pSystem || Check(m_pSystem->getDriver(&driver)) != Audio::OK)
        return -1;
    return driver;
}

bool CSoundManagerFMOD::GetDriverName(int driver, char* name)
{
    if (!name || driver < 0 || driver >= GetDriverCount())
        return false;
    return Check(m_pSystem->getDriverInfo(driver, name, kDriverNameSize)) == Audio::OK;
}

void CSoundManagerFMOD::Shutdown()
{
    if (!m_pSystem)
        return;
    // Channels first, then sounds, then groups, and the system last, since the others belong to it
    // and their handles are invalid once it is released. Listeners are not told.
    for (CChannelSlot& slot : m_slots)
        if (slot.pChannel)
            Check(slot.pChannel->stop());
    m_slots.Clear();
    for (auto& sound : m_sounds)
        if (sound.value.pSound)
            Check(sound.value.pSound->release());
    m_sounds.Clear();
    for (auto& group : m_channelGroups)
        Check(group.value->release());
    m_channelGroups.Clear();
    m_pMusicGroup = nullptr;
    m_pEffectGroup = nullptr;
    Check(m_pSystem->release());
    // Update, the play methods and the driver calls test this for null, so after Shutdown they do
    // nothing until Init has run again.
    m_pSystem = nullptr;
    m_musicChannel = -1;
    m_eventMusicChannel = -1;
}
} // namespace Gnar

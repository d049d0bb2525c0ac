// The types of the audio stand-in: result codes and their texts, sound mode bits, output and
// speaker kinds, reverb properties and vectors. Values the game passes by number keep the
// numbers the game uses (mode bits, output kinds, the buffer-creation failure 56).
#pragma once

#include <cstdint>
#include <cstring>

namespace Audio
{
enum RESULT : int
{
    OK = 0,
    ERR_CHANNEL_ALLOC = 1,
    ERR_FILE_BAD = 2,
    ERR_FILE_NOTFOUND = 3,
    ERR_FORMAT = 4,
    ERR_INITIALIZED = 5,
    ERR_INVALID_HANDLE = 6,
    ERR_INVALID_PARAM = 7,
    ERR_MEMORY = 8,
    ERR_UNINITIALIZED = 9,
    ERR_FILE_EOF = 10,
    ERR_STREAM_BUSY = 11,
    ERR_OUTPUT_INIT = 12,
    ERR_OUTPUT_CREATEBUFFER = 56,
};

// A readable text for every result; "Unknown error." for a number that is none of them.
const char* ErrorString(RESULT result);

using MODE = uint32_t;
constexpr MODE MODE_DEFAULT = 0x0;
constexpr MODE MODE_LOOP_OFF = 0x1;
constexpr MODE MODE_LOOP_NORMAL = 0x2;
constexpr MODE MODE_LOOP_BIDI = 0x4;
constexpr MODE MODE_2D = 0x8;
constexpr MODE MODE_3D = 0x10;
constexpr MODE MODE_HARDWARE = 0x20;
constexpr MODE MODE_SOFTWARE = 0x40;
constexpr MODE MODE_CREATESTREAM = 0x80;
constexpr MODE MODE_CREATESAMPLE = 0x100;
constexpr MODE MODE_3D_LINEARROLLOFF = 0x200000;
constexpr MODE MODE_LOOP_BITS = MODE_LOOP_OFF | MODE_LOOP_NORMAL | MODE_LOOP_BIDI;

enum OUTPUTTYPE : int
{
    OUTPUTTYPE_AUTODETECT = 0,
    OUTPUTTYPE_NOSOUND = 2,
    // The plain system output, tried last when a device buffer cannot be made.
    OUTPUTTYPE_SYSTEM = 7,
};

enum SPEAKERMODE : int
{
    SPEAKERMODE_RAW = 0,
    SPEAKERMODE_MONO = 1,
    SPEAKERMODE_STEREO = 2,
};

enum SOUND_FORMAT : int
{
    SOUND_FORMAT_PCM16 = 2,
    SOUND_FORMAT_PCMFLOAT = 5,
};

enum DSP_RESAMPLER : int
{
    DSP_RESAMPLER_NOINTERP = 0,
    DSP_RESAMPLER_LINEAR = 1,
};

enum TIMEUNIT : int
{
    TIMEUNIT_MS = 1,
    TIMEUNIT_PCM = 2,
};

using CAPS = uint32_t;
constexpr CAPS CAPS_NONE = 0;
constexpr CAPS CAPS_HARDWARE = 1;
constexpr CAPS CAPS_HARDWARE_EMULATED = 2;

using INITFLAGS = uint32_t;
constexpr INITFLAGS INIT_NORMAL = 0;
constexpr INITFLAGS INIT_3D_RIGHTHANDED = 2;

// Channel index arguments of System::playSound.
constexpr int CHANNEL_FREE = -1;

constexpr int kReverbInstances = 4;
// The flag of reverb instance i in channel reverb properties: 16 << i.
constexpr uint32_t REVERB_CHANNELFLAGS_INSTANCE0 = 16;
constexpr uint32_t REVERB_CHANNELFLAGS_ALL = 240;

struct VECTOR
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// One reverb instance. Levels in millibels (0 is full, -10000 silent), times in seconds.
struct REVERB_PROPERTIES
{
    int Instance = 0;
    int Environment = -1;
    float EnvDiffusion = 1.0f;
    int Room = -10000;
    int RoomHF = 0;
    int RoomLF = 0;
    float DecayTime = 1.49f;
    float DecayHFRatio = 0.83f;
    float DecayLFRatio = 1.0f;
    int Reflections = -2602;
    float ReflectionsDelay = 0.007f;
    int Reverb = 200;
    float ReverbDelay = 0.011f;
    float ModulationTime = 0.25f;
    float ModulationDepth = 0.0f;
    float HFReference = 5000.0f;
    float LFReference = 250.0f;
    float Diffusion = 100.0f;
    float Density = 100.0f;
    uint32_t Flags = 0;
};

// A channel's send levels: Direct for the dry path, Room for every instance named in Flags.
struct REVERB_CHANNELPROPERTIES
{
    int Direct = 0;
    int Room = 0;
    uint32_t Flags = REVERB_CHANNELFLAGS_INSTANCE0;
};

// Copies a name into a caller's buffer of length characters, cut to fit and terminated.
RESULT CopyName(const char* text, char* name, int length);

// The linear gain of a level in millibels; -10000 and below are silence.
float MillibelsToGain(int millibels);
} // namespace Audio

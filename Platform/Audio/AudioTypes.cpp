// The texts of the audio stand-in's results and the level conversion.
#include "Platform/Audio/AudioTypes.h"

#include <cmath>

namespace Audio
{
// Turns result codes into fixed texts and millibel levels into linear gain, and copies names into
// a caller's buffer. The returned texts are literals, so the caller never frees them.
const char* ErrorString(RESULT result)
{
    switch (result)
    {
    case OK:
        return "No errors.";
    case ERR_CHANNEL_ALLOC:
        return "Every channel is in use.";
    case ERR_FILE_BAD:
        return "The sound file is damaged or cannot be read.";
    case ERR_FILE_NOTFOUND:
        return "The sound file was not found.";
    case ERR_FORMAT:
        return "The sound file's format is not supported.";
    case ERR_INITIALIZED:
        return "The call is only allowed before the system is initialised.";
    case ERR_INVALID_HANDLE:
        return "The channel, sound or group is no longer valid.";
    case ERR_INVALID_PARAM:
        return "An invalid parameter was passed.";
    case ERR_MEMORY:
        return "The sound does not fit the memory allowed for it.";
    case ERR_UNINITIALIZED:
        return "The system is not initialised.";
    case ERR_FILE_EOF:
        return "The end of the sound file was reached early.";
    case ERR_STREAM_BUSY:
        return "The stream is already playing on another channel.";
    case ERR_OUTPUT_INIT:
        return "The output could not be started.";
    case ERR_OUTPUT_CREATEBUFFER:
        return "The output device's buffer could not be created.";
    }
    // Reached only by a number that matches no case above, since the switch has no default.
    return "Unknown error.";
}

float MillibelsToGain(int millibels)
{
    // The formula would still give 0.00001 at -10000, so true silence needs its own case.
    if (millibels <= -10000)
        return 0.0f;
    // A factor of ten in amplitude is 2000 millibels: 0 gives 1, -2000 gives 0.1, and levels above
    // 0 amplify.
    return float(std::pow(10.0, double(millibels) / 2000.0));
}
} // namespace Audio

namespace Audio
{
RESULT CopyName(const char* text, char* name, int length)
{
    if (!name || length <= 0)
        return ERR_INVALID_PARAM;
    std::strncpy(name, text, size_t(length) - 1);
    // strncpy writes no terminator when the text fills the length - 1 characters, so it is set
    // here. A cut name still returns OK.
    name[length - 1] = '\0';
    return OK;
}
} // namespace Audio

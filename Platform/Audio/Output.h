// Output: where the mixer's sound goes. It lists its drivers (output devices) and, once
// started on one, pulls interleaved stereo floats from the mix callback on its own thread.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Platform/Audio/AudioTypes.h"

namespace Audio
{
class Output
{
public:
    using MixCallback = std::function<void(float* stereo, int frames)>;

    virtual ~Output() = default;
    // The number of drivers; 0 when there is no device.
    virtual int GetDriverCount() = 0;
    // The name of a driver; false for an index out of range.
    virtual bool GetDriverName(int driver, std::string& name) = 0;
    // Starts pulling the mix at rate on a driver; ERR_OUTPUT_CREATEBUFFER when the device refuses.
    virtual RESULT Start(int driver, int rate, int bufferFrames, MixCallback mix) = 0;
    // Stops pulling; the callback is never called after this returns.
    virtual void Stop() = 0;
};

using OutputFactory = std::function<std::unique_ptr<Output>()>;
// The outputs of the program: SDL's audio devices, or none (the caller reads the mix).
OutputFactory SdlOutputFactory();
OutputFactory NullOutputFactory();
} // namespace Audio

// CSoundStopListener: told once when the voice it was given with stops.
#pragma once

namespace Gnar
{
class CSoundStopListener
{
public:
    virtual ~CSoundStopListener() = default;
    virtual void OnSoundStopped() = 0;
};
} // namespace Gnar

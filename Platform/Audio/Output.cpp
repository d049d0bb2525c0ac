// The output factories.
#include "Platform/Audio/Output.h"

#include "Platform/Audio/NullOutput.h"
#include "Platform/Audio/SdlOutput.h"

namespace Audio
{
// Each factory returns a callable that makes a new output on every call and hands its ownership to
// the caller.
OutputFactory SdlOutputFactory()
{
    return [] { return std::unique_ptr<Output>(new SdlOutput()); };
}

OutputFactory NullOutputFactory()
{
    return [] { return std::unique_ptr<Output>(new NullOutput()); };
}
} // namespace Audio

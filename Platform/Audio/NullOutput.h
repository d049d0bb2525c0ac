// NullOutput: no driver and no device; the mix is only what the caller reads (System::Mix).
#pragma once

#include "Platform/Audio/Output.h"

namespace Audio
{
class NullOutput : public Output
{
public:
    int GetDriverCount() override { return 0; }
    bool GetDriverName(int, std::string&) override { return false; }
    RESULT Start(int, int, int, MixCallback) override { return OK; }
    void Stop() override {}
};
} // namespace Audio

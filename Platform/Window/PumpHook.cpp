// The window pump hook.
#include "Platform/Window/PumpHook.h"

#include <atomic>

namespace Platform
{
namespace
{
// Keeps one pump callback in an atomic; each call loads it once, so the pointer tested is the one
// called.
std::atomic<PumpHookFunction> s_pump{nullptr};
}

void SetWindowPumpHook(PumpHookFunction pump)
{
    s_pump.store(pump);
}

void PumpOneWindowMessage()
{
    if (PumpHookFunction pump = s_pump.load())
        pump();
}
} // namespace Platform

// The hook through which a renderer thread pumps one message of its window: the render loop
// once per pass, a producer while it waits for the render thread. Empty until a window
// installs its pump.
#pragma once

namespace Platform
{
using PumpHookFunction = void (*)();

// Installs the pump (null removes it).
void SetWindowPumpHook(PumpHookFunction pump);
// Answers a message the calling thread is inside of, then pumps one message; does nothing
// without a pump.
void PumpOneWindowMessage();
} // namespace Platform

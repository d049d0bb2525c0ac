// IMessageQueue: the receiver of the render window's messages, called on the thread that owns
// the window for every message it gets.
#pragma once

#include <cstdint>

namespace Common
{
class IMessageQueue
{
public:
    virtual ~IMessageQueue() = default;
    // Handles one message of the window; returns the window procedure's result.
    virtual intptr_t HandleMessage(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;
};
} // namespace Common

// CController: a device or a group of devices of the input library.
#pragma once

#include <cstdint>

#include "Platform/Window/WindowMessage.h"

namespace ZorInput
{
class CController
{
public:
    virtual ~CController() = default;
    virtual void Reset() = 0;
    // Stores the flag; nothing in the library reads it.
    virtual void SetState(int32_t state) { m_iState = state; }
    // Delivers the queued events to the listener.
    virtual void Update() = 0;
    // 0 when the message is consumed.
    virtual int HandleMessage(const Platform::WindowMessage& message) = 0;

protected:
    int32_t m_iState = 1;
};
} // namespace ZorInput

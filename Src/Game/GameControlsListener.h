// CGameControlsListener: the input interface of the actors that take keys and mouse events.
// Each listener names its layer: layer 0 sees an event first and may take it from 1 and 2.
#pragma once

#include <cstdint>

namespace ZorInput
{
class CKeyEvent;
class CMouseEvent;
} // namespace ZorInput

namespace Gnar
{
class CGameControlsListener
{
public:
    static constexpr int32_t kLayerCount = 3;

    virtual ~CGameControlsListener() = default;

    // Each returns true when the listener takes the event.
    virtual bool KeyDown(const ZorInput::CKeyEvent& event) = 0;
    virtual bool KeyUp(const ZorInput::CKeyEvent& event) = 0;
    virtual bool MouseMove(const ZorInput::CMouseEvent& event) = 0;
    virtual bool MouseDown(const ZorInput::CMouseEvent& event, int32_t button) = 0;
    virtual bool MouseUp(const ZorInput::CMouseEvent& event, int32_t button) = 0;

    // 0..2, chosen by the listener.
    int32_t m_iLayer = 0;
};
} // namespace Gnar

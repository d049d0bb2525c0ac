// The events the devices queue and deliver: the base record, a key event and a mouse event with
// the mouse state they carry.
#pragma once

#include <cstdint>

namespace ZorInput
{
class CController;

class CControllerEventArg
{
public:
    virtual ~CControllerEventArg() = default;
};

class CKeyEvent : public CControllerEventArg
{
public:
    CController* m_pDevice = nullptr;
    // The key code; -1 for a character event.
    int32_t m_iKeyCode = 0;
    // The character (one UTF-16 unit); 0 for a key event.
    uint16_t m_uCharacter = 0;
    // The keyboard's byte, copied into every event.
    uint8_t m_uFlag = 0;
};

// One axis of the mouse: mode, absolute value, last relative change, spare.
struct MouseAxis
{
    int32_t m_iMode = 2;
    int32_t m_iAbsolute = 0;
    int32_t m_iRelative = 0;
    int32_t m_iSpare = 0;
};

struct MouseState
{
    static constexpr int kAxisX = 0;
    static constexpr int kAxisY = 1;
    static constexpr int kAxisWheel = 2;

    int32_t m_iFirst = 50;
    int32_t m_iSecond = 50;
    MouseAxis m_aAxes[3];
    // Bit n set while button n is down.
    int32_t m_iButtons = 0;
};

class CMouseEvent : public CControllerEventArg
{
public:
    CController* m_pDevice = nullptr;
    MouseState m_kState;
    int32_t m_iButton = 0;
};
} // namespace ZorInput

// CKeyboardWin32: the keyboard fed by the input window's raw keyboard reports and characters.
#pragma once

#include <cstdint>

#include "ZorInput/Controller.h"
#include "ZorInput/ControllerEventArg.h"
#include "ZorInput/EventQueue.h"
#include "ZorInput/Keyboard.h"

namespace Platform
{
class CMessageWindow;
}

namespace ZorInput
{
class CKeyListener;

class CKeyboardWin32 : public CKeyboard, public CController
{
public:
    // Registers the input window as the target of keyboard reports.
    explicit CKeyboardWin32(Platform::CMessageWindow* target);

    // Clears the key-state table.
    void Reset() override;
    void Update() override;
    // Characters (WM_CHAR and the text of a press) are taken; everything else is not (1).
    int HandleMessage(const Platform::WindowMessage& message) override;
    virtual bool IsKeyDown(int32_t keyCode) const;
    virtual void SetSecondFlag(int32_t flag) { m_iSecondFlag = flag; }

    // A raw keyboard report from the input window.
    void HandleRawReport(const Platform::RawKeyboard& report);

    void SetListener(CKeyListener* listener) { m_pListener = listener; }
    int QueuedEvents() const { return m_kQueue.Count(); }

private:
    void QueueEvent(int32_t code, uint16_t character, EEventKind kind);

    uint8_t m_uFlag = 0;
    CKeyListener* m_pListener = nullptr;
    int32_t m_iSecondFlag = 1;
    TEventQueue<CKeyEvent> m_kQueue;
    uint8_t m_aKeyDown[256] = {};
    // Set by a new press: the text the window sends for it is that press's character.
    bool m_bAwaitingText = false;
};
} // namespace ZorInput

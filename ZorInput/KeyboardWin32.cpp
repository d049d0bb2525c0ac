// The keyboard: key states, press and release events, the character of each press.
#include "ZorInput/KeyboardWin32.h"

#include "Common/Assert.h"
#include "Common/Logger.h"
#include "Platform/Window/MessageWindow.h"
#include "ZorInput/KeyCodes.h"
#include "ZorInput/KeyListener.h"

namespace ZorInput
{
// Turns raw keyboard reports and text messages into queued events, which Update later hands to the
// listener. Reports change the key states at once, so IsKeyDown can be ahead of what the listener
// has heard. A character travels as a press event with kCharacterCode, so OnKeyDown receives both
// kinds and must tell them apart by the code. A failed registration is logged and asserted, but
// construction still completes.
CKeyboardWin32::CKeyboardWin32(Platform::CMessageWindow* target)
{
    if (!Platform::CMessageWindow::RegisterRawInput(1, 6, target))
    {
        LogFormat("error %d = %s", 87, "The parameter is incorrect.");
        Common::ShowAssert("Unable to Register Keyboard... why?");
    }
}

// Queued events stay. A key still held afterwards counts as a new press at its next report,
// because its old state is gone.
void CKeyboardWin32::Reset()
{
    for (uint8_t& down : m_aKeyDown)
        down = 0;
}

bool CKeyboardWin32::IsKeyDown(int32_t keyCode) const
{
    // The range check also covers kCharacterCode, which is -1 and reads as not down.
    return keyCode >= 0 && keyCode < 256 && m_aKeyDown[keyCode] != 0;
}

void CKeyboardWin32::QueueEvent(int32_t code, uint16_t character, EEventKind kind)
{
    // With no place to be had, the event is dropped.
    CKeyEvent* event = m_kQueue.Acquire();
    if (!event)
        return;
    event->m_pDevice = this;
    event->m_iKeyCode = code;
    event->m_uCharacter = character;
    event->m_uFlag = m_uFlag;
    m_kQueue.Push(event, kind);
}

void CKeyboardWin32::HandleRawReport(const Platform::RawKeyboard& report)
{
    const int32_t code = KeyCodeFromVirtualKey(report.virtualKey);
    const bool wasDown = m_aKeyDown[code] != 0;
    const bool down = (report.flags & Platform::kRawKeyBreak) == 0;
    // The state follows the report even without a listener; the old value was read above to
    // recognise repeats.
    m_aKeyDown[code] = down ? 1 : 0;
    // Any new report ends the wait for text, so text that arrives after a release is dropped.
    m_bAwaitingText = false;
    if (!m_pListener)
        return;
    if (!down)
    {
        QueueEvent(code, 0, EVENT_RELEASE);
        return;
    }
    // A key held down repeats its reports: only the first press counts. The press and its
    // character need two places.
    if (wasDown || m_kQueue.Free() < 2)
        return;
    QueueEvent(code, 0, EVENT_PRESS);
    m_bAwaitingText = true;
}

int CKeyboardWin32::HandleMessage(const Platform::WindowMessage& message)
{
    if (message.message == Platform::kWmChar)
    {
        if (m_pListener)
            QueueEvent(kCharacterCode, static_cast<uint16_t>(message.wParam), EVENT_PRESS);
        return 0;
    }
    if (message.message == Platform::kWmTextInput)
    {
        // Text of a repeated key, or text without a press, is dropped.
        if (m_pListener && m_bAwaitingText)
            QueueEvent(kCharacterCode, static_cast<uint16_t>(message.wParam), EVENT_PRESS);
        // One press accepts one text message; a second one finds the flag cleared.
        m_bAwaitingText = false;
        return 0;
    }
    return 1;
}

void CKeyboardWin32::Update()
{
    m_kQueue.Drain(
        [this](const CKeyEvent& event, EEventKind kind)
        {
            // The listener may have been removed since the event was queued, so it is checked for
            // each event.
            if (!m_pListener)
                return;
            if (kind == EVENT_PRESS)
                m_pListener->OnKeyDown(event);
            else if (kind == EVENT_RELEASE)
                m_pListener->OnKeyUp(event);
        });
}
} // namespace ZorInput

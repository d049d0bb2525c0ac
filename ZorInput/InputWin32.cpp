// The input window's controller: routing of its messages to the keyboard and the mouse.
#include "ZorInput/InputWin32.h"

#include "Platform/Window/MessageWindow.h"
#include "Platform/Window/RenderWindow.h"

namespace ZorInput
{
// Joins one keyboard and one mouse, both created and owned here, into a single controller.
// Construction posts a first pointer position to the mouse's target, which is 0, 0 when there is
// no render window. Raw input reports go straight to the matching device, while other messages are
// shown to both.
CInputWin32::CInputWin32(Platform::CRenderWindow* renderWindow, Platform::CMessageWindow* inputWindow)
    : m_pKeyboard(std::make_unique<CKeyboardWin32>(inputWindow)),
      m_pMouse(std::make_unique<CMouseWin32>(inputWindow)), m_pInputWindow(inputWindow),
      m_pRenderWindow(renderWindow)
{
    int x = 0;
    int y = 0;
    if (m_pRenderWindow)
        m_pRenderWindow->GetCursorPosition(x, y);
    Platform::CMessageWindow::PostPointerMove(m_pMouse->GetTarget(), x, y);
}

void CInputWin32::Reset()
{
    m_pKeyboard->Reset();
    m_pMouse->Reset();
}

void CInputWin32::Update()
{
    m_pKeyboard->Update();
    m_pMouse->Update();
}

int CInputWin32::HandleMessage(const Platform::WindowMessage& message)
{
    // No return follows, so both devices still see the activation message after being reset.
    if (message.message == Platform::kWmActivate)
        Reset();
    if (message.message == Platform::kWmInput)
    {
        if (message.raw.type == Platform::RawInput::kMouse)
            m_pMouse->HandleRawReport(message.raw.mouse);
        else if (message.raw.type == Platform::RawInput::kKeyboard)
            m_pKeyboard->HandleRawReport(message.raw.keyboard);
        // The message counts as taken even when the report's type is neither mouse nor keyboard.
        return 0;
    }
    // Both answers are stored first because joining the calls with && would keep the keyboard from
    // seeing a message the mouse took.
    const int mouse = m_pMouse->HandleMessage(message);
    const int keyboard = m_pKeyboard->HandleMessage(message);
    return mouse == 1 && keyboard == 1 ? 1 : 0;
}
} // namespace ZorInput

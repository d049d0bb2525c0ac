// The render window's procedure.
#include "Src/Game/GameMessageQueue.h"

#include "Platform/Window/MessageWindow.h"
#include "Platform/Window/RenderWindow.h"
#include "Src/Game/Game.h"

namespace Gnar
{
// Turns the render window's close, activation and pointer messages into a quit flag or posts to
// the input window, which is looked up by title on each call. Every message returns 0.
intptr_t CGameMessageQueue::HandleMessage(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    if (message == Platform::kWmDestroy || message == Platform::kWmQuit)
        CGame::QuitFlag() = true;
    Platform::CMessageWindow* input = Platform::CMessageWindow::Find(CGame::kInputWindowTitle);
    if (message == Platform::kWmActivate)
    {
        // The state is only the low word: a wParam of 0x00200000 is nonzero, yet means inactive.
        // The pointer position is posted ahead of the notice, which goes out for deactivation too.
        if (Platform::LowWord(static_cast<intptr_t>(wParam)) != Platform::kWaInactive)
        {
            int x = 0;
            int y = 0;
            if (m_pWindow)
                m_pWindow->GetCursorPosition(x, y);
            Platform::CMessageWindow::PostPointerMove(input, x, y);
        }
        Platform::WindowMessage activation;
        activation.message = CGame::kWmActivationNotice;
        activation.wParam = wParam;
        activation.lParam = reinterpret_cast<intptr_t>(window);
        Platform::CMessageWindow::Post(input, activation);
    }
    // Moves are forwarded only while the render window lacks focus; no window set counts as no
    // focus.
    if (message == Platform::kWmMouseMove && !(m_pWindow && m_pWindow->HasFocus()))
    {
        Platform::WindowMessage move;
        move.message = message;
        move.wParam = wParam;
        move.lParam = lParam;
        Platform::CMessageWindow::Post(input, move);
    }
    return 0;
}
} // namespace Gnar

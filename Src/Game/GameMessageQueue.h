// CGameMessageQueue: the render window's messages, on the window's thread: closing the window
// quits, activation and pointer moves are posted to the input window.
#pragma once

#include "Common/MessageQueue.h"

namespace Platform
{
class CRenderWindow;
}

namespace Gnar
{
class CGameMessageQueue : public Common::IMessageQueue
{
public:
    // The window whose focus and pointer the queue reads; may be set after construction.
    void SetRenderWindow(Platform::CRenderWindow* window) { m_pWindow = window; }
    intptr_t HandleMessage(void* window, uint32_t message, uintptr_t wParam, intptr_t lParam) override;

private:
    Platform::CRenderWindow* m_pWindow = nullptr;
};
} // namespace Gnar

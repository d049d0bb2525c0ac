// CInputWin32: the keyboard and the mouse of the input window, as one controller.
#pragma once

#include <memory>

#include "Common/Mutex.h"
#include "ZorInput/Controller.h"
#include "ZorInput/KeyboardWin32.h"
#include "ZorInput/MouseWin32.h"

namespace Platform
{
class CMessageWindow;
class CRenderWindow;
} // namespace Platform

namespace ZorInput
{
class CInputWin32 : public CController
{
public:
    // The devices report to the input window; the render window (may be null) gives the
    // pointer position. Posts the pointer position to the input window, so the first frame
    // knows where it is.
    CInputWin32(Platform::CRenderWindow* renderWindow, Platform::CMessageWindow* inputWindow);

    void Reset() override;
    void Update() override;
    // Activation resets both devices and goes on; an input report goes to its device and is
    // taken; anything else is offered to the mouse, then to the keyboard.
    int HandleMessage(const Platform::WindowMessage& message) override;

    CKeyboardWin32* GetKeyboard() const { return m_pKeyboard.get(); }
    CMouseWin32* GetMouse() const { return m_pMouse.get(); }

private:
    int32_t m_iFirst = 5;
    std::unique_ptr<CKeyboardWin32> m_pKeyboard;
    std::unique_ptr<CMouseWin32> m_pMouse;
    Common::CMutex m_lock;
    Platform::CMessageWindow* m_pInputWindow = nullptr;
    Platform::CRenderWindow* m_pRenderWindow = nullptr;
};
} // namespace ZorInput

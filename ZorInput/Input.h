// CInput: the input library's singleton, holding its controllers.
#pragma once

#include "Common/Utils/SlotList.h"
#include "Platform/Window/WindowMessage.h"

namespace Platform
{
class CMessageWindow;
class CRenderWindow;
} // namespace Platform

namespace ZorInput
{
class CController;
class CInputWin32;

class CInput
{
public:
    static constexpr int kMaxControllers = 5;

    // Registers the singleton; a second instance asserts and replaces the first.
    CInput();
    // Deletes the controllers, first to last, and clears the singleton.
    ~CInput();
    CInput(const CInput&) = delete;
    CInput& operator=(const CInput&) = delete;

    static CInput* GetInstance() { return s_pInstance; }

    // A new keyboard-and-mouse controller on the input window, appended to the list; null
    // (after the assertion "CInput: Controller creation failed.") when the list is full.
    CInputWin32* CreateController(Platform::CRenderWindow* renderWindow,
                                  Platform::CMessageWindow* inputWindow);
    void Update();
    // 0 when a controller took the message, else 1.
    int HandleMessage(const Platform::WindowMessage& message);
    void Reset();

    bool IsDispatching() const { return m_bDispatching; }
    int GetControllerCount() const { return m_kControllers.Count(); }

private:
    static CInput* s_pInstance;
    bool m_bDispatching = false;
    Common::TSlotList<CController*> m_kControllers{kMaxControllers};
};
} // namespace ZorInput

// CMouseWin32: the mouse fed by the input window's raw mouse reports and pointer moves.
#pragma once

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
class CMouseListener;

class CMouseWin32 : public CMouse, public CController
{
public:
    static constexpr int kButtonCount = 5;

    // Registers the input window as the target of mouse reports.
    explicit CMouseWin32(Platform::CMessageWindow* target);

    void Reset() override {}
    void Update() override;
    // Pointer moves are taken; everything else is not (1).
    int HandleMessage(const Platform::WindowMessage& message) override;

    void HandleRawReport(const Platform::RawMouse& report);

    void SetListener(CMouseListener* listener) { m_pListener = listener; }
    Platform::CMessageWindow* GetTarget() const { return m_pTarget; }
    const MouseState& GetState() const { return m_kState; }
    int QueuedEvents() const { return m_kQueue.Count(); }

private:
    void QueueEvent(EEventKind kind, int32_t button);

    MouseState m_kState;
    CMouseListener* m_pListener = nullptr;
    Platform::CMessageWindow* m_pTarget = nullptr;
    TEventQueue<CMouseEvent> m_kQueue;
};
} // namespace ZorInput

// The mouse: pointer, buttons and wheel, and their events.
#include "ZorInput/MouseWin32.h"

#include "Common/Assert.h"
#include "Common/Logger.h"
#include "Platform/Window/MessageWindow.h"
#include "ZorInput/MouseListener.h"

namespace ZorInput
{
namespace
{
// Keeps the current pointer, button and wheel state and queues an event for each change, which
// Update later passes to the listener. Raw reports supply relative motion, buttons and wheel,
// while both raw reports and pointer messages set the absolute position. The state is always
// changed before an event is queued, because the event takes the state as it stands at that
// moment. Each table entry ties a button's two report flags to the bit index used in that state.
struct ButtonFlags
{
    uint16_t down;
    uint16_t up;
    int32_t index;
};

// Left, right, middle, fourth and fifth buttons; index 3 is never produced.
constexpr ButtonFlags kButtons[CMouseWin32::kButtonCount] = {
    {Platform::kRawMouseLeftDown, Platform::kRawMouseLeftUp, 0},
    {Platform::kRawMouseRightDown, Platform::kRawMouseRightUp, 1},
    {Platform::kRawMouseMiddleDown, Platform::kRawMouseMiddleUp, 2},
    {Platform::kRawMouseButton4Down, Platform::kRawMouseButton4Up, 4},
    {Platform::kRawMouseButton5Down, Platform::kRawMouseButton5Up, 5},
};
} // namespace

CMouseWin32::CMouseWin32(Platform::CMessageWindow* target) : m_pTarget(target)
{
    if (!Platform::CMessageWindow::RegisterRawInput(1, 2, target))
    {
        LogFormat("error %d = %s", 87, "The parameter is incorrect.");
        Common::ShowAssert("Unable to Register Mouse... why?");
    }
}

// A move carries button 0, the same number as the left button, so the event kind has to be looked
// at before the button.
void CMouseWin32::QueueEvent(EEventKind kind, int32_t button)
{
    CMouseEvent* event = m_kQueue.Acquire();
    if (!event)
        return;
    event->m_pDevice = this;
    event->m_kState = m_kState;
    event->m_iButton = button;
    m_kQueue.Push(event, kind);
}

void CMouseWin32::HandleRawReport(const Platform::RawMouse& report)
{
    MouseAxis& x = m_kState.m_aAxes[MouseState::kAxisX];
    MouseAxis& y = m_kState.m_aAxes[MouseState::kAxisY];
    MouseAxis& wheel = m_kState.m_aAxes[MouseState::kAxisWheel];
    // Relative values belong to one report and are cleared first, so that earlier motion is not
    // counted again.
    x.m_iRelative = 0;
    y.m_iRelative = 0;
    wheel.m_iRelative = 0;
    // Zero flags mark relative motion. With other flags the relative values stay 0, and the
    // position still comes from the cursor fields.
    if (report.flags == 0)
    {
        x.m_iRelative = report.lastX;
        y.m_iRelative = report.lastY;
    }
    x.m_iAbsolute = report.cursorX;
    y.m_iAbsolute = report.cursorY;
    if (x.m_iRelative != 0 || y.m_iRelative != 0)
        QueueEvent(EVENT_MOVE, 0);
    // One report can carry several buttons, each with its own event. If left and right go down
    // together from a state of 0, the first event shows 1 and the second 3. Should both flags of
    // one button be set, the press wins.
    for (const ButtonFlags& button : kButtons)
    {
        if (report.buttonFlags & button.down)
        {
            m_kState.m_iButtons |= 1 << button.index;
            QueueEvent(EVENT_PRESS, button.index);
        }
        else if (report.buttonFlags & button.up)
        {
            m_kState.m_iButtons &= ~(1 << button.index);
            QueueEvent(EVENT_RELEASE, button.index);
        }
    }
    if (report.buttonFlags & Platform::kRawMouseWheel)
    {
        // The absolute wheel value is a running sum: two deltas of 120 leave it at 240 with a
        // relative value of 120.
        wheel.m_iAbsolute += report.wheelDelta;
        wheel.m_iRelative = report.wheelDelta;
        QueueEvent(EVENT_MOVE, 0);
    }
}

int CMouseWin32::HandleMessage(const Platform::WindowMessage& message)
{
    if (message.message != Platform::kWmMouseMove)
        return 1;
    m_kState.m_aAxes[MouseState::kAxisX].m_iAbsolute = Platform::LowWord(message.lParam);
    m_kState.m_aAxes[MouseState::kAxisY].m_iAbsolute = Platform::HighWord(message.lParam);
    // Without this, the move event would repeat the last scroll.
    m_kState.m_aAxes[MouseState::kAxisWheel].m_iRelative = 0;
    if (m_pListener)
        QueueEvent(EVENT_MOVE, 0);
    return 0;
}

void CMouseWin32::Update()
{
    m_kQueue.Drain(
        [this](const CMouseEvent& event, EEventKind kind)
        {
            if (!m_pListener)
                return;
            // Wheel turns are queued as moves and so reach OnMouseMove, where a nonzero relative
            // wheel value identifies them.
            if (kind == EVENT_PRESS)
                m_pListener->OnMouseDown(event);
            else if (kind == EVENT_RELEASE)
                m_pListener->OnMouseUp(event);
            else
                m_pListener->OnMouseMove(event);
        });
}
} // namespace ZorInput

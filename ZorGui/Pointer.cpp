// Pointer: hover, focus, presses, releases, scrolls and moves delivered to the objects.
#include "ZorGui/Pointer.h"

#include "ZorGui/Obj/BaseObj.h"
#include "ZorGui/Obj/EventArgs.h"
#include "ZorGui/PointerManager.h"
#include "ZorGui/System.h"

namespace ZorGui
{
namespace
{
using Handler = bool (BaseObj::*)(PointerEventArgs* args);

// To the target when it takes pointer events, then, when it did not handle it and is not
// focusable, to its focus owner when that one is enabled and takes pointer events.
bool Deliver(BaseObj* target, Handler handler, PointerEventArgs& args)
{
    if (!target)
        return false;
    // A target with interaction off counts as not having handled the event, so its focus owner may
    // still get it.
    bool handled = target->IsInteractEnabled() && (target->*handler)(&args);
    if (handled || target->IsFocusable())
        return handled;
    BaseObj* owner = target->GetFocusOwner();
    // An object can be its own focus owner; the comparison keeps it from receiving the event
    // twice.
    if (owner && owner != target && owner->IsAbsEnabled() && owner->IsInteractEnabled())
        handled = (owner->*handler)(&args);
    return handled;
}

bool InUpdate()
{
    const System* system = System::GetInstance();
    return system && system->IsInUpdate();
}
} // namespace

Pointer::Pointer(PointerManager* manager, const char* name) : m_pManager(manager), m_name(name ? name : "") {}

PointerEventArgs Pointer::Event(BaseObj* target) const
{
    PointerEventArgs args(const_cast<Pointer*>(this), target);
    args.m_iButtonId = m_iPressedId;
    args.m_iCharacter = m_iPressedCharacter;
    return args;
}

void Pointer::GetPosition(int32_t& x, int32_t& y) const
{
    x = int32_t(m_afPosition[0]);
    y = int32_t(m_afPosition[1]);
}

bool Pointer::Move(uint32_t x, uint32_t y)
{
    const float newX = float(x), newY = float(y);
    if (newX == m_afPosition[0] && newY == m_afPosition[1])
        return false;
    // Marked even when no object is there to be told, so the move is recorded either way.
    m_pManager->AddMoved(this);
    // The pressed object keeps receiving moves after the pointer has left it, as a drag needs.
    BaseObj* target = m_pPressed ? m_pPressed : m_pHovered;
    PointerEventArgs args = Event(target);
    // Taken before the position is overwritten: from 10 to 14 gives 4. The handler then already
    // reads the new position.
    args.m_afMovement[0] = newX - m_afPosition[0];
    args.m_afMovement[1] = newY - m_afPosition[1];
    m_afPosition[0] = newX;
    m_afPosition[1] = newY;
    Deliver(target, &BaseObj::OnPointerMoved, args);
    return false;
}

bool Pointer::Press(int32_t id, int32_t character, int32_t modifiers)
{
    if (m_pPressed && id == m_iPressedId && character == m_iPressedCharacter)
        return true;
    // Focus moves before the target is chosen, so a click reaches what lies under the pointer.
    // Over nothing, the focus is dropped and the press ends below with false.
    if (m_bFocusOnPress && (id == 0 || id == 12))
        SetFocus(m_pHovered);
    if (!m_pFocused)
    {
        m_iPressedId = id;
        m_iPressedCharacter = character;
        return false;
    }
    // A hovered part whose focus owner has the focus gets the press itself; otherwise the focused
    // object does.
    BaseObj* target = m_pHovered && m_pHovered->GetFocusOwner() == m_pFocused ? m_pHovered : m_pFocused;
    // Event would fill in the previous press, so the new id and character are set by hand.
    PointerEventArgs args(this, target);
    args.m_iButtonId = id;
    args.m_iCharacter = character;
    args.m_iModifiers = modifiers;
    m_pPressed = target;
    m_iPressedId = id;
    m_iPressedCharacter = character;
    return Deliver(target, &BaseObj::OnButtonPressed, args);
}

bool Pointer::Release(int32_t id)
{
    if (id != 1 && id != 13)
    {
        // A key's release ends that key's press, so the same character typed again is a new one.
        if (id == m_iPressedId)
        {
            m_iPressedId = -1;
            m_iPressedCharacter = 0;
        }
        return false;
    }
    m_iPressedId = -1;
    m_iPressedCharacter = 0;
    // A release over nothing ends the press without telling the pressed object.
    if (!m_pHovered)
    {
        m_pPressed = nullptr;
        return false;
    }
    PointerEventArgs args(this, m_pHovered);
    args.m_iButtonId = id;
    // Such an object gets the release even when no press came before it.
    if (m_pHovered->IsReleaseOnHover())
    {
        Deliver(m_pHovered, &BaseObj::OnButtonReleased, args);
        m_pPressed = nullptr;
        return true;
    }
    if (!m_pPressed)
        return false;
    if (m_bFocusOnPress && m_pFocused && !m_pFocused->IsFocusKept())
        SetFocus(nullptr);
    BaseObj* pressed = m_pPressed;
    // Cleared before delivery, so the release handler sees no press in progress.
    m_pPressed = nullptr;
    // Pressed on A and released over B: A is told only if it accepts releases outside, yet the
    // result is true either way.
    if (pressed != m_pHovered && !pressed->IsReleaseOutside())
        return true;
    Deliver(pressed, &BaseObj::OnButtonReleased, args);
    return true;
}

bool Pointer::Scroll(float amount)
{
    if (!m_pFocused || amount == 0.0f)
        return false;
    PointerEventArgs args(this, m_pFocused);
    args.m_fScroll = amount;
    Deliver(m_pFocused, &BaseObj::OnPointerScrolled, args);
    return true;
}

void Pointer::SetHover(BaseObj* object)
{
    if (object != m_pHovered)
    {
        if (!m_pFocused || !m_pFocused->IsFocusKept())
            SetFocus(object);
        BaseObj* left = m_pHovered;
        // Replaced before either handler runs, so both see the new hovered object.
        m_pHovered = object;
        PointerEventArgs leaving = Event(left);
        Deliver(left, &BaseObj::OnPointerLeft, leaving);
        PointerEventArgs entering = Event(object);
        Deliver(object, &BaseObj::OnPointerEntered, entering);
    }
    // Done even when the hover is unchanged, since the pointer's move has now been resolved.
    m_pManager->RemoveMoved(this);
}

void Pointer::SetFocus(BaseObj* object)
{
    BaseObj* focus = object ? object->GetFocusOwner() : nullptr;
    if (m_pFocused && m_pFocused != focus)
    {
        BaseObj* lost = m_pFocused;
        // Cleared first, so a focus change made inside OnFocusLost does not notify the same object
        // again.
        m_pFocused = nullptr;
        PointerEventArgs args = Event(lost);
        lost->OnFocusLost(&args);
    }
    m_pFocused = focus;
    // Setting the same focus again skips OnFocusLost but still calls OnFocusGot.
    if (focus)
    {
        PointerEventArgs args = Event(focus);
        focus->OnFocusGot(&args);
    }
}

bool Pointer::HitTest(BaseObj* object)
{
    if (!object)
        return false;
    const bool inUpdate = InUpdate();
    // Reaching the root clears the hover without testing its area.
    if (inUpdate && object == m_pManager->GetRoot())
    {
        SetHover(nullptr);
        return false;
    }
    if (!object->ContainsPoint(m_afPosition[0], m_afPosition[1]))
        return false;
    // Outside the frame's update the test only answers and leaves the hover as it was.
    if (inUpdate)
        SetHover(object);
    return true;
}

void Pointer::Forget()
{
    m_pHovered = nullptr;
    m_pPressed = nullptr;
    m_pFocused = nullptr;
}
} // namespace ZorGui

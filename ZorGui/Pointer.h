// Pointer: the toolkit's view of one input device: a position, the object under it (hovered),
// the object of the current press and the focused object. Its operations deliver the device's
// moves, presses, releases and scrolls to the objects' handlers; an object whose handler does
// not take the event and that is not focusable passes it to its focus owner. Which object is
// hovered is found in the frame's pointer pass, front-most object first. Main thread only.
#pragma once

#include <cstdint>
#include <string>

namespace ZorGui
{
class BaseObj;
class PointerEventArgs;
class PointerManager;

class Pointer
{
public:
    Pointer(PointerManager* manager, const char* name);
    Pointer(const Pointer&) = delete;
    Pointer& operator=(const Pointer&) = delete;

    // A changed position marks the pointer moved and tells the pressed (else the hovered)
    // object; false.
    bool Move(uint32_t x, uint32_t y);
    // Ids 0 and 12 are the left and right buttons, 2 to 11 keys. A repeat of the current press
    // is taken and ignored (true). The focused object, or the hovered one inside it, gets the
    // press; false without a focused object.
    bool Press(int32_t id, int32_t character, int32_t modifiers);
    // Ids 1 and 13 end a button press and deliver the release; a key's id ends that key's
    // press without delivering anything (false).
    bool Release(int32_t id);
    // To the focused object; false without one or for no amount.
    bool Scroll(float amount);
    // Leaves the old object, enters the new one; the focus follows unless it is kept.
    void SetHover(BaseObj* object);
    // The object's focus owner gets the focus, the former one loses it.
    void SetFocus(BaseObj* object);
    // During the frame's pass: whether the pointer is over the object, which then takes the
    // hover; the root clears it.
    bool HitTest(BaseObj* object);
    // Forgets the objects without telling them (the pointer is going away).
    void Forget();

    void GetPosition(int32_t& x, int32_t& y) const;
    const char* GetName() const { return m_name.c_str(); }
    BaseObj* GetHovered() const { return m_pHovered; }
    BaseObj* GetPressed() const { return m_pPressed; }
    BaseObj* GetFocused() const { return m_pFocused; }
    void ClearPressed() { m_pPressed = nullptr; }
    bool IsFocusOnPress() const { return m_bFocusOnPress != 0; }
    void SetFocusOnPress(bool focusOnPress) { m_bFocusOnPress = focusOnPress; }
    int32_t GetPressedId() const { return m_iPressedId; }
    int32_t GetPressedCharacter() const { return m_iPressedCharacter; }

private:
    // The event of this pointer with the current press.
    PointerEventArgs Event(BaseObj* target) const;

    PointerManager* m_pManager;
    std::string m_name;
    float m_afPosition[2] = {0.0f, 0.0f};
    BaseObj* m_pHovered = nullptr;
    BaseObj* m_pPressed = nullptr;
    BaseObj* m_pFocused = nullptr;
    uint8_t m_bFocusOnPress = 1;
    int32_t m_iPressedId = -1;
    int32_t m_iPressedCharacter = 0;
};
} // namespace ZorGui

// Win32::Controller: turns the window's keys, mouse buttons, wheel and moves into the operations
// of its pointer, "Pointer Win32" (focus follows presses). Nine key codes map to the key ids the
// edit box knows, any other key to 8; the modifier word's masks give three modifier bits.
#pragma once

#include <cstdint>

namespace ZorGui
{
class Pointer;
class PointerManager;

namespace Win32
{
class Controller
{
public:
    struct Settings
    {
        // Map to the ids 5, 7, 4, 6, 2, 3, 9, 10, 11 in this order.
        uint32_t m_auKeys[9] = {};
        // A key-down's modifier word and mask i set bit i of the event's modifiers.
        uint8_t m_auModifierMasks[3] = {};
        uint8_t m_uPadding = 0;
        uint32_t m_uLeftButton = 0;
        uint32_t m_uRightButton = 1;
        float m_fWheelScale = 1.0f;
    };

    static constexpr const char* kPointerName = "Pointer Win32";

    // Creates the pointer in the manager.
    Controller(PointerManager& manager, const Settings& settings);
    // Deletes its pointer.
    virtual ~Controller();
    Controller(const Controller&) = delete;
    Controller& operator=(const Controller&) = delete;

    // Each answers whether the interface used the input.
    virtual bool KeyDown(uint32_t key, int32_t character, uint32_t modifiers);
    virtual bool KeyUp(uint32_t key);
    virtual bool Wheel(int16_t delta);
    virtual bool Move(uint32_t x, uint32_t y);
    virtual bool ButtonDown(uint32_t button);
    virtual bool ButtonUp(uint32_t button);

    // The id a key code maps to.
    int32_t KeyId(uint32_t key) const;
    Pointer* GetPointer() const { return m_pPointer; }

private:
    PointerManager& m_manager;
    Pointer* m_pPointer;
    Settings m_kSettings;
};
} // namespace Win32
} // namespace ZorGui

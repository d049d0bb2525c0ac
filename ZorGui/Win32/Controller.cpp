// Win32::Controller: window input onto its pointer.
#include "ZorGui/Win32/Controller.h"

#include "ZorGui/Pointer.h"
#include "ZorGui/PointerManager.h"

namespace ZorGui::Win32
{
namespace
{
// Translates window input into operations on one pointer, which the constructor creates in the
// manager and the destructor deletes there, so the manager must outlive the controller. Key codes
// are looked up in the settings, whose slot i corresponds to entry i of this table; mouse buttons
// use fixed ids of their own. Without a pointer every input call answers false.
constexpr int32_t kKeyIds[9] = {5, 7, 4, 6, 2, 3, 9, 10, 11};
constexpr int32_t kOtherKey = 8;
} // namespace

Controller::Controller(PointerManager& manager, const Settings& settings)
    : m_manager(manager), m_pPointer(manager.CreatePointer(kPointerName)), m_kSettings(settings)
{
    if (m_pPointer)
        m_pPointer->SetFocusOnPress(true);
}

Controller::~Controller()
{
    m_manager.DeletePointer(m_pPointer);
}

int32_t Controller::KeyId(uint32_t key) const
{
    // The first match wins when two slots hold the same code. A slot left at 0 matches key code 0.
    for (int i = 0; i < 9; ++i)
        if (m_kSettings.m_auKeys[i] == key)
            return kKeyIds[i];
    return kOtherKey;
}

bool Controller::KeyDown(uint32_t key, int32_t character, uint32_t modifiers)
{
    int32_t flags = 0;
    // With masks 4, 8 and 16, a modifier word of 20 sets bits 0 and 2, giving 5; a mask of 0 sets
    // nothing.
    for (int bit = 0; bit < 3; ++bit)
        if (modifiers & m_kSettings.m_auModifierMasks[bit])
            flags |= 1 << bit;
    return m_pPointer && m_pPointer->Press(KeyId(key), character, flags);
}

bool Controller::KeyUp(uint32_t key)
{
    return m_pPointer && m_pPointer->Release(KeyId(key));
}

bool Controller::Wheel(int16_t delta)
{
    return m_pPointer && m_pPointer->Scroll(m_kSettings.m_fWheelScale * float(delta));
}

bool Controller::Move(uint32_t x, uint32_t y)
{
    return m_pPointer && m_pPointer->Move(x, y);
}

bool Controller::ButtonDown(uint32_t button)
{
    if (!m_pPointer)
        return false;
    if (button == m_kSettings.m_uLeftButton)
        return m_pPointer->Press(0, 0, 0);
    if (button == m_kSettings.m_uRightButton)
        return m_pPointer->Press(12, 0, 0);
    return false;
}

bool Controller::ButtonUp(uint32_t button)
{
    if (!m_pPointer)
        return false;
    // Unlike keys, a button is released under the id after its press id: 0 then 1 for left, 12
    // then 13 for right.
    if (button == m_kSettings.m_uLeftButton)
        return m_pPointer->Release(1);
    if (button == m_kSettings.m_uRightButton)
        return m_pPointer->Release(13);
    return false;
}
} // namespace ZorGui::Win32

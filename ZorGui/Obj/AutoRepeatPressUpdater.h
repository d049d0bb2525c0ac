// AutoRepeatPressUpdater: repeats a held press. The press arms it with its event; after the
// object's repeat delay the press is delivered again, then once per repeat rate, until the
// release (or leaving the object) clears it. It sits in the updater list only while the object's
// AutoRepeatPressEnabled is set.
#pragma once

#include <cstdint>

#include "ZorGui/Obj/EventArgs.h"
#include "ZorGui/Obj/ObjUpdater.h"

namespace ZorGui
{
class AutoRepeatPressUpdater : public ObjUpdater
{
public:
    explicit AutoRepeatPressUpdater(BaseObj* owner);

    // From the press: a new button or character starts the wait again.
    void Arm(const PointerEventArgs& press);
    void Clear() { m_bActive = 0; }
    void Resume() { m_bActive = 1; }
    void Update() override;

    bool IsActive() const { return m_bActive != 0; }
    bool IsRepeating() const { return m_bRepeating != 0; }

private:
    uint8_t m_bActive = 0;
    uint8_t m_bRepeating = 0;
    uint32_t m_uElapsed = 0;
    PointerEventArgs m_press;
};
} // namespace ZorGui

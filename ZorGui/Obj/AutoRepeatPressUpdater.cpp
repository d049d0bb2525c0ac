// AutoRepeatPressUpdater: the wait, then the repeats, in whole milliseconds of frame time.
#include "ZorGui/Obj/AutoRepeatPressUpdater.h"

#include <algorithm>

#include "ZorGui/Obj/BaseObj.h"
#include "ZorGui/Obj/EaseValueUpdater.h"

namespace ZorGui
{
namespace
{
uint32_t FrameMilliseconds()
{
    const float milliseconds = EaseFrameMilliseconds();
    // Negative, NaN or absurd frame times add nothing.
    if (!(milliseconds >= 0.0f) || milliseconds > 4.0e9f)
        return 0;
    return uint32_t(milliseconds);
}
} // namespace

AutoRepeatPressUpdater::AutoRepeatPressUpdater(BaseObj* owner) : ObjUpdater(owner), m_press(nullptr, owner)
{
    m_bDirty = 0;
}

void AutoRepeatPressUpdater::Arm(const PointerEventArgs& press)
{
    if (m_bActive && press.m_iButtonId == m_press.m_iButtonId && press.m_iCharacter == m_press.m_iCharacter)
        return;
    m_press = press;
    m_bActive = 1;
    m_bRepeating = 0;
    m_uElapsed = 0;
}

void AutoRepeatPressUpdater::Update()
{
    if (!m_bActive)
        return;
    m_uElapsed += FrameMilliseconds();
    const uint32_t rate = uint32_t(std::max(m_pOwner->GetAutoRepeatPressRate(), 0));
    const uint32_t delay = uint32_t(std::max(m_pOwner->GetAutoRepeatPressDelay(), 0));
    PointerEventArgs press = m_press;
    if (m_bRepeating)
    {
        if (m_uElapsed < rate)
            return;
        m_uElapsed -= rate;
    }
    else
    {
        if (m_uElapsed < delay)
            return;
        m_uElapsed = 0;
        m_bRepeating = 1;
    }
    // Last: the press's callbacks may delete the object and this updater with it.
    m_pOwner->OnButtonPressed(&press);
}
} // namespace ZorGui

// EaseValueUpdater: moves one value of its object (position, size, rotation or alpha) from where
// it stood to a target over a duration along an ease curve, through the object's own setter,
// and tells the object when the time is up. Its dirty flag means running.
#pragma once

#include <cstdint>

#include "ZorGui/Obj/EaseFunction.h"
#include "ZorGui/Obj/ObjUpdater.h"

namespace ZorGui
{
class BaseObj;

// The frame time in milliseconds, from the screen.
float EaseFrameMilliseconds();
// The owner's end of an ease ("EndEase").
void EndEaseOf(BaseObj& owner);

template <typename T> class EaseValueUpdater : public ObjUpdater
{
public:
    using Getter = T (*)(BaseObj& owner);
    using Setter = void (*)(BaseObj& owner, const T& value);

    EaseValueUpdater(BaseObj* owner, Getter getter, Setter setter)
        : ObjUpdater(owner), m_pGetter(getter), m_pSetter(setter)
    {
        m_bDirty = 0;
    }

    // From the current value; null runs the toolkit's BackEase. A duration of 0 or less
    // leaves it stopped.
    void Start(const T& target, float duration, const EaseFunction* function, int mode)
    {
        m_fElapsed = 0.0f;
        m_start = m_pGetter(*m_pOwner);
        m_target = target;
        m_fDuration = duration;
        m_iMode = mode;
        m_pFunction = function ? function : &EaseFunction::Default();
        m_bDirty = duration > 0.0f;
        m_pSetter(*m_pOwner, m_start);
    }

    void Update() override
    {
        if (!m_bDirty)
            return;
        m_fElapsed += EaseFrameMilliseconds() * 0.001f;
        float t = m_fElapsed / m_fDuration;
        if (t > 1.0f)
            t = 1.0f;
        m_pSetter(*m_pOwner, Interpolate(m_start, m_target, Progress(t)));
        m_bDirty = m_fDuration > m_fElapsed;
        // Last: the end's callbacks may delete the object and this updater with it.
        if (!m_bDirty)
            EndEaseOf(*m_pOwner);
    }

    bool IsRunning() const { return m_bDirty != 0; }

private:
    float Progress(float t) const
    {
        switch (m_iMode)
        {
        case 0:
            return m_pFunction->In(t);
        case 1:
            return m_pFunction->Out(t);
        case 2:
            return m_pFunction->InOut(t);
        default:
            return 0.0f;
        }
    }
    static T Interpolate(const T& start, const T& target, float f) { return start + (target - start) * f; }

    Getter m_pGetter;
    Setter m_pSetter;
    T m_start{};
    T m_target{};
    float m_fDuration = 0.0f;
    float m_fElapsed = 0.0f;
    int m_iMode = 0;
    const EaseFunction* m_pFunction = nullptr;
};

// Whole degrees: the eased value truncated toward zero.
template <> inline int EaseValueUpdater<int>::Interpolate(const int& start, const int& target, float f)
{
    const float value = float(start) + float(int64_t(target) - int64_t(start)) * f;
    if (!(value > -2147483648.0f))
        return INT32_MIN;
    return value < 2147483520.0f ? int(value) : 2147483520;
}
} // namespace ZorGui

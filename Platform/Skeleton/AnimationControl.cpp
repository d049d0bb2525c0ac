// A playing clip: its time through the cycles, and its ease.
#include "Platform/Skeleton/AnimationControl.h"

#include <cmath>

namespace Skeleton
{
namespace
{
// Moves a control's local time and its blend weight forward separately on each Step. The playback
// speed scales the time but not the ease, and the time wraps into the clip until the cycle limit
// holds it at an end. EaseIn and EaseOut start from the present weight, so with the default curves
// reversing an ease midway causes no jump. A control built not eased in reaches full weight on its
// first Step unless an ease is started before it.
constexpr float kAtOnce = 1.1920929e-7f;

void SetCurve(float* curve, float a, float b, float c, float d)
{
    curve[0] = a;
    curve[1] = b;
    curve[2] = c;
    curve[3] = d;
}
} // namespace

AnimationControl::AnimationControl(const AnimationBinding* binding, bool startEasedIn, uint32_t cycleLimit)
    : m_pBinding(binding), m_uCycleLimit(cycleLimit), m_eEase(startEasedIn ? EasedIn : EasingIn),
      m_fWeight(startEasedIn ? 1.0f : 0.0f)
{
}

void AnimationControl::SetEaseInCurve(float a, float b, float c, float d)
{
    SetCurve(m_afEaseIn, a, b, c, d);
}

void AnimationControl::SetEaseOutCurve(float a, float b, float c, float d)
{
    SetCurve(m_afEaseOut, a, b, c, d);
}

void AnimationControl::EaseIn(float seconds)
{
    StartEase(EasingIn, seconds);
}

void AnimationControl::EaseOut(float seconds)
{
    StartEase(EasingOut, seconds);
}

void AnimationControl::StartEase(EaseStatus status, float seconds)
{
    m_eEase = status;
    m_fEaseFrom = m_fWeight;
    m_fEaseSeconds = seconds;
    m_fEaseElapsed = 0.0f;
    // Finishes the ease here, so weight and status are final without waiting for the next Step.
    if (seconds <= kAtOnce)
        AdvanceEase(0.0f);
}

void AnimationControl::Step(float seconds)
{
    AdvanceTime(seconds);
    AdvanceEase(seconds);
}

void AnimationControl::AdvanceTime(float seconds)
{
    const float duration = GetDuration();
    m_fLocalTime += m_fSpeed * seconds;
    if (duration <= 0.0f)
    {
        m_fLocalTime = 0.0f;
        return;
    }
    // Every cycle passed counts; the last one allowed stops at its end.
    while (m_fLocalTime >= duration || m_fLocalTime < 0.0f)
    {
        const bool forward = m_fLocalTime >= duration;
        // m_uCycles counts wraps, so the cycle in play is one more. With a limit of 2 on a 1 s
        // clip, time 1.25 wraps to 0.25, and the next time it reaches 1 it is held there.
        if (m_uCycleLimit != 0 && m_uCycles + 1 >= m_uCycleLimit)
        {
            m_fLocalTime = forward ? duration : 0.0f;
            return;
        }
        ++m_uCycles;
        m_fLocalTime = std::fmod(m_fLocalTime, duration);
        // fmod keeps the sign: playing backwards to -0.25 in a 1 s clip wraps to 0.75.
        if (m_fLocalTime < 0.0f)
            m_fLocalTime += duration;
    }
}

void AnimationControl::AdvanceEase(float seconds)
{
    if (m_eEase != EasingIn && m_eEase != EasingOut)
        return;
    const float target = m_eEase == EasingIn ? 1.0f : 0.0f;
    m_fEaseElapsed += seconds;
    if (m_fEaseSeconds <= kAtOnce || m_fEaseElapsed >= m_fEaseSeconds)
    {
        // Sets the target exactly, whatever value the curve ends on.
        m_fWeight = target;
        m_eEase = m_eEase == EasingIn ? EasedIn : EasedOut;
        return;
    }
    const float u = m_fEaseElapsed / m_fEaseSeconds;
    // Easing in from 0.2 with the default curve, u = 0.25 gives a curve value of 0.15625 and a
    // weight of 0.2 + 0.8 x 0.15625 = 0.325.
    if (m_eEase == EasingIn)
        m_fWeight = m_fEaseFrom + (1.0f - m_fEaseFrom) * Bezier(m_afEaseIn, u);
    else
        m_fWeight = m_fEaseFrom * Bezier(m_afEaseOut, u);
}

float AnimationControl::Bezier(const float* curve, float u)
{
    const float v = 1.0f - u;
    return v * v * v * curve[0] + 3.0f * v * v * u * curve[1] + 3.0f * v * u * u * curve[2] +
           u * u * u * curve[3];
}

} // namespace Skeleton

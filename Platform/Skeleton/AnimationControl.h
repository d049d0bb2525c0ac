// Skeleton::AnimationControl: a clip playing on an animated skeleton through its binding: its
// local time, playback speed, cycle limit and ease in or out. Over an ease the weight follows a
// cubic Bezier curve of four control values (in: 0, 0, 1, 1 and out: 1, 1, 0, 0 by default),
// taken from the weight the ease started at.
#pragma once

#include <cstdint>

#include "Platform/Skeleton/Animation.h"

namespace Skeleton
{
class AnimationControl
{
public:
    enum EaseStatus : uint8_t
    {
        EasingIn = 0,
        EasedIn = 1,
        EasingOut = 2,
        EasedOut = 3,
    };

    // A control on the binding's clip (none: unbound), eased in at once or not yet, playing the
    // clip cycleLimit times (0: for ever).
    AnimationControl(const AnimationBinding* binding, bool startEasedIn, uint32_t cycleLimit);

    const AnimationBinding* GetBinding() const { return m_pBinding; }
    const Animation* GetAnimation() const { return m_pBinding ? m_pBinding->GetAnimation() : nullptr; }
    // The bound clip's duration; 0 unbound.
    float GetDuration() const { return GetAnimation() ? GetAnimation()->GetDuration() : 0.0f; }
    float GetLocalTime() const { return m_fLocalTime; }
    void SetLocalTime(float seconds) { m_fLocalTime = seconds; }
    float GetPlaybackSpeed() const { return m_fSpeed; }
    void SetPlaybackSpeed(float speed) { m_fSpeed = speed; }
    uint32_t GetCycleLimit() const { return m_uCycleLimit; }

    // The four control values of the curves.
    void SetEaseInCurve(float a, float b, float c, float d);
    void SetEaseOutCurve(float a, float b, float c, float d);
    const float* GetEaseInCurve() const { return m_afEaseIn; }
    const float* GetEaseOutCurve() const { return m_afEaseOut; }
    // Starts easing in or out from the present weight over the seconds; a time of at most
    // 1.1920929e-7 s is at once.
    void EaseIn(float seconds);
    void EaseOut(float seconds);
    EaseStatus GetEaseStatus() const { return m_eEase; }
    bool IsEasedOut() const { return m_eEase == EasedOut; }
    float GetWeight() const { return m_fWeight; }

    // Advances the local time by speed x seconds and the ease by the seconds.
    void Step(float seconds);

private:
    void AdvanceTime(float seconds);
    void AdvanceEase(float seconds);
    void StartEase(EaseStatus status, float seconds);
    // The curve's value at u in [0, 1].
    static float Bezier(const float* curve, float u);

    const AnimationBinding* m_pBinding;
    float m_fLocalTime = 0.0f;
    float m_fSpeed = 1.0f;
    uint32_t m_uCycleLimit;
    uint32_t m_uCycles = 0;
    EaseStatus m_eEase;
    float m_fWeight;
    // The ease under way: the weight it started from, its time and the time gone.
    float m_fEaseFrom = 0.0f;
    float m_fEaseSeconds = 0.0f;
    float m_fEaseElapsed = 0.0f;
    float m_afEaseIn[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    float m_afEaseOut[4] = {1.0f, 1.0f, 0.0f, 0.0f};
};
} // namespace Skeleton

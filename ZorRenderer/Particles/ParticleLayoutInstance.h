// ParticleLayoutInstance: what one link showing a particle layout keeps of its own: timers,
// emission phase, fade, scales, the emitter's previous transform and a few per-vortex and
// per-oscillator values.
#pragma once

#include <cstdint>

#include "Common/Math/FixedVector3.h"
#include "Common/Math/Quaternion.h"
#include "Common/Math/Vector3.h"

namespace ZorRenderer
{
// Up to 8 floats with their count; a ninth is dropped with "Static array overrun".
struct ParticleFixedFloats
{
    static constexpr int32_t kCapacity = 8;
    float values[kCapacity] = {};
    int32_t count = 0;

    // False (reported) when full.
    bool Add(float value);
    void Clear() { count = 0; }
};

struct ParticleLayoutInstance
{
    float m_fScale = 1.0f;
    float m_fTargetScale = 1.0f;
    bool m_bStarted = false;
    bool m_bActive = true;
    float m_fEmitCarry = 0.0f;
    float m_fElapsed = 0.0f;
    float m_fCurveTime = 0.0f;
    float m_fPhaseTime = 0.0f;
    float m_fPhaseLength = 0.0f;
    int32_t m_iPhaseCount = 0;
    bool m_bPaused = false;
    bool m_bEmissionOver = false;
    float m_fScrollU = 0.0f;
    float m_fScrollV = 0.0f;
    // 0 none, 1 restart, 2 restart keeping a running fade.
    int32_t m_iRestartRequest = 0;
    float m_fFadeTime = 0.0f;
    float m_fFadeLeft = 0.0f;
    ParticleFixedFloats m_vortexRandoms;
    ParticleFixedFloats m_oscillatorRandoms;
    ParticleFixedFloats m_oscillatorValues;
    Common::FixedVector3 m_prevPosition;
    Common::Vector3 m_vLocalPosition;
    Common::Vector3 m_vPrevLocalPosition;
    Common::Quaternion m_prevRotation = Common::Quaternion::Identity();
};
} // namespace ZorRenderer

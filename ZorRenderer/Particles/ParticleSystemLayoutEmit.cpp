// ParticleSystemLayout: the life of an instance (start, fade, maximum duration, restart), the
// emission and pause phases, the number of particles to emit and their initial state.
#include <algorithm>
#include <cmath>

#include "ZorRenderer/Particles/ParticleRandom.h"
#include "ZorRenderer/Particles/ParticleSystemLayout.h"

namespace ZorRenderer
{
namespace
{
// Carries one emitter instance through its life and fills the slots of its new particles.
// UpdateInstanceLife sets the curve time at which the emission rate and the spawn values are read,
// so it has to run before EmitParticles in a step. EmitParticles turns time or distance into a
// whole number of particles and has them written behind the live ones. AdvancePhase switches
// between emitting and pausing and ends the emission after the last cycle. The caller's liveCount
// is shared by these steps: it drops to 0 on start, stop and restart and grows by what was
// emitted.
constexpr float kTwoPi = 6.28318530717958647692f;
constexpr float kPi = 3.14159265358979323846f;
constexpr float kShortestLife = 1e-8f;
// The speed that keeps a particle's direction for its speed factors.
constexpr float kFactorSpeed = 0.001f;

using Arrays = ParticleArrays;
} // namespace

void ParticleSystemLayout::Stop(ParticleLayoutInstance& instance, uint32_t& liveCount)
{
    instance.m_bActive = false;
    liveCount = 0;
}

// Must run only while m_bStarted is false: the oscillator lists are appended to, so a second run
// on the same instance would double their entries. A restart meets this by swapping in a fresh
// instance first.
void ParticleSystemLayout::StartInstance(ParticleLayoutInstance& instance,
                                         const Common::FixedVector3& position,
                                         const Common::Quaternion& rotation, uint32_t& liveCount) const
{
    instance.m_bStarted = true;
    for (uint32_t i = 0; i < GetOscillatorCount(); ++i)
    {
        instance.m_oscillatorValues.Add(0.0f);
        instance.m_oscillatorRandoms.Add(ParticleRandom::Draw());
    }
    instance.m_vortexRandoms.Clear();
    for (uint32_t i = 0; i < GetVortexCount(); ++i)
        instance.m_vortexRandoms.Add(ParticleRandom::Draw());
    instance.m_vLocalPosition = {};
    instance.m_vPrevLocalPosition = {};
    // Starting from the current position makes the first distance measured by EmitParticles the
    // movement since the start, not the way from a default origin.
    instance.m_prevPosition = position;
    instance.m_prevRotation = rotation;
    instance.m_bPaused = m_bStartPaused;
    // The first phase is a pause or an emission, depending on m_bStartPaused, and its length is
    // read at curve time 0.
    instance.m_fPhaseLength = (instance.m_bPaused ? m_propPauseTime : m_propEmissionTime).Evaluate(0.0f);
    liveCount = 0;
}

// Returns true when the caller should go on with this step, and false when the instance is
// inactive, has just ended or has nothing to do.
bool ParticleSystemLayout::UpdateInstanceLife(ParticleLayoutInstance& instance, float dt,
                                              const Common::FixedVector3& position,
                                              const Common::Quaternion& rotation, uint32_t& liveCount) const
{
    if (!instance.m_bStarted)
        StartInstance(instance, position, rotation, liveCount);
    if (!instance.m_bActive)
        return false;
    // A step of no time is skipped only if no restart is waiting, the scale has reached its target
    // and the layout works in local space. Otherwise the step goes on even with dt 0.
    if (dt == 0.0f && instance.m_iRestartRequest == 0 && instance.m_fTargetScale == instance.m_fScale &&
        m_bLocalSpace)
        return false;
    // A fade time of 0 means no fade is running. With a fade time of 2, emission ends once less
    // than 1 is left, so the particles already alive have the second half to run out, and the
    // instance stops when the rest falls below 0.
    if (instance.m_fFadeTime > 0.0f)
    {
        instance.m_fFadeLeft -= dt;
        if (instance.m_fFadeLeft < instance.m_fFadeTime * 0.5f)
            instance.m_bEmissionOver = true;
        if (instance.m_fFadeLeft < 0.0f)
        {
            Stop(instance, liveCount);
            return false;
        }
    }
    instance.m_fElapsed += dt;
    instance.m_fCurveTime = instance.m_fElapsed;
    // A maximum duration of 0 or less sets no limit. With 5, an elapsed time of exactly 5 still
    // runs and anything above it stops.
    if (m_fMaxDuration > 0.0f && m_fMaxDuration < instance.m_fElapsed)
    {
        Stop(instance, liveCount);
        return false;
    }
    if (instance.m_iRestartRequest != 0)
    {
        liveCount = 0;
        // What is not copied into the fresh instance falls back to its default, elapsed time and
        // emission carry included. The target scale survives every restart, a running fade only
        // one of mode 2.
        ParticleLayoutInstance fresh;
        fresh.m_fTargetScale = instance.m_fTargetScale;
        if (instance.m_iRestartRequest == 2)
        {
            fresh.m_fFadeTime = instance.m_fFadeTime;
            fresh.m_fFadeLeft = instance.m_fFadeLeft;
        }
        instance = fresh;
    }
    // Catches the fresh instance of a restart, which has not been through StartInstance yet;
    // without this it would go on without its random values and phase length.
    if (!instance.m_bStarted)
        StartInstance(instance, position, rotation, liveCount);
    return true;
}

// Collects fractions of particles in m_fEmitCarry so that a low rate still emits over several
// steps. At rate 50 and amount 0.03 with one emitter point the carry grows by 1.5: one particle
// comes out and 0.5 waits for the next call.
uint32_t ParticleSystemLayout::GetEmissionCount(ParticleLayoutInstance& instance, uint32_t capacity,
                                                uint32_t liveCount, float amount, uint32_t groupSize) const
{
    const float rate = m_propEmissionRate.Evaluate(instance.m_fCurveTime);
    // A rate below 0 (or none at all) adds nothing.
    if (rate > 0.0f)
    {
        // In this case the rate counts as a number of particles per call, independent of the
        // amount and of the emitter points.
        if (m_propEmissionTime.m_fB == 0.0f)
            instance.m_fEmitCarry += rate;
        else
            instance.m_fEmitCarry += rate * amount * float(std::max(m_emitterPoints.Count(), 1));
    }
    // The whole particles of the carry, never more than the capacity; the fraction stays.
    uint32_t whole = 0;
    // Written as a negation so that a NaN carry also lands here and is reset. With capacity 100, a
    // carry of 100.7 still takes the other branch and keeps 0.7, while 101 gives 100 and drops the
    // rest. This also keeps the cast to uint32_t below in range.
    if (!(instance.m_fEmitCarry < float(capacity) + 1.0f))
    {
        whole = capacity;
        instance.m_fEmitCarry = 0.0f;
    }
    else if (instance.m_fEmitCarry >= 1.0f)
    {
        const float integer = std::floor(instance.m_fEmitCarry);
        whole = uint32_t(integer);
        instance.m_fEmitCarry -= integer;
    }
    // The group size is a divisor further down, so 0 has to become 1.
    if (groupSize == 0)
        groupSize = 1;
    uint64_t count = uint64_t(whole) * groupSize;
    // The whole particles have already left the carry, so those that find no room are dropped, not
    // put off to a later step.
    if (liveCount >= capacity)
        return 0;
    // Cuts to whole groups, since a partly filled group must not be started. With capacity 100, 90
    // alive, groups of 4 and a count of 16, there is room for 10, which gives 8.
    if (liveCount + count > capacity)
        count = (capacity - liveCount) / groupSize * groupSize;
    return uint32_t(count);
}

// A paused or finished instance returns before the carry is touched, so a fraction kept from the
// last emission is still there after the pause.
uint32_t ParticleSystemLayout::EmitParticles(ParticleLayoutInstance& instance, ParticleArrays& arrays,
                                             uint32_t& liveCount, float dt,
                                             const Common::FixedVector3& position) const
{
    if (instance.m_bPaused || instance.m_bEmissionOver)
        return 0;
    float amount = dt;
    // With emission by distance the rate applies per 1000 units travelled since m_prevPosition:
    // 2500 units give an amount of 2.5.
    if (m_bEmitByDistance)
        amount = position.Subtract(instance.m_prevPosition).ToVector3().Length() / 1000.0f;
    const uint32_t group = GetGroupSize();
    const uint32_t count = GetEmissionCount(instance, arrays.GetCapacity(), liveCount, amount, group);
    if (count == 0)
        return 0;
    // The old live count is the first free slot, so it may only grow after the spawn.
    SpawnParticles(instance, arrays, liveCount, count, group);
    liveCount += count;
    return count;
}

// Writes the initial state into the first slot of each group and leaves the group's other slots
// alone. With first 8, count 8 and groups of 4, slots 8 and 12 are filled. Curves are read at the
// instance's curve time, so particles spawned in one call share the same t.
void ParticleSystemLayout::SpawnParticles(ParticleLayoutInstance& instance, ParticleArrays& arrays,
                                          uint32_t first, uint32_t count, uint32_t groupSize) const
{
    const float t = instance.m_fCurveTime;
    if (groupSize == 0)
        groupSize = 1;
    // The sum and the loop index are 64 bits wide, so neither the addition nor the last step of
    // groupSize can wrap round; the end is held to the capacity of the arrays.
    const uint64_t end = std::min<uint64_t>(uint64_t(first) + count, arrays.GetCapacity());
    for (uint64_t index = first; index < end; index += groupSize)
    {
        const uint32_t i = uint32_t(index);
        // 1. Position.
        Common::Vector3 position = m_vEmitterOffset;
        switch (m_eEmitterShape)
        {
        case EMITTER_BOX:
            // Spreads around the emitter offset as the box's centre: a side of 4 and a draw of
            // 0.75 move that axis by +1.
            for (int axis = 0; axis < 3; ++axis)
                position[axis] += (ParticleRandom::Draw() - 0.5f) * m_vBoxSize[axis];
            break;
        case EMITTER_DISC:
        {
            const float angle = ParticleRandom::Draw() * kTwoPi;
            const float outer = m_propOuterRadius.Evaluate(t);
            float radius = outer;
            if (!m_bRingOnly)
            {
                const float inner = m_propInnerRadius.Evaluate(t);
                // Runs linearly from the outer radius at a draw of 0 towards the inner one at 1:
                // outer 5, inner 2 and a draw of 0.5 give 3.5. A ring skips this and stays on the
                // outer radius.
                radius = outer + ParticleRandom::Draw() * (inner - outer);
            }
            position.x += std::cos(angle) * radius;
            position.y += std::sin(angle) * radius;
            break;
        }
        case EMITTER_LINE:
            // A strip begins at the emitter offset itself; only separate particles are scattered
            // along the line.
            if (!m_bStrips)
                position = position + m_vLineVector * ParticleRandom::Draw();
            break;
        case EMITTER_SPHERE:
        {
            const float u = ParticleRandom::Draw();
            const float v = ParticleRandom::Draw();
            const float longitude = u * kTwoPi;
            // A v of 0.5 gives the equator and 0 the lower pole. The point lies on the sphere's
            // surface, never inside it.
            const float latitude = (v - 0.5f) * kPi;
            position =
                position + Common::Vector3{std::cos(longitude) * std::cos(latitude),
                                           std::sin(longitude) * std::cos(latitude), std::sin(latitude)} *
                               m_fSphereRadius;
            break;
        }
        default:
            break;
        }
        // Only strips have the scale worked into the position here; other particles keep an
        // unscaled position beside the scale written in step 8.
        if (m_bStrips)
            position = position * instance.m_fScale;
        arrays.SetVector(Arrays::ARRAY_VERTEX, i, 0, position);
        // 2. Vortex origin.
        arrays.SetVector(Arrays::ARRAY_VORTEX, i, 0, {});
        // 3. Life.
        float life = m_propLifetime.Evaluate(t);
        // The negated test also replaces a NaN, so the stored life is always above 0.
        if (!(life > kShortestLife))
            life = kShortestLife;
        arrays.SetFloat(Arrays::ARRAY_MOTION, i, Arrays::kMotionLife, life);
        // 4. and 5. Sizes.
        Common::Vector3 size{m_fStripWidth, 0.0f, 0.0f};
        // Strips use the width alone. For the others the X curve serves all three axes unless the
        // size is not uniform, and the common size multiplies the result: 2, 3, 4 with a size of
        // 0.5 become 1, 1.5, 2.
        if (!m_bStrips)
        {
            const float x = m_propSizeX.Evaluate(t);
            size = {x, x, x};
            if (!m_bUniformSize)
            {
                size.y = m_propSizeY.Evaluate(t);
                size.z = m_propSizeZ.Evaluate(t);
            }
            size = size * m_propSize.Evaluate(t);
        }
        if (m_bSizeOverLife)
            for (uint32_t axis = 0; axis < 3; ++axis)
            {
                // Offsets are in bytes, two for each half. This array keeps the starting size of
                // each axis and a random of its own for it, apart from the size in the vertex
                // array.
                arrays.SetHalfOf(Arrays::ARRAY_SIZE, i, 2 * axis, size[int(axis)]);
                arrays.SetHalfOf(Arrays::ARRAY_SIZE, i, Arrays::kSizeRandoms + 2 * axis,
                                 ParticleRandom::Draw());
            }
        arrays.SetHalfOf(Arrays::ARRAY_VERTEX, i, Arrays::kVertexSizes, size.x);
        if (!m_bStrips)
        {
            arrays.SetHalfOf(Arrays::ARRAY_VERTEX, i, Arrays::kVertexSizes + 2, size.y);
            arrays.SetHalfOf(Arrays::ARRAY_VERTEX, i, Arrays::kVertexSizes + 4, size.z);
        }
        // 6. Orientation.
        if (m_bOrientation)
        {
            const float identity[9] = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};
            for (uint32_t k = 0; k < 9; ++k)
                arrays.SetFloat(Arrays::ARRAY_ORIENTATION, i, 4 * k, identity[k]);
            const Common::Quaternion q = Common::Quaternion::Identity();
            const float quaternion[4] = {q.x, q.y, q.z, q.w};
            for (uint32_t k = 0; k < 4; ++k)
                arrays.SetFloat(Arrays::ARRAY_ORIENTATION, i, Arrays::kOrientationQuaternion + 4 * k,
                                quaternion[k]);
            arrays.SetHalfOf(Arrays::ARRAY_ORIENTATION, i, Arrays::kOrientationRandom,
                             ParticleRandom::Draw());
        }
        // 7. Frame: the start frame draws over the square of the columns.
        if (m_bTextureAnimation)
        {
            float frame = 0.0f;
            if (m_bRandomStartFrame)
            {
                // The square is formed in 64 bits and then capped: 65536 columns give 4294967296,
                // which would become 0 as a 32-bit value.
                const uint64_t columns = uint64_t(std::max(m_iAtlasColumns, 1));
                frame = float(
                    ParticleRandom::Modulo(uint32_t(std::min<uint64_t>(columns * columns, 0xFFFFFFFFu))));
            }
            arrays.SetHalfOf(Arrays::ARRAY_FRAME, i, 0, frame);
            arrays.SetHalfOf(Arrays::ARRAY_FRAME, i, 2, ParticleRandom::Draw());
        }
        // 8. Global scale, age, spin angle.
        arrays.SetHalfOf(Arrays::ARRAY_VERTEX, i, Arrays::kVertexScale, instance.m_fScale);
        arrays.SetFloat(Arrays::ARRAY_MOTION, i, Arrays::kMotionAge, 0.0f);
        arrays.SetFloat(Arrays::ARRAY_VERTEX, i, Arrays::kVertexSpin, 0.0f);
        // 9. Spin.
        if (m_bRotation)
        {
            float angle = m_propStartRotation.Evaluate(t);
            // Only angles beyond a full turn are brought back, into the range from 0 to one turn:
            // 7 becomes about 0.717 and -7 about 5.566, while -1 stays as it is.
            if (angle < -kTwoPi || angle > kTwoPi)
                angle -= std::floor(angle / kTwoPi) * kTwoPi;
            arrays.SetFloat(Arrays::ARRAY_VERTEX, i, Arrays::kVertexSpin, angle);
            arrays.SetHalfOf(Arrays::ARRAY_SPIN, i, 0, 1.0f);
            arrays.SetHalfOf(Arrays::ARRAY_SPIN, i, 2, ParticleRandom::Draw());
        }
        // 10. Direction.
        Common::Vector3 direction = m_vDirection;
        const float spread = m_propSpreadAngle.Evaluate(t);
        if (spread != 0.0f)
        {
            // First tilts the direction by the spread, then turns the result by a random angle
            // around the original direction. With a spread axis at right angles to the direction,
            // the particles leave along the surface of a cone whose half angle is the spread.
            direction = Common::Quaternion::FromAxisAngle(spread, m_vSpreadAxis).RotateVector(direction);
            direction = Common::Quaternion::FromAxisAngle(ParticleRandom::Draw() * kTwoPi, m_vDirection)
                            .RotateVector(direction);
        }
        // 11. Speed.
        float speed = m_propSpeed.Evaluate(t);
        // Direction and speed are stored as one product, so a speed of 0 would leave a zero vector
        // with no direction to recover.
        if (!m_speedFactors.IsEmpty() && speed == 0.0f)
            speed = kFactorSpeed;
        arrays.SetVector(Arrays::ARRAY_MOTION, i, 0, direction * speed);
        // 12. One random per speed factor.
        for (uint32_t factor = 0; factor < uint32_t(m_speedFactors.Count()); ++factor)
            arrays.SetHalfOf(Arrays::ARRAY_FACTORS, i, 2 * factor, ParticleRandom::Draw());
    }
}

// A phase ends only once its time exceeds its length; the excess is dropped, as the next phase
// counts from 0. The new length is read at the current curve time.
void ParticleSystemLayout::AdvancePhase(ParticleLayoutInstance& instance, float dt) const
{
    if (instance.m_bEmissionOver)
        return;
    instance.m_fPhaseTime += dt;
    if (!(instance.m_fPhaseTime > instance.m_fPhaseLength))
        return;
    instance.m_fPhaseTime = 0.0f;
    instance.m_bPaused = !instance.m_bPaused;
    instance.m_fPhaseLength =
        (instance.m_bPaused ? m_propPauseTime : m_propEmissionTime).Evaluate(instance.m_fCurveTime);
    if (m_iCycleCount <= 0)
        return;
    ++instance.m_iPhaseCount;
    // A cycle is one emission and one pause, so 3 cycles end at the sixth switch. A count of 0 or
    // less returned above and repeats without end. The 64-bit product keeps a large cycle count
    // from overflowing.
    if (int64_t(instance.m_iPhaseCount) >= 2 * int64_t(m_iCycleCount))
        instance.m_bEmissionOver = true;
}
} // namespace ZorRenderer

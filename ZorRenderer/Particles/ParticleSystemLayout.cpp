// ParticleSystemLayout: the capacity, the instance map and the operations the visitors call.
#include "ZorRenderer/Particles/ParticleSystemLayout.h"

#include <algorithm>
#include <cmath>

namespace ZorRenderer
{
namespace
{
// A colour channel of 0 to 1 as 0 to 255 (NaN gives 0).
int32_t ChannelOf(float value)
{
    // The range is tested before the conversion, because converting a float outside the integer's
    // range is undefined. The fraction is cut off: 0.5 gives 127.5 and then 127.
    const float scaled = value * 255.0f;
    if (!(scaled > 0.0f))
        return 0;
    return scaled >= 255.0f ? 255 : int32_t(scaled);
}
} // namespace

uint32_t ParticleSystemLayout::GetGroupSize() const
{
    // Never below 1, so GetMaxQuantity can divide by it.
    return m_bStrips && m_iStripPoints > 1 ? uint32_t(m_iStripPoints) : 1u;
}

uint32_t ParticleSystemLayout::GetMaxQuantity() const
{
    // The first result is kept: later changes to rates, times or strip points don't show until
    // m_bCapacityKnown is cleared.
    if (m_bCapacityKnown)
        return m_iCapacity;
    const float emission = m_propEmissionTime.m_fB;
    // Works from the B values of the properties. Rate 10, emission time 2, pause 1 and lifetime 7
    // give 20 per cycle; a cycle lasts 3, so up to ceil(7 / 3) = 3 cycles overlap, making 60. A
    // cycle count of 2 doubles that to 120.
    float n = std::trunc(m_propEmissionRate.m_fB * std::max(emission, 1.0f));
    const float cycle = m_propPauseTime.m_fB + emission;
    if (cycle > 0.0f)
        n *= std::ceil(m_propLifetime.m_fB / cycle);
    if (m_iCycleCount > 1)
        n *= float(m_iCycleCount);
    const uint32_t group = GetGroupSize();
    n *= float(group);
    // Held to the range in float, before any conversion (NaN gives 0).
    uint32_t capacity = 0;
    if (n >= float(kMaxCapacity))
        capacity = kMaxCapacity;
    else if (n > 0.0f)
        capacity = uint32_t(n);
    // Rounds down to whole groups, so no strip is cut short: at the limit of 1024 with groups of
    // 5, the capacity is 1020.
    m_iCapacity = capacity - capacity % group;
    m_bCapacityKnown = true;
    return m_iCapacity;
}

ParticleLayoutInstance* ParticleSystemLayout::GetInstance(int32_t key)
{
    if (!m_bPerInstance)
        return &m_sharedInstance;
    return m_instances.Find(key);
}

const ParticleLayoutInstance* ParticleSystemLayout::GetInstance(int32_t key) const
{
    if (!m_bPerInstance)
        return &m_sharedInstance;
    return m_instances.Find(key);
}

ParticleLayoutInstance& ParticleSystemLayout::FindOrAddInstance(int32_t key)
{
    // With a shared instance this always succeeds, so the map grows only in per-instance mode.
    if (ParticleLayoutInstance* found = GetInstance(key))
        return *found;
    Common::TArray<Common::TMap<int32_t, ParticleLayoutInstance>::Element>& entries = m_instances.Elements();
    // Grows only when full, by about a quarter: 0 entries reserve 1, and 8 reserve 11. The result
    // is always at least one more than the count, so the new entry fits.
    if (entries.Count() == entries.Capacity())
        entries.Reserve((entries.Count() + 1) * 5 / 4);
    return m_instances.Set(key, ParticleLayoutInstance());
}

bool ParticleSystemLayout::IsActiveFor(uint32_t key) const
{
    const ParticleLayoutInstance* instance = GetInstance(int32_t(key));
    if (!instance || !instance->m_bStarted)
        return true;
    return instance->m_bActive && !instance->m_bEmissionOver;
}

bool ParticleSystemLayout::HasInstance(int32_t key) const
{
    return GetInstance(key) != nullptr;
}

bool ParticleSystemLayout::Restart(int32_t key, int32_t mode)
{
    ParticleLayoutInstance* instance = GetInstance(key);
    if (!instance)
        return false;
    // Drops a scale set earlier through SetGlobalScale. The restart itself is only noted here; a
    // second call before it is handled replaces the mode.
    instance->m_fTargetScale = 1.0f;
    instance->m_iRestartRequest = mode;
    return true;
}

bool ParticleSystemLayout::Fade(int32_t key, float time)
{
    ParticleLayoutInstance* instance = GetInstance(key);
    if (!instance)
        return false;
    // A fade of no length would never end, and a negative one would block every later fade.
    if (time > 0.0f && !(instance->m_fFadeTime > 0.0f))
    {
        instance->m_fFadeTime = time;
        instance->m_fFadeLeft = time;
    }
    // True even when the request was ignored: with a fade of 2 running, asking for 1 changes
    // nothing and still reports success.
    return true;
}

bool ParticleSystemLayout::SetLocalPosition(int32_t key, const Common::Vector3& position)
{
    ParticleLayoutInstance* instance = GetInstance(key);
    if (!instance)
        return false;
    instance->m_vLocalPosition = position;
    return true;
}

bool ParticleSystemLayout::SetGlobalScale(int32_t key, float scale)
{
    ParticleLayoutInstance* instance = GetInstance(key);
    if (!instance)
        return false;
    // Sets only the target; m_fScale, the current scale, is left alone.
    instance->m_fTargetScale = scale;
    return true;
}

bool ParticleSystemLayout::SetColour(int32_t, const Common::Vector3& colour)
{
    const int32_t channels[3] = {ChannelOf(colour.x), ChannelOf(colour.y), ChannelOf(colour.z)};
    // Steps over keys of four integers and ignores an incomplete one at the end. The alpha at key
    // + 0 plays no part in the black test. Setting black turns each key black, so later calls find
    // nothing to recolour.
    for (int key = 0; key + 3 < m_colourKeys.Count(); key += 4)
    {
        if (m_colourKeys[key + 1] == 0 && m_colourKeys[key + 2] == 0 && m_colourKeys[key + 3] == 0)
            continue;
        for (int channel = 0; channel < 3; ++channel)
            m_colourKeys[key + 1 + channel] = channels[channel];
    }
    return true;
}

uint32_t ParticleSystemLayout::GetColourKeyCount() const
{
    // Three times with ten integers give 2, since only two colour keys are complete.
    return uint32_t(std::min(m_colourKeyTimes.Count(), m_colourKeys.Count() / 4));
}

uint32_t ParticleSystemLayout::GetVortexCount() const
{
    // An index below this count is valid in all three lists, whatever their lengths.
    return uint32_t(std::min({m_vortexCentres.Count(), m_vortexAxes.Count(), m_vortexSpeeds.Count()}));
}

uint32_t ParticleSystemLayout::GetAttractorCount() const
{
    return uint32_t(std::min(m_attractorPoints.Count(), m_attractorStrengths.Count()));
}

uint32_t ParticleSystemLayout::GetOscillatorCount() const
{
    return uint32_t(
        std::min({m_oscillatorVectors.Count(), m_oscillatorLow.Count(), m_oscillatorHigh.Count()}));
}

ParticleArrays::SShape ParticleSystemLayout::GetArrayShape() const
{
    ParticleArrays::SShape shape;
    shape.colour = !m_colourKeyTimes.IsEmpty();
    // Scrolling needs its own coordinates even without an atlas animation; frame below depends on
    // the animation alone.
    shape.uv = m_bTextureAnimation || m_fScrollSpeedU != 0.0f || m_fScrollSpeedV != 0.0f;
    shape.strip = m_bStrips;
    shape.factors = uint32_t(m_speedFactors.Count());
    // Vortices get no array in local space, even when the layout lists some.
    shape.vortex = GetVortexCount() > 0 && !m_bLocalSpace;
    shape.spin = m_bRotation;
    shape.frame = m_bTextureAnimation;
    shape.orientation = m_bOrientation;
    shape.size = m_bSizeOverLife;
    return shape;
}
} // namespace ZorRenderer

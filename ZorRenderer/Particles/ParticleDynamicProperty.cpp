// ParticleDynamicProperty: evaluation, the segment search and the payload.
#include "ZorRenderer/Particles/ParticleDynamicProperty.h"

#include <cstring>

#include "Common/Math/HalfFloat.h"
#include "ZorRenderer/Particles/ParticleArrays.h"
#include "ZorRenderer/Particles/ParticleRandom.h"

namespace ZorRenderer
{
namespace
{
// Evaluates a value that may be constant, random or driven by keys, and loads, saves and compares
// it. The kind in m_eType decides everything: GetStride turns it into the number of floats per
// key, and FindSegment walks the flat key list in such steps. CurveValue turns the segment into a
// linear or spline value, and EvaluateWith blends two curves or bounds by r. The other evaluation
// methods differ just in where r comes from: a fresh draw or a stored half float.
bool IsSpline(uint32_t type)
{
    return type == ParticleDynamicProperty::SplineKeys || type == ParticleDynamicProperty::RandomSplineKeys;
}

bool NeedsRandom(uint32_t type)
{
    return type == ParticleDynamicProperty::RandomRange ||
           type == ParticleDynamicProperty::RandomLinearKeys ||
           type == ParticleDynamicProperty::RandomSplineKeys;
}
} // namespace

// Nested form of the cubic: f = 0 leaves p1, and at f = 1 the p0 and p3 terms cancel, leaving p2,
// so neighbouring segments meet at their shared key.
float CatmullRom(float p0, float p1, float p2, float p3, float f)
{
    const float cubic = 3.0f * p1 - p0 - 3.0f * p2 + p3;
    const float square = 2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3;
    return p1 + 0.5f * f * ((p2 - p0) + f * (square + f * cubic));
}

uint32_t ParticleDynamicProperty::GetStride(uint32_t type)
{
    switch (type)
    {
    case LinearKeys:
    case SplineKeys:
        return 2;
    case RandomLinearKeys:
    case RandomSplineKeys:
        return 3;
    default:
        return 0;
    }
}

uint32_t ParticleDynamicProperty::GetSearchStart(uint32_t type)
{
    // A spline segment needs one key before its start, so its earliest end key is the third: index
    // 4 for SplineKeys, 6 for RandomSplineKeys. Linear kinds start at the second key, index 2 or
    // 3.
    return IsSpline(type) ? 2 * GetStride(type) : GetStride(type);
}

uint32_t ParticleDynamicProperty::KeyCount() const
{
    const uint32_t stride = GetStride(m_eType);
    return stride == 0 ? 0 : uint32_t(m_keys.Count()) / stride;
}

float ParticleDynamicProperty::KeyValue(uint32_t k, bool second) const
{
    // Each key is its time, then one or two values. Set second just for kinds of stride 3; with
    // stride 2 that offset lands on the next key's time.
    return m_keys[int(k * GetStride(m_eType) + (second ? 2 : 1))];
}

bool ParticleDynamicProperty::FindSegment(float t, float& f, uint32_t& k) const
{
    f = 0.0f;
    k = 0;
    const uint32_t stride = GetStride(m_eType);
    if (stride == 0)
        return false;
    // The negated test also catches NaN, such as age 0 over life 0, and turns it into 0.
    if (!(t >= 0.0f))
        t = 0.0f;
    if (t > 1.0f)
        t = 1.0f;
    // Counts whole keys only, so an incomplete key at the end is never searched.
    const uint32_t floats = KeyCount() * stride;
    uint32_t i = GetSearchStart(m_eType);
    if (i >= floats)
        return false;
    // Stops at the first key not before t. With linear key times 0, 0.5 and 1, t = 0.75 ends at k
    // = 2 with f = 0.5, while t = 0.5 ends at k = 1 with f = 1.
    while (i < floats && m_keys[int(i)] < t)
        i += stride;
    if (i >= floats)
        return false;
    // The search start is at least one stride in, so the key before i exists.
    const float start = m_keys[int(i - stride)];
    const float length = m_keys[int(i)] - start;
    f = length != 0.0f ? (t - start) / length : 0.0f;
    k = i / stride;
    return true;
}

float ParticleDynamicProperty::CurveValue(float t, bool second) const
{
    float f = 0.0f;
    uint32_t k = 0;
    if (!FindSegment(t, f, k))
    {
        // The empty case must be handled first, since keys - 1 would wrap around in unsigned
        // arithmetic.
        const uint32_t keys = KeyCount();
        return keys == 0 ? m_fA : KeyValue(keys - 1, second);
    }
    if (!IsSpline(m_eType))
    {
        const float from = KeyValue(k - 1, second);
        return from + f * (KeyValue(k, second) - from);
    }
    // The search starts at the third key, so k - 2 exists; the key after the end may not.
    const uint32_t last = KeyCount() - 1;
    const uint32_t after = k + 1 <= last ? k + 1 : last;
    return CatmullRom(KeyValue(k - 2, second), KeyValue(k - 1, second), KeyValue(k, second),
                      KeyValue(after, second), f);
}

// With A = 2, B = 6 and r = 0.25, RandomRange gives 3. The key kinds with two curves use the same
// r for the whole blend, so r = 0 follows the first curve and r = 1 the second.
float ParticleDynamicProperty::EvaluateWith(float t, float r) const
{
    switch (m_eType)
    {
    case Constant:
        return m_fA;
    case RandomRange:
        return m_fA + (m_fB - m_fA) * r;
    case LinearKeys:
    case SplineKeys:
        return CurveValue(t, false);
    case RandomLinearKeys:
    case RandomSplineKeys:
    {
        const float lower = CurveValue(t, false);
        return lower + r * (CurveValue(t, true) - lower);
    }
    default:
        return 0.0f;
    }
}

float ParticleDynamicProperty::Evaluate(float t) const
{
    // Kinds without randomness draw nothing, so evaluating them leaves the generator's sequence
    // where it was.
    return EvaluateWith(t, NeedsRandom(m_eType) ? ParticleRandom::Draw() : 0.0f);
}

float ParticleDynamicProperty::EvaluateWithHalf(float t, uint16_t h) const
{
    return EvaluateWith(t, Common::HalfToFloat(h));
}

void ParticleDynamicProperty::EvaluateOverLife(ParticleArrays& arrays, uint32_t count, uint32_t step,
                                               const unsigned char* randoms, uint32_t randomStride) const
{
    unsigned char* motion = arrays.At(ParticleArrays::ARRAY_MOTION, 0);
    if (!motion)
        return;
    // A step of 0 would keep the loop on particle 0 forever.
    if (step == 0)
        step = 1;
    const uint32_t stride = arrays.GetEntryBytes(ParticleArrays::ARRAY_MOTION);
    const uint32_t end = count < arrays.GetCapacity() ? count : arrays.GetCapacity();
    for (uint32_t i = 0; i < end; i += step)
    {
        unsigned char* entry = motion + size_t(i) * stride;
        float age = 0.0f;
        float life = 0.0f;
        std::memcpy(&age, entry + ParticleArrays::kMotionAge, 4);
        std::memcpy(&life, entry + ParticleArrays::kMotionLife, 4);
        // Without randoms the half stays 0, so the random kinds give their lower bound or first
        // curve. A stored half that doesn't change keeps a particle on the same blend from one
        // call to the next.
        uint16_t half = 0;
        if (randoms)
            std::memcpy(&half, randoms + size_t(i) * randomStride, 2);
        const float value = EvaluateWithHalf(age / life, half);
        std::memcpy(entry + ParticleArrays::kMotionScratch, &value, 4);
    }
}

void ParticleDynamicProperty::Serialize(Serializer serializer)
{
    serializer.SerializeUInt(&m_eType);
    serializer.SerializeFloat(&m_fA);
    serializer.SerializeFloat(&m_fB);
    serializer.SerializeArray(m_keys);
    if (!serializer.IsReading() || serializer.HasFailed())
        return;
    // Seven floats of LinearKeys make three whole keys, so whole is 6 and one float is removed.
    const uint32_t whole = KeyCount() * GetStride(m_eType);
    // Kinds without keys leave here with their list as read; going on with whole = 0 would empty
    // it.
    if (GetStride(m_eType) == 0)
        return;
    while (uint32_t(m_keys.Count()) > whole)
        m_keys.RemoveAt(m_keys.Count() - 1);
}

bool ParticleDynamicProperty::operator==(const ParticleDynamicProperty& other) const
{
    // B and the keys count even for a kind that doesn't use them, and a NaN in any compared float
    // makes the values unequal.
    if (m_eType != other.m_eType || m_fA != other.m_fA || m_fB != other.m_fB ||
        m_keys.Count() != other.m_keys.Count())
        return false;
    for (int i = 0; i < m_keys.Count(); ++i)
        if (m_keys[i] != other.m_keys[i])
            return false;
    return true;
}
} // namespace ZorRenderer

// ParticleDynamicProperty: the animated value behind a particle tunable: a constant, a random
// pick between two bounds, or key curves (linear or Catmull-Rom), possibly two curves blended by
// a random value. Key data that cannot hold a segment reads no memory outside the keys: past the
// last key a curve keeps that key's value, missing spline control keys repeat the nearest key,
// keys of equal times give the segment's start, and too few keys give the last key's value
// (A without keys). Kinds above 5 give 0.
#pragma once

#include <cstdint>

#include "Common/Serialization/Serializer.h"
#include "Common/Utils/Array.h"

namespace ZorRenderer
{
class ParticleArrays;

class ParticleDynamicProperty
{
public:
    enum EType : uint32_t
    {
        Constant = 0,
        RandomRange = 1,
        LinearKeys = 2,
        SplineKeys = 3,
        RandomLinearKeys = 4,
        RandomSplineKeys = 5,
    };

    ParticleDynamicProperty() = default;
    explicit ParticleDynamicProperty(float constant) : m_fA(constant), m_fB(constant) {}

    // Floats per key (0 for kinds without keys) and the index where the segment search starts.
    static uint32_t GetStride(uint32_t type);
    static uint32_t GetSearchStart(uint32_t type);

    // With a fresh random value for the random kinds.
    float Evaluate(float t) const;
    float EvaluateWith(float t, float r) const;
    // With r read from a stored half float.
    float EvaluateWithHalf(float t, uint16_t h) const;
    // For particles 0, step, 2 step... below count: t = age / life, r = the half float at
    // randoms + i x randomStride; the value goes to the particle's scratch value.
    void EvaluateOverLife(ParticleArrays& arrays, uint32_t count, uint32_t step, const unsigned char* randoms,
                          uint32_t randomStride) const;
    // The segment around t (clamped to [0, 1]): its fraction f and the index k of its end key;
    // false when the keys hold no key at or after the search start, or none at or after t.
    bool FindSegment(float t, float& f, uint32_t& k) const;

    // Type, A, B, then the keys as an array of floats; a read cuts the keys to whole keys.
    void Serialize(Serializer serializer);

    bool operator==(const ParticleDynamicProperty& other) const;

    uint32_t m_eType = Constant;
    float m_fA = 0.0f;
    float m_fB = 0.0f;
    Common::TArray<float> m_keys;

private:
    uint32_t KeyCount() const;
    // The value (first value for the random kinds, second with second set) of key k.
    float KeyValue(uint32_t k, bool second) const;
    float CurveValue(float t, bool second) const;
};

// Catmull-Rom through p1 and p2, in single precision.
float CatmullRom(float p0, float p1, float p2, float p3, float f);
} // namespace ZorRenderer

namespace ZorRenderer::SerialDetail
{
template <typename T> struct MinBytes;
template <> struct MinBytes<ZorRenderer::ParticleDynamicProperty>
{
    static constexpr uint64_t value = 24;
};
} // namespace ZorRenderer::SerialDetail

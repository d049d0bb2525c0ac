// MaterialVisitor: sets one named constant of a material on the render thread, at once or
// blended from the material's current value over a duration (smoothstep).
#pragma once

#include <cstdint>
#include <string>

#include "ZorRenderer/PropertyVisitor.h"

namespace ZorRenderer
{
class MaterialVisitor : public PropertyVisitor
{
public:
    static constexpr uint32_t kMaxComponents = 16;

    // valueCount target values (at most 16 floats) for itemCount items from itemIndex of the
    // constant; the first componentCount of them blend over duration seconds (0: set at
    // once); with normalize and 3 components the blend is scaled to unit length. No more
    // items are written than 16 floats hold.
    MaterialVisitor(const char* name, const float* values, uint32_t valueCount, uint32_t itemCount,
                    uint32_t itemIndex, float duration, uint32_t componentCount, bool normalize);

    bool VisitMaterial(Material& material) override;
    float GetRemainingTime() const override { return m_duration - m_elapsed; }
    // elapsed = min(elapsed + seconds, duration); factor = (3 - 2t) t² with t = elapsed / duration.
    void Advance(float seconds) override;
    float GetFactor() const { return m_factor; }

    // 1 / sqrt(x) by the bit trick (0x5F3759DF) and one Newton step.
    static float FastInverseSqrt(float x);

private:
    std::string m_name;
    float m_target[kMaxComponents] = {};
    float m_start[kMaxComponents] = {};
    uint32_t m_itemCount;
    uint32_t m_itemIndex;
    uint32_t m_componentCount;
    bool m_normalize;
    float m_duration;
    float m_elapsed = 0.0f;
    float m_factor = 0.0f;
};
} // namespace ZorRenderer

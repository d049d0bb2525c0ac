// MaterialVisitor: the blend towards the target values.
#include "ZorRenderer/MaterialVisitor.h"

#include <algorithm>
#include <cstring>

#include "ZorRenderer/Material.h"

namespace ZorRenderer
{
MaterialVisitor::MaterialVisitor(const char* name, const float* values, uint32_t valueCount,
                                 uint32_t itemCount, uint32_t itemIndex, float duration,
                                 uint32_t componentCount, bool normalize)
    : m_name(name ? name : ""), m_itemCount(itemCount), m_itemIndex(itemIndex),
      m_componentCount(std::min(componentCount, kMaxComponents)), m_normalize(normalize), m_duration(duration)
{
    // Targets that are not supplied stay 0, and the cap keeps the copy inside m_target.
    if (values)
        std::memcpy(m_target, values, sizeof(float) * std::min(valueCount, kMaxComponents));
}

float MaterialVisitor::FastInverseSqrt(float x)
{
    const float half = 0.5f * x;
    uint32_t bits = 0;
    std::memcpy(&bits, &x, sizeof(bits));
    // For x = 4 this first guess is about 0.483, and the Newton step below brings it to about
    // 0.499, where the exact result is 0.5.
    bits = 0x5F3759DFu - (bits >> 1);
    float y = 0.0f;
    std::memcpy(&y, &bits, sizeof(y));
    return y * (1.5f - half * y * y);
}

bool MaterialVisitor::VisitMaterial(Material& material)
{
    Material::StreamBuffer& block = material.GetStreamBuffer();
    if (!block.GetLayout())
        return true;
    // No more items than the visitor's 16 floats hold.
    const uint32_t itemSize = block.GetValue(m_name.c_str(), nullptr, 0, 0);
    if (itemSize == 0)
        return true;
    // With 16-byte items at most 64 / 16 = 4 are written; an item larger than 64 bytes gives 0 and
    // nothing is written.
    const uint32_t items = std::min<uint32_t>(m_itemCount, uint32_t(sizeof(m_target)) / itemSize);
    float values[kMaxComponents] = {};
    std::memcpy(values, m_target, sizeof(values));
    if (m_duration > 0.0f)
    {
        // The start values are read only until time has advanced, so later visits blend from a
        // fixed start and not from their own output.
        if (m_elapsed == 0.0f)
            block.GetValue(m_name.c_str(), m_start, items, m_itemIndex);
        // Components past m_componentCount keep their target value from the copy above.
        for (uint32_t i = 0; i < m_componentCount; ++i)
            values[i] = m_target[i] * m_factor + (1.0f - m_factor) * m_start[i];
        if (m_normalize && m_componentCount == 3)
        {
            // A zero vector stays zero, as the estimate for 0 is large but finite.
            const float scale =
                FastInverseSqrt(values[0] * values[0] + values[1] * values[1] + values[2] * values[2]);
            for (uint32_t i = 0; i < 3; ++i)
                values[i] *= scale;
        }
    }
    // Touch is left out when the constant is absent, as SetValue then returns 0.
    if (items != 0 && block.SetValue(m_name.c_str(), values, items, m_itemIndex) != 0)
        material.Touch();
    return true;
}

void MaterialVisitor::Advance(float seconds)
{
    m_elapsed = std::min(m_elapsed + seconds, m_duration);
    // No duration counts as finished, which also avoids dividing by zero. At t = 0.25 the factor
    // is 2.5 * 0.0625 = 0.15625.
    const float t = m_duration > 0.0f ? m_elapsed / m_duration : 1.0f;
    m_factor = (3.0f - 2.0f * t) * t * t;
}
} // namespace ZorRenderer

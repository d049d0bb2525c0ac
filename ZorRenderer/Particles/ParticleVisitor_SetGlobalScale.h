// ParticleVisitor_SetGlobalScale: hands the particle layouts of a link its carrier's scale.
// Without a layout visited, the scale is not applied.
#pragma once

#include "ZorRenderer/PropertyVisitor.h"

namespace ZorRenderer
{
class ParticleVisitor_SetGlobalScale : public PropertyVisitor
{
public:
    explicit ParticleVisitor_SetGlobalScale(float scale) : m_fScale(scale) {}

    float GetScale() const { return m_fScale; }
    // A visited layout took the scale.
    bool HasAppliedScale() const { return m_bApplied; }

protected:
    float m_fScale;
    bool m_bApplied = false;
};
} // namespace ZorRenderer

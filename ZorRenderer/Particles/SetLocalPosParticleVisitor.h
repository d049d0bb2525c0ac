// SetLocalPosParticleVisitor: hands the particle systems of a link the world position its
// carrier computed for it (a child list's entry with the local-position flag).
#pragma once

#include "Common/Math/Vector3.h"
#include "ZorRenderer/PropertyVisitor.h"

namespace ZorRenderer
{
class SetLocalPosParticleVisitor : public PropertyVisitor
{
public:
    explicit SetLocalPosParticleVisitor(const Common::Vector3& position) : m_position(position) {}

    const Common::Vector3& GetPosition() const { return m_position; }

private:
    Common::Vector3 m_position;
};
} // namespace ZorRenderer

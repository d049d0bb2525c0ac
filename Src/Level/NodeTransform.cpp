// NodeTransform compositions.
#include "Src/Level/NodeTransform.h"

namespace Gnar
{
NodeTransform NodeTransform::Place(const NodeTransform& local) const
{
    return {m_rotation.Multiply(local.m_rotation),
            m_position.Plus(m_rotation.RotateVector(local.m_position))};
}

NodeTransform NodeTransform::ContentOf(const Common::Quaternion& rotation,
                                       const Common::Vector3& position) const
{
    return {rotation.Multiply(m_rotation), m_position.Plus(position)};
}

NodeTransform MakeTransform(const Common::Quaternion& rotation, const Common::Vector3& position)
{
    return {rotation, position};
}

NodeTransform InverseTransform(const NodeTransform& transform)
{
    const Common::Quaternion conjugate = transform.m_rotation.Conjugate();
    return {conjugate, conjugate.RotateVector(transform.m_position.Scale(-1.0f))};
}
} // namespace Gnar

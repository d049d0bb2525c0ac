// Link: a render object's place in the scene (fixed-point position, rotation, uniform scale)
// and its hidden flag, as the game sets them. This build keeps the values; no octree files it.
#pragma once

#include "Common/Math/FixedVector3.h"
#include "Common/Math/Quaternion.h"

namespace ZorRenderer
{
class Link
{
public:
    float GetScale() const { return m_fScale; }
    void SetScale(float scale) { m_fScale = scale; }
    void SetPosition(const Common::FixedVector3& position) { m_position = position; }
    void SetRotation(const Common::Quaternion& rotation) { m_rotation = rotation; }
    // True hides the link.
    void SetHidden(bool hidden) { m_bHidden = hidden; }
    void Hide() { m_bHidden = true; }
    void Show() { m_bHidden = false; }

    bool IsHidden() const { return m_bHidden; }
    const Common::FixedVector3& GetPosition() const { return m_position; }
    const Common::Quaternion& GetRotation() const { return m_rotation; }

private:
    Common::FixedVector3 m_position;
    Common::Quaternion m_rotation;
    float m_fScale = 1.0f;
    bool m_bHidden = false;
};
} // namespace ZorRenderer

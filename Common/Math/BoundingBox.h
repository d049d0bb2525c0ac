// BoundingBox: an axis-aligned box with a state: empty, finite or unbounded.
#pragma once

#include <cstdint>

#include "Common/Math/Vector3.h"

namespace Common
{
class BoundingBox
{
public:
    enum EState : int32_t
    {
        Empty = 0,
        Finite = 1,
        Unbounded = 2,
    };

    // An empty box with the corners (-0.5, -0.5, -0.5) and (0.5, 0.5, 0.5): the first added
    // point replaces them.
    BoundingBox() = default;
    BoundingBox(const Vector3& minimum, const Vector3& maximum, EState state)
        : m_vMin(minimum), m_vMax(maximum), m_iState(state)
    {
    }

    // Empty: the box becomes the point; finite: grows to hold it; unbounded: unchanged.
    void AddPoint(const Vector3& p);
    // A finite box copies corners and state; an empty or unbounded one only its state.
    void Assign(const BoundingBox& other);
    void SetUnbounded() { m_iState = Unbounded; }

    const Vector3& GetMin() const { return m_vMin; }
    const Vector3& GetMax() const { return m_vMax; }
    EState GetState() const { return m_iState; }

private:
    Vector3 m_vMin{-0.5f, -0.5f, -0.5f};
    Vector3 m_vMax{0.5f, 0.5f, 0.5f};
    EState m_iState = Empty;
};
} // namespace Common

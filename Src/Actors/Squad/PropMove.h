// CPropMove: a timed straight move of a placed thing (a pet's or a room prop's render object, a
// dungeon prop's level element) toward a target point at a fixed speed. The owner's lockstep
// step advances the simulated position with MoveTowards; the frame update carries the object
// after it and turns it toward its way. Only the simulated position is game state.
#pragma once

#include <cmath>
#include <cstdint>

#include "Common/Math/FixedVector3.h"
#include "Common/Math/Quaternion.h"
#include "Common/Math/Scalar.h"
#include "Common/Math/Vector3.h"
#include "Common/Serialization/Serializer.h"
#include "Src/Gfx/Object.h"
#include "Src/Level/LevelNodeElement.h"

namespace Gnar
{
// Advances position toward target by at most speed x dt x 0.001 world units; true (and the
// position exactly on the target) once it is there.
bool MoveTowards(const Common::FixedVector3& target, Common::FixedVector3& position, float speed, float dt);
// The turn of one frame toward the wanted yaw: the difference wrapped into [-pi, pi], times
// frameMs x 0.001 x 4, no larger than the difference itself.
float YawTurn(float currentYaw, float wantedYaw, float frameMs);
// The angle of a rotation about the Z axis, signed by the axis.
float YawOf(const Common::Quaternion& rotation);

// How a move reads and places what it moves.
inline Common::FixedVector3 PlacedPosition(const Gfx::CObject& object)
{
    return object.GetLink().GetPosition();
}
inline void Place(Gfx::CObject& object, const Common::FixedVector3& position)
{
    object.GetLink().SetPosition(position);
}
inline Common::Quaternion PlacedRotation(const Gfx::CObject& object)
{
    return object.GetLink().GetRotation();
}
inline void Turn(Gfx::CObject& object, const Common::Quaternion& rotation)
{
    object.GetLink().SetRotation(rotation);
}
inline Common::FixedVector3 PlacedPosition(const CLevelNodeElement& element)
{
    return Common::FixedVector3::FromVector3(element.GetPosition());
}
inline void Place(CLevelNodeElement& element, const Common::FixedVector3& position)
{
    element.SetPosition(position.ToVector3());
}
inline Common::Quaternion PlacedRotation(const CLevelNodeElement& element)
{
    return element.GetRotation();
}
inline void Turn(CLevelNodeElement& element, const Common::Quaternion& rotation)
{
    element.SetRotation(rotation);
}

template <typename T> class CPropMove
{
public:
    // speed, group, item, from, to, orient, object: the simulated position starts at from; an
    // oriented move faces from the object's placed position toward to, in the ground plane.
    void Start(float speed, int32_t group, int32_t item, const Common::FixedVector3& from,
               const Common::FixedVector3& to, bool orient, T* object)
    {
        m_position = from;
        m_target = to;
        m_fSpeed = speed;
        m_iGroup = group;
        m_iItem = item;
        m_pObject = object;
        m_bFinished = false;
        m_bOrient = orient;
        if (!orient)
            return;
        const Common::FixedVector3 placed = object ? PlacedPosition(*object) : from;
        Common::Vector3 way = to.Subtract(placed).ToVector3();
        way.z = 0.0f;
        const float length = std::sqrt(way.x * way.x + way.y * way.y);
        m_direction =
            length > 0.0f ? Common::Vector3{way.x / length, way.y / length, 0.0f} : Common::Vector3{};
    }
    // The lockstep step: true once the simulated position has reached the target.
    bool Step(float stepMs)
    {
        if (!m_bFinished)
            m_bFinished = MoveTowards(m_target, m_position, m_fSpeed, stepMs);
        return m_bFinished;
    }
    // Stops where the simulated position stands: the next step finds the target reached.
    void Stop() { m_target = m_position; }
    // The frame: the object follows toward the target at the move's speed and turns toward its way.
    void Update(float frameMs)
    {
        if (!m_pObject)
            return;
        Common::FixedVector3 placed =
            Common::FixedVector3::FromVector3(PlacedPosition(*m_pObject).ToVector3());
        MoveTowards(m_target, placed, m_fSpeed, frameMs);
        Place(*m_pObject, Common::FixedVector3::FromVector3(placed.ToVector3()));
        if (!m_bOrient)
            return;
        const float current = YawOf(PlacedRotation(*m_pObject));
        const float wanted = Common::Atan2(m_direction.y, m_direction.x) - Common::Atan2(-1.0f, 0.0f);
        const float yaw = current + YawTurn(current, wanted, frameMs);
        Turn(*m_pObject, Common::Quaternion::FromAxisAngle(yaw, {0.0f, 0.0f, 1.0f}));
    }
    // target, position (3 x int64 each), speed, finished, orient, direction (3 floats), group,
    // item; the object is bound again by the owner.
    void Serialize(ZorRenderer::Serializer s)
    {
        s.SerializeFixedVec3(&m_target);
        s.SerializeFixedVec3(&m_position);
        s.SerializeFloat(&m_fSpeed);
        s.SerializeBool(&m_bFinished);
        s.SerializeBool(&m_bOrient);
        s.SerializeVec3(&m_direction);
        s.SerializeInteger(&m_iGroup);
        s.SerializeInteger(&m_iItem);
    }
    // A restored move: on its object again, its flags cleared.
    void Rebind(T* object)
    {
        m_pObject = object;
        m_bFinished = false;
        m_bOrient = false;
    }

    T* GetObject() const { return m_pObject; }
    const Common::FixedVector3& GetTarget() const { return m_target; }
    const Common::FixedVector3& GetPosition() const { return m_position; }
    float GetSpeed() const { return m_fSpeed; }
    bool IsFinished() const { return m_bFinished; }
    bool IsOriented() const { return m_bOrient; }
    const Common::Vector3& GetDirection() const { return m_direction; }
    int32_t GetGroup() const { return m_iGroup; }
    int32_t GetItem() const { return m_iItem; }

private:
    T* m_pObject = nullptr; // not owned
    Common::FixedVector3 m_target;
    Common::FixedVector3 m_position;
    float m_fSpeed = 0.0f;
    bool m_bFinished = true;
    bool m_bOrient = false;
    Common::Vector3 m_direction;
    int32_t m_iGroup = 0;
    int32_t m_iItem = 0;
};
} // namespace Gnar

// The collider and rotator records of a particle layout. Each is stored as its fixed number of
// little-endian bytes whatever the stream's byte order, written and read field by field.
#pragma once

#include <cstdint>

#include "Common/Math/Vector3.h"
#include "Common/Serialization/Serializer.h"
#include "ZorRenderer/Particles/ParticleDynamicProperty.h"

namespace ZorRenderer
{
// Collision responses.
enum EParticleResponse : int32_t
{
    PARTICLE_BOUNCE = 0,
    PARTICLE_SLIDE = 1,
    PARTICLE_STOP = 2,
};

// 24 bytes: centre, bounce factor, response, squared radius.
struct stSphereCollision
{
    static constexpr uint32_t kBytes = 24;
    Common::Vector3 m_vCentre;
    float m_fBounce = 0.0f;
    int32_t m_iResponse = PARTICLE_BOUNCE;
    float m_fRadiusSquared = 0.0f;

    void Serialize(Serializer serializer);
    bool operator==(const stSphereCollision&) const = default;
};

// 32 bytes: centre, bounce factor, response, half extents.
struct stBoxCollision
{
    static constexpr uint32_t kBytes = 32;
    Common::Vector3 m_vCentre;
    float m_fBounce = 0.0f;
    int32_t m_iResponse = PARTICLE_BOUNCE;
    Common::Vector3 m_vHalfExtent;

    void Serialize(Serializer serializer);
    bool operator==(const stBoxCollision&) const = default;
};

// 32 bytes: a point of the plane, bounce factor, response, normal.
struct stPlaneCollision
{
    static constexpr uint32_t kBytes = 32;
    Common::Vector3 m_vPoint;
    float m_fBounce = 0.0f;
    int32_t m_iResponse = PARTICLE_BOUNCE;
    Common::Vector3 m_vNormal;

    void Serialize(Serializer serializer);
    bool operator==(const stPlaneCollision&) const = default;
};

// 40 bytes: the angular speed's type, A and B, three key-list words (written 0, ignored when
// read: a rotator's speed keeps no keys), the axis, a flag byte and 3 bytes of padding.
struct stGeometryRotator
{
    static constexpr uint32_t kBytes = 40;
    ParticleDynamicProperty m_speed;
    Common::Vector3 m_vAxis;
    uint8_t m_bFlag = 0;

    void Serialize(Serializer serializer);
    bool operator==(const stGeometryRotator&) const = default;
};
} // namespace ZorRenderer

namespace ZorRenderer::SerialDetail
{
template <typename T> struct MinBytes;
template <> struct MinBytes<ZorRenderer::stSphereCollision>
{
    static constexpr uint64_t value = ZorRenderer::stSphereCollision::kBytes;
};
template <> struct MinBytes<ZorRenderer::stBoxCollision>
{
    static constexpr uint64_t value = ZorRenderer::stBoxCollision::kBytes;
};
template <> struct MinBytes<ZorRenderer::stPlaneCollision>
{
    static constexpr uint64_t value = ZorRenderer::stPlaneCollision::kBytes;
};
template <> struct MinBytes<ZorRenderer::stGeometryRotator>
{
    static constexpr uint64_t value = ZorRenderer::stGeometryRotator::kBytes;
};
} // namespace ZorRenderer::SerialDetail

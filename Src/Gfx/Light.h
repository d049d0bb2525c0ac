// CLight: a light of the deferred renderer as the game keeps it without a device: its kind
// (point, shadow-mapped point, cube), colour and intensity, position and direction, size,
// octree, the shadow values the shadow-light manager reads and the light's scene link.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Common/Math/FixedVector3.h"
#include "Common/Math/Vector3.h"
#include "Common/Math/Vector4.h"
#include "ZorRenderer/Link.h"

namespace Common
{
class CRandom;
}

namespace Gnar::Gfx
{
class CLight
{
public:
    static constexpr int32_t kPoint = 0;
    static constexpr int32_t kShadowPoint = 1;
    static constexpr int32_t kCube = 2;

    // A point light (kind 0 or 1) or a cube light of no extent (kind 2); any other kind is
    // reported ("Unknown Light type") and builds nothing drawable. The link is shown, scaled
    // by the size and placed at the position.
    CLight(const Common::Vector3& colour, int32_t kind, const Common::FixedVector3& position, float intensity,
           float size, int32_t octree);
    CLight(const CLight&) = delete;
    CLight& operator=(const CLight&) = delete;

    // Moves the light and its link; a shadow light also updates its shadow values.
    void SetPosition(const Common::FixedVector3& position);
    // Kinds 1 and 2 only: stores the direction as given and chooses the up vector; a shadow
    // light then updates its shadow values.
    void SetDirection(const Common::Vector3& direction);
    // Kind 1 only: recomputes the shadow fade value the light's shader reads.
    void UpdateShadowMaterial();
    // One flicker step of elapsedMs: the intensity rises by a drawn amount of up to 0.25 at 1
    // per second, then falls back to the base intensity at the same rate, and a new rise is
    // drawn from random (a cosmetic generator: it never decides the game). The size stays.
    void UpdateFlicker(float elapsedMs, Common::CRandom& random);

    int32_t GetKind() const { return m_iKind; }
    bool IsDrawable() const { return m_bDrawable; }
    // Red, green, blue and intensity: the "PLIGHT_COLOR" its material draws with.
    const Common::Vector4& GetColour() const { return m_colour; }
    void SetColour(const Common::Vector4& colour) { m_colour = colour; }
    const Common::FixedVector3& GetPosition() const { return m_position; }
    const Common::Vector3& GetDirection() const { return m_direction; }
    const Common::Vector3& GetUp() const { return m_up; }
    float GetSize() const { return m_fSize; }
    // The intensity at construction, which a flicker falls back to.
    float GetBaseIntensity() const { return m_fBaseIntensity; }
    int32_t GetOctree() const { return m_iOctree; }
    // A named parameter of the light's material besides its colour: the last value set, or
    // null when none was.
    void SetMaterialVec4(const char* name, const Common::Vector4& value);
    const Common::Vector4* FindMaterialVec4(const char* name) const;
    const ZorRenderer::Link& GetLink() const { return m_link; }
    ZorRenderer::Link& GetLink() { return m_link; }
    // The shadow fade value: with half shadow -fade (shadowed) or -1, without fade or 1.
    float GetFadeShadow() const { return m_fFadeShadow; }
    // How often the shadow values were recomputed.
    uint32_t GetShadowMaterialUpdates() const { return m_uShadowUpdates; }

    // Values the level's point-light node sets.
    float m_fPriority = 0.0f;
    bool m_bHalfShadow = false;
    bool m_bFlicker = false;
    // Shadow-light manager state: fade and whether the light holds a shadow map.
    float m_fFade = 2.0f;
    bool m_bShadowed = true;

private:
    Common::FixedVector3 m_position;
    Common::Vector3 m_direction{0.0f, 0.0f, -1.0f};
    Common::Vector3 m_up{0.0f, 1.0f, 0.0f};
    Common::Vector4 m_colour;
    int32_t m_iKind = kPoint;
    float m_fSize = 0.0f;
    // What a flicker has still to rise (below 0 while it falls back).
    float m_fPendingIntensity = 0.0f;
    float m_fBaseIntensity = 0.0f;
    int32_t m_iOctree = 0;
    bool m_bDrawable = false;
    float m_fFadeShadow = 1.0f;
    uint32_t m_uShadowUpdates = 0;
    std::vector<std::pair<std::string, Common::Vector4>> m_materialParameters;
    ZorRenderer::Link m_link;
};
} // namespace Gnar::Gfx

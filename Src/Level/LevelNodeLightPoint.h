// CLevelNodeLightPoint (type 3): a point light of the level. Instantiated into an octree it
// makes its light; a shadow-mapped light of a dungeon's own file (not one placed with a room)
// goes on the world's list of shadow-casting point lights while it lives.
#pragma once

#include <cstdint>
#include <memory>

#include "Common/Math/Vector3.h"
#include "Src/Level/LevelNode.h"

namespace Gnar
{
namespace Gfx
{
class CLight;
}

class CLevelNodeLightPoint : public CLevelNode
{
public:
    static constexpr int32_t kType = 3;

    // RED, BLUE and GREEN (the colour's first, second and third values), DIRECTION,
    // INTENSITY (1.0), RADIUS, PRIORITY, HALFSHADOW, TYPE_LIGHT (strtoul), ENABLE, SHAKE.
    CLevelNodeLightPoint(const TiXmlElement& element, int32_t type);
    // The values of source without its light; instantiated when the octree is 0 or more.
    CLevelNodeLightPoint(const CLevelNodeLightPoint& source, int32_t octree, int32_t type);
    // Takes the light off the world's shadow list when it is there, and deletes it.
    ~CLevelNodeLightPoint() override;

    // Stores the position and moves the light.
    void SetPosition(const Common::Vector3& position) override;
    // Stores the rotation; a shadow light's direction turns from the old rotation to the new.
    void SetRotation(const Common::Quaternion& rotation) override;
    // TYPE_LIGHT, RED, BLUE, GREEN, INTENSITY, RADIUS, ENABLE, DIRECTION, PRIORITY,
    // HALFSHADOW, SHAKE after the common children.
    TiXmlElement* WriteXml(const Common::Vector3& origin) const override;
    // Makes the light once, in an octree of 0 or more.
    void Instantiate(int32_t octree) override;

    const Common::Vector3& GetColour() const { return m_colour; }
    const Common::Vector3& GetDirection() const { return m_direction; }
    float GetIntensity() const { return m_fIntensity; }
    // The intensity, and the alpha of the light's colour with it; the light's material draws
    // with that colour ("PLIGHT_COLOR").
    void SetIntensity(float intensity);
    float GetRadius() const { return m_fRadius; }
    float GetPriority() const { return m_fPriority; }
    bool IsHalfShadow() const { return m_bHalfShadow; }
    uint32_t GetLightKind() const { return m_uKind; }
    bool IsEnabled() const { return m_bEnabled; }
    bool IsShake() const { return m_bShake; }
    bool IsPlacedWithRoom() const { return m_bPlacedWithRoom; }
    // The light, null until instantiated.
    Gfx::CLight* GetLight() const { return m_pLight.get(); }

private:
    // Whether the light is one of the world's shadow-casting point lights.
    bool IsListedShadowLight() const;

    Common::Vector3 m_colour;
    Common::Vector3 m_direction;
    float m_fIntensity = 1.0f;
    float m_fRadius = 0.0f;
    float m_fPriority = 0.0f;
    bool m_bHalfShadow = false;
    uint32_t m_uKind = 0;
    std::unique_ptr<Gfx::CLight> m_pLight;
    bool m_bEnabled = false;
    bool m_bPlacedWithRoom = false;
    bool m_bShake = false;
};
} // namespace Gnar

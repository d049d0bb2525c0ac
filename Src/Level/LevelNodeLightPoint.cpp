// Point-light level nodes.
#include "Src/Level/LevelNodeLightPoint.h"

#include <tinyxml.h>

#include "Common/Math/FixedVector3.h"
#include "Src/Gfx/Light.h"
#include "Src/Gfx/World.h"
#include "Src/Level/Level.h"
#include "Src/Level/LevelXml.h"

namespace Gnar
{
// Makes a render light from the values of a level file and keeps it in step with the node's
// position, rotation and intensity. The node owns the light, while the world's shadow list gets a
// bare pointer to it, so the destructor must take it off that list before the light is freed.
// Instantiate records whether a room was being placed, and IsListedShadowLight uses that record
// both when listing and when removing, so the two decisions agree.
CLevelNodeLightPoint::CLevelNodeLightPoint(const TiXmlElement& element, int32_t type)
    : CLevelNode(element, type),
      m_colour(ReadLevelFloat(element, "RED", 0.0f), ReadLevelFloat(element, "BLUE", 0.0f),
               ReadLevelFloat(element, "GREEN", 0.0f)),
      m_direction(ReadLevelVector(element, "DIRECTION", {})),
      m_fIntensity(ReadLevelFloat(element, "INTENSITY", 1.0f)),
      m_fRadius(ReadLevelFloat(element, "RADIUS", 0.0f)),
      m_fPriority(ReadLevelFloat(element, "PRIORITY", 0.0f)),
      m_bHalfShadow(ReadLevelBool(element, "HALFSHADOW", false)),
      m_uKind(ReadLevelUInt(element, "TYPE_LIGHT")), m_bEnabled(ReadLevelBool(element, "ENABLE", false)),
      m_bShake(ReadLevelBool(element, "SHAKE", false))
{
}

CLevelNodeLightPoint::CLevelNodeLightPoint(const CLevelNodeLightPoint& source, int32_t octree, int32_t type)
    : CLevelNode(source, type), m_colour(source.m_colour), m_direction(source.m_direction),
      m_fIntensity(source.m_fIntensity), m_fRadius(source.m_fRadius), m_fPriority(source.m_fPriority),
      m_bHalfShadow(source.m_bHalfShadow), m_uKind(source.m_uKind), m_bEnabled(source.m_bEnabled),
      m_bShake(source.m_bShake)
{
    // The copy starts with no light of its own, so Instantiate does not stop at its check for an
    // existing one.
    if (octree >= 0)
        Instantiate(octree);
}

CLevelNodeLightPoint::~CLevelNodeLightPoint()
{
    // A light that was not listed needs no step here; the unique_ptr frees it after this body.
    if (!IsListedShadowLight())
        return;
    // This must come before m_pLight is destroyed, or the world would keep a pointer to a deleted
    // light.
    if (Gfx::CWorld* world = GetWorld())
        world->RemoveLight(m_pLight.get());
}

bool CLevelNodeLightPoint::IsListedShadowLight() const
{
    // The kind is asked of the light itself, not of m_uKind, and without a light the answer is
    // false. The answer must not change between Instantiate and the destructor, so
    // m_bPlacedWithRoom has to stay as Instantiate set it.
    return m_pLight && m_pLight->GetKind() == Gfx::CLight::kShadowPoint && !m_bPlacedWithRoom;
}

void CLevelNodeLightPoint::SetPosition(const Common::Vector3& position)
{
    CLevelNode::SetPosition(position);
    if (m_pLight)
        m_pLight->SetPosition(Common::FixedVector3::FromVector3(position));
}

void CLevelNodeLightPoint::SetRotation(const Common::Quaternion& rotation)
{
    // Read before the base call, which replaces the stored rotation.
    const Common::Quaternion old = GetRotation();
    CLevelNode::SetRotation(rotation);
    if (m_pLight && m_pLight->GetKind() == Gfx::CLight::kShadowPoint)
        m_pLight->SetDirection(rotation.RotateVector(old.Inverse().RotateVector(m_direction)));
}

TiXmlElement* CLevelNodeLightPoint::WriteXml(const Common::Vector3& origin) const
{
    TiXmlElement* element = CLevelNode::WriteXml(origin);
    AddLevelUInt(*element, "TYPE_LIGHT", m_uKind);
    // The colour's x, y and z are written as RED, BLUE and GREEN, the order the constructor reads
    // them in: RED 1, BLUE 2, GREEN 3 is the colour (1, 2, 3). Changing the order on one side
    // alone would swap two channels on each save and load.
    AddLevelFloat(*element, "RED", m_colour.x);
    AddLevelFloat(*element, "BLUE", m_colour.y);
    AddLevelFloat(*element, "GREEN", m_colour.z);
    AddLevelFloat(*element, "INTENSITY", m_fIntensity);
    AddLevelFloat(*element, "RADIUS", m_fRadius);
    AddLevelText(*element, "ENABLE", m_bEnabled ? "true" : "false");
    AddLevelVector(*element, "DIRECTION", m_direction);
    AddLevelFloat(*element, "PRIORITY", m_fPriority);
    AddLevelText(*element, "HALFSHADOW", m_bHalfShadow ? "true" : "false");
    AddLevelText(*element, "SHAKE", m_bShake ? "true" : "false");
    return element;
}

void CLevelNodeLightPoint::Instantiate(int32_t octree)
{
    // A second call changes nothing, even with another octree, so the light stays in the octree it
    // was made in.
    if (m_pLight || octree < 0)
        return;
    const CLevel* level = CLevel::GetCurrent();
    // Taken at this moment because the level's placing state is only asked here; it must be set
    // before IsListedShadowLight is called below. Without a current level it is false.
    m_bPlacedWithRoom = level && level->IsPlacingRoom();
    m_pLight = std::make_unique<Gfx::CLight>(m_colour, int32_t(m_uKind),
                                             Common::FixedVector3::FromVector3(GetPosition()), m_fIntensity,
                                             m_fRadius, octree);
    const bool shadow = m_pLight->GetKind() == Gfx::CLight::kShadowPoint;
    if (shadow)
    {
        m_pLight->SetDirection(m_direction);
        m_pLight->m_fPriority = m_fPriority;
        m_pLight->m_bHalfShadow = m_bHalfShadow;
        // Comes after the direction, priority and half-shadow flag are set, so that the update
        // works on the final values.
        m_pLight->UpdateShadowMaterial();
    }
    if (Gfx::CWorld* world = GetWorld(); world && IsListedShadowLight())
        world->AddLight(m_pLight.get());
    // SHAKE on a light of another kind is kept and saved, but does not make it flicker.
    m_pLight->m_bFlicker = m_bShake && shadow;
}
void CLevelNodeLightPoint::SetIntensity(float intensity)
{
    m_fIntensity = intensity;
    // Before the light exists the stored value is enough, since Instantiate passes m_fIntensity to
    // the new light.
    if (!m_pLight)
        return;
    // The intensity travels in w; starting from the light's current colour keeps x, y and z as
    // they are.
    Common::Vector4 colour = m_pLight->GetColour();
    colour.w = intensity;
    m_pLight->SetColour(colour);
    m_pLight->SetMaterialVec4("PLIGHT_COLOR", colour);
}
} // namespace Gnar

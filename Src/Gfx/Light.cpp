// CLight: construction, moves, direction, the shadow values and the flicker.
#include "Src/Gfx/Light.h"

#include <algorithm>
#include <cmath>

#include "Common/Assert.h"
#include "Common/Random.h"

namespace Gnar::Gfx
{
CLight::CLight(const Common::Vector3& colour, int32_t kind, const Common::FixedVector3& position,
               float intensity, float size, int32_t octree)
    : m_position(position), m_colour(colour.x, colour.y, colour.z, intensity), m_iKind(kind), m_fSize(size),
      m_fBaseIntensity(intensity), m_iOctree(octree)
{
    // An unknown kind returns before m_bDrawable is set, so its link is not shown, scaled or
    // placed here, though the initialisers have already stored its colour, size and base
    // intensity.
    if (kind != kPoint && kind != kShadowPoint && kind != kCube)
    {
        Common::ShowAssert("Unknown Light type");
        return;
    }
    m_bDrawable = true;
    m_link.Show();
    m_link.SetScale(size);
    m_link.SetPosition(position);
    if (kind == kShadowPoint)
        UpdateShadowMaterial();
}

void CLight::SetPosition(const Common::FixedVector3& position)
{
    // The report does not stop the move: a light that is not drawable still takes the position,
    // and so does its link.
    if (!m_bDrawable)
        Common::ShowAssert("Material not init");
    m_position = position;
    m_link.SetPosition(position);
    if (m_iKind == kShadowPoint)
        UpdateShadowMaterial();
}

void CLight::SetDirection(const Common::Vector3& direction)
{
    if (m_iKind != kShadowPoint && m_iKind != kCube)
    {
        Common::ShowAssert(
            "Can't change the Direction on this light, it have to be a LightPointSM or LightCube");
        return;
    }
    m_direction = direction;
    // A copy is normalised so that the dot product below is a cosine; m_direction keeps the length
    // it was given.
    Common::Vector3 normalised = direction;
    normalised.Normalize();
    // The up vector must not run nearly parallel to the direction. (0, 0, -5) normalises to z =
    // -1, which passes 0.9, so up becomes Y; (1, 0, 1) gives about 0.71 and keeps Z.
    const bool nearVertical = std::fabs(normalised.Dot({0.0f, 0.0f, 1.0f})) > 0.9f;
    m_up = nearVertical ? Common::Vector3(0.0f, 1.0f, 0.0f) : Common::Vector3(0.0f, 0.0f, 1.0f);
    if (m_iKind == kShadowPoint)
        UpdateShadowMaterial();
}

void CLight::SetMaterialVec4(const char* name, const Common::Vector4& value)
{
    // A null name is stored under the empty key. FindMaterialVec4 finds that value by "" but
    // returns null for a null name.
    const std::string key = name ? name : "";
    for (auto& parameter : m_materialParameters)
        if (parameter.first == key)
        {
            parameter.second = value;
            return;
        }
    m_materialParameters.emplace_back(key, value);
}

const Common::Vector4* CLight::FindMaterialVec4(const char* name) const
{
    for (const auto& parameter : m_materialParameters)
        if (name && parameter.first == name)
            return &parameter.second;
    return nullptr;
}

void CLight::UpdateShadowMaterial()
{
    if (m_iKind != kShadowPoint)
    {
        Common::ShowAssert("This must be a shadow light");
        return;
    }
    // The sign carries the half-shadow flag and the size carries the fade: shadowed with fade 0.5
    // and half shadow gives -0.5. The inputs are public fields, so a change to them shows after
    // the next call.
    const float fade = m_bShadowed ? m_fFade : 1.0f;
    m_fFadeShadow = m_bHalfShadow ? -fade : fade;
    ++m_uShadowUpdates;
}

void CLight::UpdateFlicker(float elapsedMs, Common::CRandom& random)
{
    constexpr float kRisePerDraw = 1.0f / 400.0f;
    const float rate = elapsedMs * 0.001f;
    const float intensity = m_colour.w;
    if (m_fPendingIntensity > 0.0f)
    {
        // The clamp lands exactly on the target: with 0.01 still to rise and a 16 ms step (0.016),
        // the light rises 0.01 and the remainder becomes 0, which lets the next call start the
        // fall.
        const float step = std::min(rate, m_fPendingIntensity);
        m_fPendingIntensity -= step;
        m_colour.w = intensity + step;
        return;
    }
    if (intensity > m_fBaseIntensity)
    {
        const float step = std::min(rate, intensity - m_fBaseIntensity);
        m_fPendingIntensity -= step;
        m_colour.w = intensity - step;
        return;
    }
    // Reached at or below the base intensity with nothing left to rise. This call draws the rise
    // without moving the light: a draw of 100 gives 0.25.
    m_fPendingIntensity = float(random.Rand32Range(100, 0)) * kRisePerDraw;
}
} // namespace Gnar::Gfx

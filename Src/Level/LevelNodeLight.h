// CLevelNodeLight (type 16): a dungeon's global lighting: the sun and directional light and
// the five bloom values, handed to the ground of the dungeon node it belongs to.
#pragma once

#include <cstdint>

#include "Common/Math/Vector3.h"
#include "Src/Gfx/Ground.h"
#include "Src/Level/LevelNode.h"

namespace Gnar
{
class CLevelNodeLight : public CLevelNode
{
public:
    static constexpr int32_t kType = 16;

    struct SLight
    {
        Common::Vector3 m_sunColour;
        float m_fSunIntensity = 0.0f;
        Common::Vector3 m_directionalColour;
        float m_fDirectionalIntensity = 0.0f;
        Common::Vector3 m_direction;
        int32_t m_iLightType = 0;
    };
    // Luminance, middle grey, white cut-off, radius, fall-off.
    struct SBloom
    {
        float m_afValues[Gfx::CGround::kBloomValues] = {};
    };

    // SunColor, SunIntensity, DirectionalColor, DirectionalIntensity, DirectionalDir
    // ((-1, -1, -1) normalised when absent), LightType (atoi), then the Bloom children.
    CLevelNodeLight(const TiXmlElement& element, int32_t type);
    // Both records of source; instantiated when the octree is 0 or more.
    CLevelNodeLight(const CLevelNodeLight& source, int32_t octree, int32_t type);

    // The records' children in their order after the common ones.
    TiXmlElement* WriteXml(const Common::Vector3& origin) const override;
    // In an octree of 0 or more, under a dungeon node with a ground: the ground's sun light
    // and bloom values become the node's.
    void Instantiate(int32_t octree) override;

    const SLight& GetLight() const { return m_light; }
    const SBloom& GetBloom() const { return m_bloom; }

private:
    SLight m_light;
    SBloom m_bloom;
};
} // namespace Gnar

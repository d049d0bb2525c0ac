// Global-light level nodes.
#include "Src/Level/LevelNodeLight.h"

#include <tinyxml.h>

#include "Src/Level/LevelNodeDungeon.h"
#include "Src/Level/LevelXml.h"

namespace Gnar
{
namespace
{
// Moves a dungeon's global lighting from the level XML to the dungeon's ground. The node keeps two
// plain records, light and bloom, which are read, copied and written without touching the ground;
// only Instantiate hands them over, and it finds the ground through the parent node. These strings
// are the XML child names for both reading and writing, and their index is the index in
// m_afValues, so a changed spelling or order would make existing files load wrong values.
constexpr const char* kBloomNames[Gfx::CGround::kBloomValues] = {
    "BloomLuminance", "BloomMiddleGray", "BloomWhiteCuteoff", "BloomRadius", "BloomFalloff"};

Common::Vector3 DefaultDirection()
{
    // Each component becomes -1 / sqrt(3), about -0.577, which gives a vector of length 1.
    Common::Vector3 direction(-1.0f, -1.0f, -1.0f);
    direction.Normalize();
    return direction;
}
} // namespace

CLevelNodeLight::CLevelNodeLight(const TiXmlElement& element, int32_t type) : CLevelNode(element, type)
{
    m_light.m_sunColour = ReadLevelVector(element, "SunColor", {});
    m_light.m_fSunIntensity = ReadLevelFloat(element, "SunIntensity", 0.0f);
    m_light.m_directionalColour = ReadLevelVector(element, "DirectionalColor", {});
    m_light.m_fDirectionalIntensity = ReadLevelFloat(element, "DirectionalIntensity", 0.0f);
    // Only the default is normalised here; this constructor does not rescale a direction that
    // comes from the file.
    m_light.m_direction = ReadLevelVector(element, "DirectionalDir", DefaultDirection());
    m_light.m_iLightType = ReadLevelInt(element, "LightType");
    for (int i = 0; i < Gfx::CGround::kBloomValues; ++i)
        m_bloom.m_afValues[i] = ReadLevelFloat(element, kBloomNames[i], 0.0f);
}

CLevelNodeLight::CLevelNodeLight(const CLevelNodeLight& source, int32_t octree, int32_t type)
    : CLevelNode(source, type), m_light(source.m_light), m_bloom(source.m_bloom)
{
    // A negative octree makes a copy that holds the records only and leaves the ground alone.
    if (octree >= 0)
        Instantiate(octree);
}

TiXmlElement* CLevelNodeLight::WriteXml(const Common::Vector3& origin) const
{
    TiXmlElement* element = CLevelNode::WriteXml(origin);
    AddLevelVector(*element, "SunColor", m_light.m_sunColour);
    AddLevelFloat(*element, "SunIntensity", m_light.m_fSunIntensity);
    AddLevelVector(*element, "DirectionalColor", m_light.m_directionalColour);
    AddLevelFloat(*element, "DirectionalIntensity", m_light.m_fDirectionalIntensity);
    AddLevelVector(*element, "DirectionalDir", m_light.m_direction);
    AddLevelInt(*element, "LightType", m_light.m_iLightType);
    for (int i = 0; i < Gfx::CGround::kBloomValues; ++i)
        AddLevelFloat(*element, kBloomNames[i], m_bloom.m_afValues[i]);
    return element;
}

void CLevelNodeLight::Instantiate(int32_t octree)
{
    if (octree < 0)
        return;
    // The cast gives null both for a missing parent and for a parent that is not a dungeon node,
    // so in either case the function ends without effect. The octree only decides whether to go
    // on; its value is not passed to the ground.
    const auto* dungeon = dynamic_cast<const CLevelNodeDungeon*>(GetParent());
    Gfx::CGround* ground = dungeon ? dungeon->GetGround() : nullptr;
    if (!ground)
        return;
    ground->SetSunLight(m_light.m_iLightType, m_light.m_direction, m_light.m_sunColour,
                        m_light.m_fSunIntensity, m_light.m_directionalColour,
                        m_light.m_fDirectionalIntensity);
    ground->SetBloomValues(m_bloom.m_afValues);
}
} // namespace Gnar

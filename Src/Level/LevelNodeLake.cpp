// Lake level nodes.
#include "Src/Level/LevelNodeLake.h"

#include <tinyxml.h>

#include "Src/Gfx/Object.h"
#include "Src/Level/LevelXml.h"

namespace Gnar
{
// Carries seven water shader parameters between the level XML and the material of a tile's render
// object. The record m_water is the one store: the XML constructor fills it, the copy constructor
// duplicates it and WriteXml writes it back. ApplyWater pushes the record to the render object, so
// it has to run after the tile part has had its chance to make that object.
CLevelNodeLake::CLevelNodeLake(const TiXmlElement& element, int32_t type) : CLevelNodeTile(element, type)
{
    m_water.m_colour = ReadLevelVector(element, "WaterColor", {});
    m_water.m_fSpecularPower = ReadLevelFloat(element, "WaterSpecPow", 0.0f);
    m_water.m_specularColour = ReadLevelVector(element, "WaterSpecColor", {});
    m_water.m_parameters = ReadLevelVector4(element, "WaterParams", {});
    m_water.m_layer0 = ReadLevelVector(element, "WaterParamLayer0", {});
    m_water.m_layer1 = ReadLevelVector(element, "WaterParamLayer1", {});
    m_water.m_foam = ReadLevelVector4(element, "FoamParams", {});
}

CLevelNodeLake::CLevelNodeLake(const CLevelNodeLake& source, int32_t octree, int32_t type)
    : CLevelNodeTile(source, octree, type), m_water(source.m_water)
{
    // The octree goes to the tile's copy constructor, and a virtual call made from there runs the
    // tile's version, not this class's Instantiate. The water therefore has to be applied here,
    // once the tile part and m_water are both complete.
    ApplyWater();
}

TiXmlElement* CLevelNodeLake::WriteXml(const Common::Vector3& origin) const
{
    TiXmlElement* element = CLevelNodeTile::WriteXml(origin);
    // The child names must stay the same as those the constructor reads, or a saved lake comes
    // back with zeros.
    AddLevelVector(*element, "WaterColor", m_water.m_colour);
    AddLevelFloat(*element, "WaterSpecPow", m_water.m_fSpecularPower);
    AddLevelVector(*element, "WaterSpecColor", m_water.m_specularColour);
    AddLevelVector4(*element, "WaterParams", m_water.m_parameters);
    AddLevelVector(*element, "WaterParamLayer0", m_water.m_layer0);
    AddLevelVector(*element, "WaterParamLayer1", m_water.m_layer1);
    AddLevelVector4(*element, "FoamParams", m_water.m_foam);
    return element;
}

void CLevelNodeLake::Instantiate(int32_t octree)
{
    CLevelNodeTile::Instantiate(octree);
    ApplyWater();
}

void CLevelNodeLake::ApplyWater()
{
    Gfx::CObject* object = GetObject();
    // Without a render object the values just stay in m_water, and a later Instantiate applies
    // them.
    if (!object)
        return;
    Gfx::CObject::SetMaterialVec3(object, m_water.m_colour, "WATER_AMBIENT_COLOR");
    Gfx::CObject::SetMaterialFloat(object, m_water.m_fSpecularPower, "WATER_SPEC_POW");
    Gfx::CObject::SetMaterialVec3(object, m_water.m_specularColour, "WATER_SPEC_COLOR");
    Gfx::CObject::SetMaterialVec4(object, m_water.m_parameters, "WATER_PARAMS");
    Gfx::CObject::SetMaterialVec3(object, m_water.m_layer0, "WATER_PARAM_0");
    Gfx::CObject::SetMaterialVec3(object, m_water.m_layer1, "WATER_PARAM_1");
    Gfx::CObject::SetMaterialVec4(object, m_water.m_foam, "FOAM_PARAMS");
}
} // namespace Gnar

// CLevelNodeLake (type 35): a tile of water whose render object takes the lake's seven water
// shader parameters once it exists.
#pragma once

#include <cstdint>

#include "Common/Math/Vector3.h"
#include "Common/Math/Vector4.h"
#include "Src/Level/LevelNodeTile.h"

namespace Gnar
{
class CLevelNodeLake : public CLevelNodeTile
{
public:
    static constexpr int32_t kType = 35;

    struct SWater
    {
        Common::Vector3 m_colour;
        float m_fSpecularPower = 0.0f;
        Common::Vector3 m_specularColour;
        Common::Vector4 m_parameters;
        Common::Vector3 m_layer0;
        Common::Vector3 m_layer1;
        Common::Vector4 m_foam;
    };

    // The tile, then WaterColor, WaterSpecPow, WaterSpecColor, WaterParams, WaterParamLayer0,
    // WaterParamLayer1 and FoamParams (0 when absent).
    CLevelNodeLake(const TiXmlElement& element, int32_t type);
    // The tile's copy and the seven values; the render object, when made, takes them.
    CLevelNodeLake(const CLevelNodeLake& source, int32_t octree, int32_t type);

    // The tile's children, then the seven water children.
    TiXmlElement* WriteXml(const Common::Vector3& origin) const override;
    // The tile's instantiation, then the water parameters on its render object.
    void Instantiate(int32_t octree) override;

    const SWater& GetWater() const { return m_water; }

private:
    void ApplyWater();

    SWater m_water;
};
} // namespace Gnar

// Cloud level nodes.
#include "Src/Level/LevelNodeCloud.h"

#include <tinyxml.h>

#include <numbers>

#include "Common/Assert.h"
#include "Src/Gfx/CloudLayer.h"
#include "Src/Level/LevelXml.h"

namespace Gnar
{
// Holds the settings of a cloud sheet and owns the layer that shows them, which exists only once
// Instantiate has run with an octree of 0 or more. Construction from XML just reads the settings,
// while a copy can instantiate itself at once. The setters update the base node first and pass the
// change on only when there is a layer.
CLevelNodeCloud::CLevelNodeCloud(const TiXmlElement& element, int32_t type)
    : CLevelNode(element, type), m_fTiling(ReadLevelFloat(element, "Tiling", 1.0f)),
      m_fSpeed(ReadLevelFloat(element, "Speed", 0.0f)), m_fAlpha(ReadLevelFloat(element, "Alpha", 0.5f)),
      m_fDirection(ReadLevelFloat(element, "Direction", 0.0f)),
      m_iCloudType(ReadLevelInt(element, "CloudType")),
      m_colour(ReadLevelVector(element, "CloudColor", {1.0f, 1.0f, 1.0f}))
{
}

CLevelNodeCloud::CLevelNodeCloud(const CLevelNodeCloud& source, int32_t octree, int32_t type)
    : CLevelNode(source, type), m_fTiling(source.m_fTiling), m_fSpeed(source.m_fSpeed),
      m_fAlpha(source.m_fAlpha), m_fDirection(source.m_fDirection), m_iCloudType(source.m_iCloudType),
      m_colour(source.m_colour)
{
    // All six settings are already initialised here, which Instantiate relies on. The copy never
    // shares the source's layer; with a negative octree it simply has none.
    if (octree >= 0)
        Instantiate(octree);
}

// The layer's link is filed in no octree in this build: deleting the layer removes it.
CLevelNodeCloud::~CLevelNodeCloud() = default;

Common::Vector4 CLevelNodeCloud::ColourMask(int32_t cloudType)
{
    switch (cloudType)
    {
    case 0:
        return {1.0f, 0.0f, 0.0f, 0.0f};
    case 1:
        return {0.0f, 1.0f, 0.0f, 0.0f};
    case 2:
        return {0.0f, 0.0f, 1.0f, 0.0f};
    default:
        // Execution goes on with type 0's mask. The stored type is not corrected, so WriteXml
        // still writes the number that was read.
        Common::ShowAssert("wrong cloud type");
        return {1.0f, 0.0f, 0.0f, 0.0f};
    }
}

void CLevelNodeCloud::SetPosition(const Common::Vector3& position)
{
    CLevelNode::SetPosition(position);
    if (m_pLayer)
        Gfx::MoveCloudLayer(position, *m_pLayer);
}

void CLevelNodeCloud::SetRotation(const Common::Quaternion& rotation)
{
    CLevelNode::SetRotation(rotation);
    if (m_pLayer)
        m_pLayer->m_link.SetRotation(rotation);
}

void CLevelNodeCloud::SetVisible(bool visible)
{
    CLevelNode::SetVisible(visible);
    // The link stores the opposite sense, hidden rather than visible, hence the negation.
    if (m_pLayer)
        m_pLayer->m_link.SetHidden(!visible);
}

TiXmlElement* CLevelNodeCloud::WriteXml(const Common::Vector3& origin) const
{
    // The base creates the element, which passes to the caller. The names added below must match
    // those the XML constructor reads, or a setting would fall back to its default on loading.
    TiXmlElement* element = CLevelNode::WriteXml(origin);
    AddLevelFloat(*element, "Tiling", m_fTiling);
    AddLevelFloat(*element, "Speed", m_fSpeed);
    AddLevelFloat(*element, "Alpha", m_fAlpha);
    AddLevelFloat(*element, "Direction", m_fDirection);
    AddLevelInt(*element, "CloudType", m_iCloudType);
    AddLevelVector(*element, "CloudColor", m_colour);
    return element;
}

void CLevelNodeCloud::Instantiate(int32_t octree)
{
    // A second call keeps the existing layer, even when it names another octree.
    if (octree < 0 || m_pLayer)
        return;
    const Common::Vector4 mask = ColourMask(m_iCloudType);
    // The packing order is alpha, tiling, speed, direction. The node keeps the direction in
    // degrees and only this copy is in radians, so 90 becomes about 1.571.
    const Common::Vector4 parameters(m_fAlpha, m_fTiling, m_fSpeed,
                                     m_fDirection * std::numbers::pi_v<float> / 180.0f);
    m_pLayer = std::make_unique<Gfx::CCloudLayer>();
    // Only the node's height enters the layer's starting position: a Z of 100 gives (0, 0, 1.3).
    Gfx::CreateCloudLayer(kShader, {0.0f, 0.0f, kHeightFactor * GetPosition().z}, *m_pLayer, mask, parameters,
                          m_colour, kLayerScale, octree);
}
} // namespace Gnar

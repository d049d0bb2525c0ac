// CLevelNodeCloud (type 37): a drifting cloud sheet over the level: a cloud layer made when
// the node is instantiated into an octree, its texture channel chosen by the cloud type.
#pragma once

#include <cstdint>
#include <memory>

#include "Common/Math/Vector3.h"
#include "Common/Math/Vector4.h"
#include "Src/Level/LevelNode.h"

namespace Gnar
{
namespace Gfx
{
struct CCloudLayer;
}

class CLevelNodeCloud : public CLevelNode
{
public:
    static constexpr int32_t kType = 37;
    static constexpr const char* kShader = "Cloud.shader";
    static constexpr float kLayerScale = 130.0f;
    static constexpr float kHeightFactor = 0.013f;

    // Tiling (1.0), Speed, Alpha (0.5), Direction (degrees), CloudType (atoi), CloudColor
    // ((1, 1, 1)).
    CLevelNodeCloud(const TiXmlElement& element, int32_t type);
    // The six values of source and no layer; instantiated when the octree is 0 or more.
    CLevelNodeCloud(const CLevelNodeCloud& source, int32_t octree, int32_t type);
    // Removes the layer from the world and deletes it.
    ~CLevelNodeCloud() override;

    // Each stores its value, then moves, turns, hides or shows the layer.
    void SetPosition(const Common::Vector3& position) override;
    void SetRotation(const Common::Quaternion& rotation) override;
    void SetVisible(bool visible) override;
    // The six children in their order after the common ones.
    TiXmlElement* WriteXml(const Common::Vector3& origin) const override;
    // Makes the layer once, in an octree of 0 or more.
    void Instantiate(int32_t octree) override;

    // The channel mask of a cloud type: one of the first three channels; any other type is
    // reported ("wrong cloud type") and takes type 0's.
    static Common::Vector4 ColourMask(int32_t cloudType);

    float GetTiling() const { return m_fTiling; }
    float GetSpeed() const { return m_fSpeed; }
    float GetAlpha() const { return m_fAlpha; }
    float GetDirection() const { return m_fDirection; }
    int32_t GetCloudType() const { return m_iCloudType; }
    const Common::Vector3& GetCloudColour() const { return m_colour; }
    // The layer, null until instantiated.
    Gfx::CCloudLayer* GetLayer() const { return m_pLayer.get(); }

private:
    std::unique_ptr<Gfx::CCloudLayer> m_pLayer;
    float m_fTiling = 1.0f;
    float m_fSpeed = 0.0f;
    float m_fAlpha = 0.5f;
    float m_fDirection = 0.0f;
    int32_t m_iCloudType = 0;
    Common::Vector3 m_colour{1.0f, 1.0f, 1.0f};
};
} // namespace Gnar

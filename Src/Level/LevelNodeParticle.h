// CLevelNodeParticle (type 5): a particle effect of the level, launched from its file at the
// node when instantiated into an octree, and faded out when the node goes.
#pragma once

#include <cstdint>

#include "Src/Level/LevelNode.h"

namespace Gnar
{
namespace Gfx
{
struct CFx;
class CFxManager;
} // namespace Gfx

class CLevelNodeParticle : public CLevelNode
{
public:
    static constexpr int32_t kType = 5;
    static constexpr int kFileNameSize = 256;
    static constexpr float kFadeOutTime = 0.5f;

    // FileName (255 characters).
    CLevelNodeParticle(const TiXmlElement& element, int32_t type);
    // The file name of source and no effect; instantiated when the octree is 0 or more.
    CLevelNodeParticle(const CLevelNodeParticle& source, int32_t octree, int32_t type);
    // Fades the effect out, if there is one.
    ~CLevelNodeParticle() override;

    // Each stores its value, then moves, turns, hides or shows the live effect's link.
    void SetPosition(const Common::Vector3& position) override;
    void SetRotation(const Common::Quaternion& rotation) override;
    void SetVisible(bool visible) override;
    // FileName after the common children.
    TiXmlElement* WriteXml(const Common::Vector3& origin) const override;
    // The ray against a sphere of radius 1 on the live effect (the origin without one).
    bool IntersectRay(const Common::Vector3& origin, const Common::Vector3& direction,
                      float& distance) const override;
    // Launches the effect in an octree of 0 or more, unless it has one already.
    void Instantiate(int32_t octree) override;

    const char* GetFileName() const { return m_szFileName; }
    int32_t GetFxId() const { return m_iFxId; }
    // The live effect of the stored id, or null.
    Gfx::CFx* GetFx() const;

private:
    // The effect manager of the node's world, or null.
    Gfx::CFxManager* FxManager() const;

    char m_szFileName[kFileNameSize] = {};
    int32_t m_iFxId = -1;
};
} // namespace Gnar

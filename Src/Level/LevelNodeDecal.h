// CLevelNodeDecal (type 11): a decal of the level, both a level node and the decal itself,
// made at construction in octree 0: its texture base name, ground-only flag, link scale,
// modulate colour and projection scale.
#pragma once

#include <cstdint>

#include "Src/Gfx/Decal.h"
#include "Src/Level/LevelNode.h"

namespace Gnar
{
class CLevelNodeDecal : public CLevelNode, public Gfx::CDecal
{
public:
    static constexpr int32_t kType = 11;
    static constexpr int kTextureSize = 256;

    // TEXTURE_DFF (a name whose three-letter extension is followed by a blank is cut at the
    // blank), DECAL_SIZE (0), GROUND_ONLY, COLOR ((0.5, 0.5, 0.5)), ZSIZE (1.0); then the decal
    // is made and placed at the node.
    CLevelNodeDecal(const TiXmlElement& element, int32_t type);
    // The decal of source made again: texture, ground-only flag, link scale, colour, projection.
    CLevelNodeDecal(const CLevelNodeDecal& source, int32_t octree, int32_t type);

    // Moves the link, then stores the position.
    void SetPosition(const Common::Vector3& position) override;
    // TEXTURE_DFF, DECAL_SIZE (the link's scale, 1.0 without a link), GROUND_ONLY, COLOR,
    // ZSIZE after the common children.
    TiXmlElement* WriteXml(const Common::Vector3& origin) const override;

    const char* GetTexture() const { return m_szTexture; }
    // The link's scale, 1.0 without a link.
    float GetLinkScale() const;

private:
    // Makes the decal and places its link at the node with the scale, colour and projection.
    void Build(bool groundOnly, float scale, const Common::Vector3& colour, float projectionScale);

    char m_szTexture[kTextureSize] = {};
};
} // namespace Gnar

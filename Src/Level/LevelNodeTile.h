// CLevelNodeTile: a prop that shows one model of the tileset (type 4; lakes and doors build
// on it), found by the key its GUID names.
#pragma once

#include <cstdint>

#include "Src/Level/LevelNode.h"

namespace Gnar
{
struct TilesetEntry;

class CLevelNodeTile : public CLevelNode
{
public:
    static constexpr int32_t kType = 4;
    static constexpr int kSoundSize = 64;

    // The node part, GUID (looked up in the current level's tileset), SCALE (1.0 when
    // absent) and SoundDestruction.
    CLevelNodeTile(const TiXmlElement& element, int32_t type);
    // Entry, scale and sound copied; instantiated into the octree when it is 0 or more.
    CLevelNodeTile(const CLevelNodeTile& source, int32_t octree, int32_t type);

    void SetScale(float scale) override { m_fScale = scale; }
    // The base element plus GUID (0 without an entry), SCALE and SoundDestruction.
    TiXmlElement* WriteXml(const Common::Vector3& origin) const override;
    // Counts the idle animations of the entry (those from the second on named "idle...").
    void Instantiate(int32_t octree) override;
    virtual void SetTilesetEntry(TilesetEntry* entry, int32_t octree);

    TilesetEntry* GetTilesetEntry() const { return m_pEntry; }
    float GetScale() const { return m_fScale; }
    const char* GetDestructionSound() const { return m_szDestructionSound; }
    uint8_t GetIdleAnimationCount() const { return m_uIdleAnimations; }

private:
    char m_szDestructionSound[kSoundSize] = {};
    TilesetEntry* m_pEntry = nullptr; // not owned
    float m_fScale = 1.0f;
    uint8_t m_uIdleAnimations = 0;
    bool m_bInstantiated = false;
};
} // namespace Gnar

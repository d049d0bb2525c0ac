// CLevelNodeTile: a prop that shows one model of the tileset (type 4; lakes and doors build
// on it), found by the key its GUID names.
#pragma once

#include <cstdint>
#include <memory>

#include "Src/Level/LevelNode.h"

namespace Gnar
{
struct TilesetEntry;
namespace Gfx
{
class CObject;
}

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
    ~CLevelNodeTile() override;

    // Each stores its value and moves, turns, scales, shows or hides the render object's link.
    void SetPosition(const Common::Vector3& position) override;
    void SetRotation(const Common::Quaternion& rotation) override;
    void SetScale(float scale) override;
    void SetVisible(bool visible) override;
    // The base element plus GUID (0 without an entry), SCALE and SoundDestruction.
    TiXmlElement* WriteXml(const Common::Vector3& origin) const override;
    // Creates the render object of the entry in the octree (once), registers the entry's
    // animations from the second on, counting those named "idle...", and places its link.
    void Instantiate(int32_t octree) override;
    virtual void SetTilesetEntry(TilesetEntry* entry, int32_t octree);

    TilesetEntry* GetTilesetEntry() const { return m_pEntry; }
    float GetScale() const { return m_fScale; }
    const char* GetDestructionSound() const { return m_szDestructionSound; }
    uint8_t GetIdleAnimationCount() const { return m_uIdleAnimations; }
    // The render object, null until instantiated.
    Gfx::CObject* GetObject() const { return m_pObject.get(); }

private:
    char m_szDestructionSound[kSoundSize] = {};
    TilesetEntry* m_pEntry = nullptr; // not owned
    float m_fScale = 1.0f;
    std::unique_ptr<Gfx::CObject> m_pObject;
    uint8_t m_uIdleAnimations = 0;
};
} // namespace Gnar

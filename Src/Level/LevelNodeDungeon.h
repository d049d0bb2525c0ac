// CLevelNodeDungeon: the group (type 32) that roots a dungeon's level and makes its ground
// from the level file's root: a textured ground when the root has `Textures`, else a plain
// one, read from the ground file that `Ground`/`Path` names.
#pragma once

#include <cstdint>
#include <memory>

#include "Src/Level/LevelNodeGroup.h"

namespace Gnar
{
namespace Gfx
{
class CGround;
}

class CLevelNodeDungeon : public CLevelNodeGroup
{
public:
    static constexpr int32_t kType = 32;

    // A dungeon's root node, named after its level file.
    explicit CLevelNodeDungeon(const char* fileName);
    ~CLevelNodeDungeon() override;

    // Makes the ground once: its kind from `Textures`, its payload from the file of
    // `Ground`/`Path` in octree octree, texture set clan for clan 0 or 1 on a textured
    // ground, and the node's placement. A ground file that does not open or read leaves the
    // node without a ground.
    void ReadRoot(const TiXmlElement& root, int32_t octree, int32_t clan) override;

    Gfx::CGround* GetGround() const { return m_pGround.get(); }
    // Gives the node a ground made elsewhere (a read one), which the root then keeps.
    void AttachGround(std::unique_ptr<Gfx::CGround> ground) { m_pGround = std::move(ground); }
    // Hands the ground to the dungeon, which keeps it from then on.
    std::unique_ptr<Gfx::CGround> TakeGround() { return std::move(m_pGround); }

private:
    // Reads the ground's payload from the data file name; false when it does not open or read.
    bool ReadGroundFile(const char* name, int32_t octree);

    std::unique_ptr<Gfx::CGround> m_pGround;
};
} // namespace Gnar

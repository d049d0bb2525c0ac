// The animated tiles of a zone.
#include "Src/Actors/Dungeon/AnimatedTiles.h"

#include "Src/Actors/Anim/PropAnim.h"
#include "Src/Level/LevelNodeGroup.h"
#include "Src/Level/LevelNodeTile.h"
#include "Src/Level/TilesetEntry.h"

namespace Gnar
{
void CAnimatedTiles::Build(const CLevelNodeGroup* level)
{
    // The old players go first, so a null level leaves the list empty rather than stale.
    Clear();
    if (!level)
        return;
    const Common::TArray<CLevelNode*>& children = level->GetChildren();
    for (int32_t i = children.Count() - 1; i >= 0; --i)
    {
        auto* tile = dynamic_cast<CLevelNodeTile*>(children[i]);
        // The cast also accepts classes derived from the tile, so the type is compared as well. A
        // tile without a tileset entry is skipped before its flag is read.
        if (!tile || tile->GetType() != CLevelNodeTile::kType || !tile->GetTilesetEntry() ||
            !tile->GetTilesetEntry()->m_bAnimated)
            continue;
        CPropAnim* anim = new CPropAnim();
        anim->SetObject(tile->GetObject(), tile->GetObject());
        anim->SetIdleAnimationCount(tile->GetIdleAnimationCount());
        m_aTiles.Add(anim);
    }
}

void CAnimatedTiles::Update()
{
    for (CPropAnim* tile : m_aTiles)
        tile->Update();
}

void CAnimatedTiles::Clear()
{
    for (CPropAnim* tile : m_aTiles)
        delete tile;
    // Emptying the list after the deletes keeps a second Clear, such as the destructor's, from
    // deleting twice.
    m_aTiles.Clear();
}
} // namespace Gnar

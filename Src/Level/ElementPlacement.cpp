// Creating elements and placing them in a dungeon.
#include "Src/Level/ElementPlacement.h"

#include <cstdio>
#include <cstring>

#include "Common/Logger.h"
#include "Src/Actors/Anim/PropAnim.h"
#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Gfx/Ground.h"
#include "Src/Level/LevelNodeDungeon.h"
#include "Src/Level/LevelNodeElement.h"
#include "Src/Level/LevelNodeInterestPoint.h"
#include "Src/Level/LevelNodeTile.h"
#include "Src/Navigation/NavMap.h"

namespace Gnar
{
namespace
{
// The ambient sound a prop plays by the exact name of its tile, or null.
const char* AmbientSoundOf(const char* tileName)
{
    // The whole name must match, case included, so "prop_dive_rat_skin_2" gets no sound. The name
    // must not be null.
    if (std::strcmp(tileName, "prop_dive_rat_skin") == 0)
        return "snd_ambiant_metalgrid";
    if (std::strcmp(tileName, "prop_cult_squelleton_skin") == 0)
        return "snd_ambiant_skeleton_scream";
    return nullptr;
}

// The tile's render object, or the tile itself while it has none: what the links of one tile
// find their shared player by.
const void* PropKeyOf(const CLevelNodeTile& tile)
{
    return tile.GetObject() ? static_cast<const void*>(tile.GetObject()) : static_cast<const void*>(&tile);
}

// Searches the links the element already has before making a new player. For a tile with three
// points the first call makes the player and the other two find it by its key, so the three links
// share one.
std::shared_ptr<CPropAnim> PropAnimOf(const CLevelNodeGroup& element, CLevelNodeTile& tile)
{
    const void* key = PropKeyOf(tile);
    for (const InterestPointLink& link : element.GetInterestLinks())
        if (link.m_pPropAnim && link.m_pPropAnim->GetKey() == key)
            return link.m_pPropAnim;
    auto anim = std::make_shared<CPropAnim>();
    // The key is handed over apart from the object because the object may be null; the key is then
    // the tile's own address.
    anim->SetObject(tile.GetObject(), key);
    anim->SetIdleAnimationCount(tile.GetIdleAnimationCount());
    anim->SetFlags(0);
    anim->SetIdleSound(AmbientSoundOf(tile.GetName()));
    // The effect id stays 0: particle nodes give none yet.
    return anim;
}

// The cells under the point and its effect, shifted by offset; false when either is off the grid.
bool CellsUnder(const CNavMap& grid, const Common::Vector3& point, const Common::Vector3& effect,
                const Common::Vector3& offset, int32_t& cell, int32_t& effectCell)
{
    const CNavCell* c = grid.PositionToCell(Common::FixedVector3::FromVector3(point.Plus(offset)));
    const CNavCell* g = grid.PositionToCell(Common::FixedVector3::FromVector3(effect.Plus(offset)));
    if (!c || !g)
        return false;
    // Both outputs are written only once both lookups have succeeded, so a failed first try leaves
    // the link's cells untouched for the second.
    cell = grid.GetCellIndex(*c);
    effectCell = grid.GetCellIndex(*g);
    return true;
}

void LinkInterestPoint(CLevelNodeGroup& element, const CLevelNodeInterestPoint& point, const CNavMap& grid,
                       const NodeTransform& transform)
{
    const Common::Vector3 position = point.GetPosition();
    // The effect position is an offset from the point: a point at (2, 0, 0) with the effect at (0,
    // 1, 0) has its effect cell looked up at (2, 1, 0).
    const Common::Vector3 effect = position.Plus(point.GetEffectPosition());
    InterestPointLink link;
    // The stored positions are tried as they are, and the transform's position is added only if
    // that fails. With a transform at (100, 50, 0), a point at (3, 4, 0) is looked up there first
    // and then at (103, 54, 0).
    if (!CellsUnder(grid, position, effect, {}, link.m_iCell, link.m_iEffectCell) &&
        !CellsUnder(grid, position, effect, transform.m_position, link.m_iCell, link.m_iEffectCell))
        return;
    link.m_iInterest = point.GetInterest();
    // Longer names are cut to the 31 characters that fit before the closing zero.
    std::snprintf(link.m_szDestructionAnim, sizeof(link.m_szDestructionAnim), "%s",
                  point.GetDestructionAnim());
    // The parent may be missing or another kind of node. The link is then still added, but without
    // a destruction sound or a player.
    auto* tile = dynamic_cast<CLevelNodeTile*>(point.GetParent());
    if (tile && tile->GetType() == CLevelNodeTile::kType)
    {
        std::snprintf(link.m_szDestructionSound, sizeof(link.m_szDestructionSound), "%s",
                      tile->GetDestructionSound());
        // Must come before the link is added below: the search goes through the links of earlier
        // points only.
        link.m_pPropAnim = PropAnimOf(element, *tile);
    }
    element.GetInterestLinks().Add(link);
}

// Every interest point of the group, from the last child to the first.
void LinkInterestPoints(CLevelNodeGroup& group, const CNavMap* grid, const NodeTransform& transform)
{
    const Common::TArray<CLevelNode*>& children = group.GetChildren();
    // Only direct children are visited. Points under a tile are found as well, because
    // CLevel::CreateNode adds every node to the root group and keeps the tile just as the point's
    // parent. Without a grid the loop does not run and no links are made.
    for (int32_t i = children.Count() - 1; i >= 0 && grid; --i)
        if (const auto* point = dynamic_cast<const CLevelNodeInterestPoint*>(children[i]))
            LinkInterestPoint(group, *point, *grid, transform);
}
} // namespace

std::unique_ptr<CLevelNodeElement> CreateElement(int32_t octree, const char* fileName)
{
    auto element = std::make_unique<CLevelNodeElement>(fileName, CLevelNodeElement::kType);
    // The content is loaded unrotated at the origin; the element gets its real place later, from
    // the transform given to PlaceElementInDungeon.
    element->LoadContent(NodeTransform{{0.0f, 0.0f, 0.0f, 1.0f}, {}}, octree);
    return element;
}

CLevelNodeElement* PlaceElementInDungeon(CLevelNodeDungeon& dungeon,
                                         std::unique_ptr<CLevelNodeElement> element,
                                         const NodeTransform& transform)
{
    // A level node without ground gives no grid: the element is still placed, only without links.
    const CNavMap* grid = dungeon.GetGround() ? dungeon.GetGround()->GetGrid() : nullptr;
    return PlaceElementInDungeon(dungeon, grid, std::move(element), transform);
}

CLevelNodeElement* PlaceElementInDungeon(CActorSession& session, int32_t dungeon,
                                         std::unique_ptr<CLevelNodeElement> element,
                                         const NodeTransform& transform)
{
    const CActorDungeon* owner = session.GetDungeon(dungeon);
    if (!owner || !owner->GetLevelNode())
    {
        LogMessage(LOG_POS, "No dungeon %d to place the element in", dungeon);
        return nullptr;
    }
    // The grid comes from the dungeon actor here, not from the level node's ground as in the
    // overload above.
    return PlaceElementInDungeon(*owner->GetLevelNode(), owner->GetGrid(), std::move(element), transform);
}

CLevelNodeElement* CreateElementInDungeon(CActorSession& session, int32_t dungeon, const char* fileName,
                                          const Common::Quaternion& rotation, const Common::Vector3& position)
{
    // Checked before the element is made, since its octree index comes from the dungeon; no file
    // is read for a missing one. The call below can still return null, when the dungeon has no
    // level node.
    const CActorDungeon* owner = session.GetDungeon(dungeon);
    if (!owner)
    {
        LogMessage(LOG_POS, "No dungeon %d to place the element in", dungeon);
        return nullptr;
    }
    return PlaceElementInDungeon(session, dungeon, CreateElement(owner->GetOctreeIndex(), fileName),
                                 NodeTransform{rotation, position});
}

CLevelNodeElement* PlaceElementInDungeon(CLevelNodeDungeon& dungeon, const CNavMap* grid,
                                         std::unique_ptr<CLevelNodeElement> element,
                                         const NodeTransform& transform)
{
    // The typed pointer is kept for the return value, as PlaceGroupInDungeon hands back only a
    // group. A null element passes through as null.
    CLevelNodeElement* placed = element.release();
    PlaceGroupInDungeon(dungeon, grid, std::unique_ptr<CLevelNodeGroup>(placed), transform);
    return placed;
}

CLevelNodeGroup* PlaceGroupInDungeon(CLevelNodeDungeon& dungeon, const CNavMap* grid,
                                     std::unique_ptr<CLevelNodeGroup> group, const NodeTransform& transform)
{
    if (!group)
        return nullptr;
    group->SetTransform(transform);
    // Links are appended to those the group already has, so placing the same group again adds its
    // points a second time.
    LinkInterestPoints(*group, grid, transform);
    group->SetParent(&dungeon);
    // AddChild leaves a group that is a child already where it is (owned once).
    CLevelNodeGroup* placed = group.release();
    dungeon.AddChild(placed);
    return placed;
}

void PlaceLevelNodeInDungeon(const CNavMap* grid, CLevelNodeGroup& node)
{
    // The node's own placement serves as the shift for the second cell lookup; its transform,
    // parent and owner stay unchanged.
    LinkInterestPoints(node, grid, NodeTransform{node.GetRotation(), node.GetPosition()});
}
} // namespace Gnar

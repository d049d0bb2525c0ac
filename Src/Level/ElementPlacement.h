// Elements placed by game code: an element made from its file, and an element placed in a
// dungeon, which ties each of its interest points to the cells of the dungeon's grid and hangs
// the element under the dungeon's level node; the level's own room nodes are placed alike.
#pragma once

#include <cstdint>
#include <memory>

#include "Src/Level/NodeTransform.h"

namespace Gnar
{
class CActorSession;
class CLevelNodeDungeon;
class CLevelNodeElement;
class CLevelNodeGroup;
class CNavMap;

// A new element named after its file (not animated) with its content loaded into the octree.
std::unique_ptr<CLevelNodeElement> CreateElement(int32_t octree, const char* fileName);

// Places the element by transform in the dungeon of this level node and hands it to the node,
// which owns it from then on (an element already among its children stays once). Every
// interest point, from the last child to the first, gets a link to the cells under it and
// under its effect (tried again shifted by the transform's position; none when still off the
// grid); a point under a tile shares that tile's prop animation player with the tile's other
// points. Returns the placed element.
CLevelNodeElement* PlaceElementInDungeon(CLevelNodeDungeon& dungeon,
                                         std::unique_ptr<CLevelNodeElement> element,
                                         const NodeTransform& transform);
// The same with the cell grid given (the dungeon's, once it has taken the node's ground over).
CLevelNodeElement* PlaceElementInDungeon(CLevelNodeDungeon& dungeon, const CNavMap* grid,
                                         std::unique_ptr<CLevelNodeElement> element,
                                         const NodeTransform& transform);
// The same for any group (a room copied from its prefab).
CLevelNodeGroup* PlaceGroupInDungeon(CLevelNodeDungeon& dungeon, const CNavMap* grid,
                                     std::unique_ptr<CLevelNodeGroup> group, const NodeTransform& transform);
// Places a node a dungeon's level holds already (a room node of the level) on the dungeon's
// grid the same way, where it stands: its interest points tied to the cells. The node keeps
// its place in the level's tree.
void PlaceLevelNodeInDungeon(const CNavMap* grid, CLevelNodeGroup& node);
// The same in the world's dungeon of that index, on its grid and under its level node. Null
// (the element deleted) when the world has no such dungeon or the dungeon no level node.
CLevelNodeElement* PlaceElementInDungeon(CActorSession& session, int32_t dungeon,
                                         std::unique_ptr<CLevelNodeElement> element,
                                         const NodeTransform& transform);
// An element made from its file in the octree of the world's dungeon of that index and placed
// there by the rotation and position; null when there is no such dungeon.
CLevelNodeElement* CreateElementInDungeon(CActorSession& session, int32_t dungeon, const char* fileName,
                                          const Common::Quaternion& rotation,
                                          const Common::Vector3& position);
} // namespace Gnar

// Elements placed by game code: an element made from its file, and an element placed in a
// dungeon, which ties each of its interest points to the cells of the dungeon's grid and hangs
// the element under the dungeon's level node.
#pragma once

#include <cstdint>
#include <memory>

#include "Src/Level/NodeTransform.h"

namespace Gnar
{
class CLevelNodeDungeon;
class CLevelNodeElement;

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
} // namespace Gnar

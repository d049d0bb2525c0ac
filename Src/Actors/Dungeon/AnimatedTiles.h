// CAnimatedTiles: the animation players of a zone's animated tiles, one per tile child of the
// zone's level node whose tileset entry is animated, last child first. Presentation only: they
// run once per frame and nothing of them reaches the rules.
#pragma once

#include "Common/Utils/Array.h"

namespace Gnar
{
class CLevelNodeGroup;
class CPropAnim;

class CAnimatedTiles
{
public:
    CAnimatedTiles() = default;
    ~CAnimatedTiles() { Clear(); }
    CAnimatedTiles(const CAnimatedTiles&) = delete;
    CAnimatedTiles& operator=(const CAnimatedTiles&) = delete;

    // The players of the level's animated tiles, in place of those held (none without a level).
    void Build(const CLevelNodeGroup* level);
    // Every player's frame, in order.
    void Update();
    void Clear();
    const Common::TArray<CPropAnim*>& Get() const { return m_aTiles; }

private:
    Common::TArray<CPropAnim*> m_aTiles; // owned
};
} // namespace Gnar

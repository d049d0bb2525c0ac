// LOctreeRoot: the scene octree's root as the game uses it: links are filed in it at their
// position and taken out again. This build keeps, for each filed link, the position it was
// filed at (the octree's cells and culling come with the scene).
#pragma once

#include <cstdint>
#include <vector>

#include "Common/Math/FixedVector3.h"

namespace ZorRenderer
{
class Bucket;
class Link;

class LOctreeRoot
{
public:
    LOctreeRoot() = default;
    LOctreeRoot(const LOctreeRoot&) = delete;
    LOctreeRoot& operator=(const LOctreeRoot&) = delete;
    // The links still filed are told they are in no octree.
    ~LOctreeRoot();

    // Re-files a moved link at its current position; a link not yet in this octree is added
    // (one filed in another octree leaves that one first).
    void UpdateLink(Link& link);
    // Takes a link out of the octree; the bucket is the one its resources came from. A link
    // not in this octree is left alone.
    void RemoveLink(Link& link, Bucket* bucket);

    bool Contains(const Link& link) const { return Find(link) >= 0; }
    int32_t GetLinkCount() const { return int32_t(m_links.size()); }
    // The position the link was last filed at; null when it is not in this octree.
    const Common::FixedVector3* GetFiledPosition(const Link& link) const;

private:
    struct SFiled
    {
        Link* m_pLink = nullptr; // not owning
        Common::FixedVector3 m_position;
    };

    int32_t Find(const Link& link) const;

    std::vector<SFiled> m_links; // in filing order
};
} // namespace ZorRenderer

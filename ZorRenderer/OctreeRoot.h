// LOctreeRoot: the scene octree's root as the game uses it: links are filed in it at their
// position, in cells of one grid square (100 world units) a side, and taken out again. Its lock
// is held while culling reads the cells or a work changes a link's nodes; changes queued
// under it (bounds refreshes) are applied when culling begins.
#pragma once

#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

#include "Common/Math/FixedVector3.h"
#include "Common/Mutex.h"
#include "ZorRenderer/LinkChangeCommand.h"

namespace ZorRenderer
{
class Bucket;
class Frustum;
class Link;

class LOctreeRoot
{
public:
    // The command kinds this octree applies.
    enum ECommand : int32_t
    {
        COMMAND_REFRESH_BOUNDS = 1,
    };

    // A cell: its grid coordinates, the links filed in it (in filing order) and the largest
    // radius among them.
    struct Cell
    {
        int64_t x = 0;
        int64_t y = 0;
        int64_t z = 0;
        std::vector<Link*> links; // not owning
        float maxRadius = 0.0f;
    };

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
    // Takes every link out and drops the queued commands.
    void Clear();

    bool Contains(const Link& link) const { return Find(link) >= 0; }
    int32_t GetLinkCount() const { return int32_t(m_links.size()); }
    // The position the link was last filed at; null when it is not in this octree.
    const Common::FixedVector3* GetFiledPosition(const Link& link) const;

    void Lock() { m_lock.Lock(); }
    void Unlock() { m_lock.Unlock(); }
    Common::CMutex& GetLock() { return m_lock; }
    // Queues a change under the lock; ApplyQueuedCommands applies it.
    void QueueCommand(const LinkChangeCommand& command);
    size_t GetQueuedCommandCount();
    // Applies the queued commands in order (the lock held): a bounds refresh recomputes the
    // link's radius and re-files it; a link no longer in this octree is skipped.
    void ApplyQueuedCommands();
    // Appends the cells whose bounding sphere reaches into the frustum, in grid order.
    void CollectVisibleCells(const Frustum& frustum, std::vector<const Cell*>& cells) const;
    size_t GetCellCount() const { return m_cells.size(); }

private:
    using CellKey = std::tuple<int64_t, int64_t, int64_t>;
    struct SFiled
    {
        Link* m_pLink = nullptr; // not owning
        Common::FixedVector3 m_position;
    };

    static CellKey KeyOf(const Common::FixedVector3& position);
    int32_t Find(const Link& link) const;
    void FileInCell(Link& link, const Common::FixedVector3& position);
    void TakeFromCell(const Link& link, const Common::FixedVector3& position);

    Common::CMutex m_lock;
    std::vector<SFiled> m_links; // in filing order
    std::map<CellKey, Cell> m_cells;
    std::vector<LinkChangeCommand> m_commands;
};
} // namespace ZorRenderer

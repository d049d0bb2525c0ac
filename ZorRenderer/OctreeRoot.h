// LOctreeRoot: one spatial partition of the scene. It owns its links through its LinkLibrary,
// files each in a cube cell chosen by the link's position and bounding radius (cells live in
// one array and address their eight children by offset, made as links need them), and holds
// the two buffers of queued link commands that the game thread and the cull step apply. Its
// lock guards the cells, their lists and the links' nodes; cells are read only under it.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "Common/Math/FixedVector3.h"
#include "Common/Mutex.h"
#include "Common/Utils/Array.h"
#include "ZorRenderer/LinkChangeCommand.h"
#include "ZorRenderer/LinkLibrary.h"

namespace ZorRenderer
{
class Bucket;
class Link;

class LOctreeRoot : public Common::CLockable
{
public:
    // The command kinds.
    enum ECommand : int32_t
    {
        COMMAND_POSITION = 0,
        COMMAND_ROTATION = 1,
        COMMAND_SCALE = 2,
        COMMAND_TRANSFORM = 3,
        COMMAND_COPY = 4,
        COMMAND_LIVENESS = 5,
        COMMAND_AXIS_SCALE = 7,
    };

    // A cube cell: its centre relative to the origin, the offset of its first child from its
    // own index, its links, and flags (level in bits 0-9, the plane that last rejected it in
    // bits 12-14, leaf in bit 15).
    struct Cell
    {
        static constexpr uint16_t kLevelMask = 0x3FF;
        static constexpr uint16_t kPlaneShift = 12;
        static constexpr uint16_t kPlaneMask = 0x7000;
        static constexpr uint16_t kLeaf = 0x8000;

        int32_t GetLevel() const { return flags & kLevelMask; }
        bool IsLeaf() const { return (flags & kLeaf) != 0; }
        int32_t GetLinkCount() const { return links.Count(); }

        Common::FixedVector3 centre;
        int32_t firstChild = 0;
        Common::TArray<Link*> links; // not owning
        uint16_t flags = kLeaf;
    };

    // The root's half-extent in world units, the number of levels and the world position of
    // the root's centre.
    explicit LOctreeRoot(float size = 16384.0f, int32_t depth = 8,
                         const Common::FixedVector3& origin = Common::FixedVector3());
    LOctreeRoot(const LOctreeRoot&) = delete;
    LOctreeRoot& operator=(const LOctreeRoot&) = delete;
    // Links of other octrees still filed here are told they are in none.
    ~LOctreeRoot();

    // Under the octree lock: queued copies' queries read cancelled, the cells go (re-filing is
    // ignored from then on) and the library frees every link.
    void Clear();

    int64_t GetSize() const { return m_size; }
    int64_t GetDiameter() const { return m_size * 2; }
    int32_t GetDepth() const { return m_depth; }
    const Common::FixedVector3& GetOrigin() const { return m_origin; }
    // The cells (read them under the octree lock: subdivision moves the array).
    const std::vector<Cell>& GetCells() const { return m_cells; }
    int32_t GetCellCount() const { return int32_t(m_cells.size()); }
    const Cell* GetCell(int32_t index) const;
    LinkLibrary& GetLibrary() { return m_library; }
    uint32_t GetLibraryId() const { return m_library.GetLibraryId(); }
    Common::CMutex& GetLock() { return GetMutex(); }

    // A new link from the library's pool, in the root's list.
    Link* CreateLink();
    // Lists a link of this octree in the root (a link back from the free list).
    void FileInRoot(Link* link);
    // A fresh or recycled scene link of the library.
    Link* NewLink() { return m_library.NewLink(this); }
    // Under the octree lock, the library's LoadLink (a link id of -1 makes one).
    Link* LoadLink(Bucket* bucket, const char* fileName, spQuery& query, uint32_t linkId = 0xFFFFFFFFu,
                   Link* target = nullptr, int32_t cloneMode = 0);
    // Takes a link of no octree (detached from another, or one no library made): a new
    // instance key, this octree, the root's list, and a bounds refresh queued.
    void AdoptLink(Bucket* bucket, Link* link);
    // Takes the link out of its cell's list; it keeps its nodes and belongs to no octree.
    void DetachLink(Link* link);
    // Releases the nodes' property buffers, takes the link out of its cell and hands it back
    // to the library.
    void RemoveLink(Link* link, Bucket* bucket);
    // Re-files a link whose position or radius changed.
    void UpdateLink(Link* link);
    // A new origin queues a position command for every filed link.
    void SetOrigin(const Common::FixedVector3& origin);

    // Appends a command to the current buffer.
    void QueueCommand(int32_t kind, Link* target, const Common::FixedVector3& position,
                      const Common::Quaternion& rotation, float scale);
    void QueueCommand(int32_t kind, Link* target, const Common::FixedVector3& position,
                      const Common::Quaternion& rotation, const Common::Vector3& axisScale);
    void QueueCommand(int32_t kind, Link* target, Link* source, Bucket* bucket, int32_t cloneMode,
                      const spQuery& query);
    void QueueCommand(int32_t kind, Link* target);
    void QueueCommand(const LinkChangeCommand& command);
    size_t GetQueuedCommandCount();
    // Makes the other buffer current and applies the drained one in queue order; the commands
    // are taken out under the buffer's lock and applied after it was left.
    void ApplyQueuedCommands();
    // One command; without an octree (a link no library made) nothing is re-filed.
    static void ApplyCommand(LOctreeRoot* octree, LinkChangeCommand& command);

private:
    friend class Culler;
    static constexpr uint32_t kFirstCellCapacity = 9;

    bool CellContains(int32_t index, const Common::FixedVector3& relative) const;
    bool CanDescend(int32_t index, int64_t radius) const;
    // The cell for the radius from start down, -1 when start does not contain the position or
    // the search found no child ("Octree problem!").
    int32_t FindCell(int32_t start, const Common::FixedVector3& relative, int64_t radius) const;
    void Subdivide(int32_t index);
    void TakeFromCell(Link* link);
    static void ApplyCopy(LOctreeRoot* octree, LinkChangeCommand& command);

    std::vector<LinkChangeCommand> m_commands[2];
    Common::CMutex m_bufferLocks[2];
    std::atomic<int32_t> m_current{0};
    std::vector<Cell> m_cells;
    int64_t m_size = 0;
    int32_t m_depth = 1;
    Common::FixedVector3 m_origin;
    LinkLibrary m_library;
};
} // namespace ZorRenderer

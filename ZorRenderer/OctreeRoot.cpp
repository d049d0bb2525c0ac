// LOctreeRoot: cells and re-filing, adopting, detaching and removing links, the command
// buffers and their application.
#include "ZorRenderer/OctreeRoot.h"

#include <cmath>
#include <utility>

#include "Common/Assert.h"
#include "Common/ScopeLock.h"
#include "ZorRenderer/DrawGeometry.h"
#include "ZorRenderer/Link.h"
#include "ZorRenderer/RenderThread.h"

namespace ZorRenderer
{
namespace
{
using ScopedLock = Common::MT::CScopeLock<Common::CMutex>;

// Gives a world position relative to the origin in fixed point, the space the cell centres are
// kept in, so moving the origin needs no change to the cells.
Common::FixedVector3 Offset(const Common::FixedVector3& a, const Common::FixedVector3& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
} // namespace

// Builds the root cell alone: a default Cell is a leaf of level 0 centred on zero, and its
// half-extent is the whole m_size.
LOctreeRoot::LOctreeRoot(float size, int32_t depth, const Common::FixedVector3& origin)
    : m_size(Common::FixedVector3::FromWorld(size)), m_depth(depth), m_origin(origin)
{
    // Nine slots hold the root and its first eight children, so the first subdivision does not
    // move the array.
    m_cells.reserve(kFirstCellCapacity);
    m_cells.emplace_back();
}

// Links that outlive the octree must not keep a pointer to it. This runs before the members go,
// and m_library, declared last, is destroyed first of them.
LOctreeRoot::~LOctreeRoot()
{
    ScopedLock lock(GetMutex());
    for (Cell& cell : m_cells)
        for (Link* link : cell.links)
            link->m_pOctree = nullptr;
}

// Commands are dropped before the library frees the links, because they point at links. With the
// cells gone, FileInRoot lists nothing and UpdateLink returns early.
void LOctreeRoot::Clear()
{
    ScopedLock lock(GetMutex());
    for (int buffer = 0; buffer < 2; ++buffer)
    {
        // The buffer lock is taken inside the octree lock, the same order as in SetOrigin. Taking
        // the two the other way round could deadlock.
        ScopedLock bufferLock(m_bufferLocks[buffer]);
        for (LinkChangeCommand& command : m_commands[buffer])
            if (command.query)
                command.query->SetStatus(QueryBase::STATUS_CANCELLED);
        m_commands[buffer].clear();
    }
    for (Cell& cell : m_cells)
        for (Link* link : cell.links)
            link->m_pOctree = nullptr;
    m_cells.clear();
    m_cells.shrink_to_fit();
    m_library.Clear();
}

// Returns null for an index out of range. The pointer holds only until a subdivision moves the
// array.
const LOctreeRoot::Cell* LOctreeRoot::GetCell(int32_t index) const
{
    return index >= 0 && index < int32_t(m_cells.size()) ? &m_cells[size_t(index)] : nullptr;
}

Link* LOctreeRoot::CreateLink()
{
    Link* link = m_library.CreateLinkFromPool(this);
    if (link)
        FileInRoot(link);
    return link;
}

// Does not look for an earlier entry, so a link filed elsewhere must go through TakeFromCell first
// or it is listed twice. Without cells only the index is set.
void LOctreeRoot::FileInRoot(Link* link)
{
    ScopedLock lock(GetMutex());
    link->SetCellIndex(0);
    if (!m_cells.empty())
        m_cells[0].links.Add(link);
}

Link* LOctreeRoot::LoadLink(Bucket* bucket, const char* fileName, spQuery& query, uint32_t linkId,
                            Link* target, int32_t cloneMode)
{
    ScopedLock lock(GetMutex());
    return m_library.LoadLink(bucket, this, fileName, query, linkId, target, cloneMode);
}

// Moves a link here from another octree, or files it anew if it is already in this one.
void LOctreeRoot::AdoptLink(Bucket*, Link* link)
{
    if (!link)
        return;
    // Done before this octree's lock is taken, so the method itself does not hold the locks of two
    // octrees at once.
    if (link->m_pOctree && link->m_pOctree != this)
        link->m_pOctree->DetachLink(link);
    {
        ScopedLock lock(GetMutex());
        // A link already in this octree leaves its present cell first, since FileInRoot would
        // otherwise leave it in two lists. FileInRoot takes the same mutex again, so that mutex
        // has to be re-entrant.
        if (link->m_pOctree == this)
            TakeFromCell(link);
        link->m_instance.owner = m_library.MakeLinkId();
        link->m_pOctree = this;
        // Filed in the root at once, so that a link without radius is culled too.
        FileInRoot(link);
    }
    link->QueueBoundsRefresh();
}

void LOctreeRoot::DetachLink(Link* link)
{
    if (!link)
        return;
    if (link->m_pOctree != this)
    {
        Common::EngineAssert(LOG_POS, "removing link from wrong octree");
        return;
    }
    ScopedLock lock(GetMutex());
    TakeFromCell(link);
    link->m_pOctree = nullptr;
}

// Property buffers are released under the lock that guards the links' nodes, while the nodes still
// exist. The link goes back to the library only after it has left its cell, so no cell list refers
// to a released link.
void LOctreeRoot::RemoveLink(Link* link, Bucket* bucket)
{
    if (!link)
        return;
    if (link->m_pOctree != this)
    {
        Common::EngineAssert(LOG_POS, "removing link from wrong octree");
        return;
    }
    if (!bucket)
        Common::EngineAssert(LOG_POS, "you must give a bucket when removing a link");
    {
        ScopedLock lock(GetMutex());
        if (RenderThread* thread = RenderThread::GetInstance())
            for (Node& node : link->GetNodes())
                if (node.drawGeometry)
                    thread->ReleasePropertyBuffers(&node.drawGeometry->m_property);
        TakeFromCell(link);
    }
    m_library.ReleaseLink(link, bucket);
}

// Leaves the link's cell index as it was, so the caller files it again or drops it. An index out
// of range or a link missing from the list is ignored. Callers hold the octree lock.
void LOctreeRoot::TakeFromCell(Link* link)
{
    const int32_t index = link->GetCellIndex();
    if (index < 0 || index >= int32_t(m_cells.size()))
        return;
    Common::TArray<Link*>& links = m_cells[size_t(index)].links;
    const int32_t at = links.Find(link);
    if (at >= 0)
        links.RemoveSwap(at);
}

bool LOctreeRoot::CellContains(int32_t index, const Common::FixedVector3& p) const
{
    const Cell& cell = m_cells[size_t(index)];
    // The half-extent halves with each level: a root of 16384 gives 8192 at level 1 and 4096 at
    // level 2. Lower bounds are inclusive and upper ones exclusive, so a point on the face between
    // two siblings belongs to one of them only.
    const int64_t h = m_size >> cell.GetLevel();
    const Common::FixedVector3& c = cell.centre;
    return c.x - h <= p.x && p.x < c.x + h && c.y - h <= p.y && p.y < c.y + h && c.z - h <= p.z &&
           p.z < c.z + h;
}

// A child is allowed while its half-extent still covers the radius and the depth permits it. With
// size 16384, depth 8 and a radius of 1000, links go down to level 4 (1024), as level 5 (512) is
// too small. Depth 8 means levels 0 to 7.
bool LOctreeRoot::CanDescend(int32_t index, int64_t radius) const
{
    const int32_t level = m_cells[size_t(index)].GetLevel();
    return level < m_depth - 1 && (m_size >> (level + 1)) >= radius;
}

// Only the link's centre is tested against a cell, so its sphere may reach past the cell's faces.
// The search also stops at a leaf that is still too large; UpdateLink then subdivides it and
// searches on.
int32_t LOctreeRoot::FindCell(int32_t start, const Common::FixedVector3& relative, int64_t radius) const
{
    if (!CellContains(start, relative))
        return -1;
    int32_t index = start;
    for (;;)
    {
        const Cell& cell = m_cells[size_t(index)];
        if (cell.IsLeaf() || !CanDescend(index, radius))
            return index;
        // Children lie in eight consecutive slots, addressed by their distance from the parent's
        // own index.
        const int32_t first = index + cell.firstChild;
        int32_t next = -1;
        for (int32_t child = 0; child < 8 && next < 0; ++child)
            if (CellContains(first + child, relative))
                next = first + child;
        if (next < 0)
        {
            Common::EngineAssert(LOG_POS, "Octree problem!");
            return -1;
        }
        index = next;
    }
}

// Appends eight leaves and turns the cell into their parent. Links already in the cell stay there
// until their own UpdateLink moves them.
void LOctreeRoot::Subdivide(int32_t index)
{
    if (index < 0 || index >= int32_t(m_cells.size()))
    {
        Common::EngineAssert(LOG_POS, "Undefined node !");
        return;
    }
    ScopedLock lock(GetMutex());
    const size_t first = m_cells.size();
    if (first + 8 > m_cells.capacity())
    {
        size_t capacity = m_cells.capacity() == 0 ? kFirstCellCapacity : m_cells.capacity();
        // Capacity doubles from 9 to 18 to 36, which is ample for the 17 and 25 cells that the
        // second and third subdivisions need.
        while (capacity < first + 8)
            capacity *= 2;
        m_cells.reserve(capacity);
    }
    // Copied by value because the array may have moved in the reserve above; the parent is
    // likewise looked up again after the loop.
    const Common::FixedVector3 centre = m_cells[size_t(index)].centre;
    const int32_t level = m_cells[size_t(index)].GetLevel();
    const int64_t half = m_size >> (level + 1);
    for (int32_t child = 0; child < 8; ++child)
    {
        Cell cell;
        // The bits of the child number choose the side on x, y and z. Child 5 (binary 101) lies at
        // plus x, minus y, plus z.
        cell.centre = {centre.x + ((child & 1) ? half : -half), centre.y + ((child & 2) ? half : -half),
                       centre.z + ((child & 4) ? half : -half)};
        cell.flags = uint16_t(Cell::kLeaf | ((level + 1) & Cell::kLevelMask));
        m_cells.push_back(std::move(cell));
    }
    Cell& parent = m_cells[size_t(index)];
    // Splitting cell 3 when there are 9 cells puts the children at 9 to 16 and stores the offset
    // 6.
    parent.firstChild = int32_t(first) - index;
    parent.flags = uint16_t(parent.flags & ~Cell::kLeaf);
}

// Finds the smallest allowed cell for the link, making cells on the way, and moves it there.
// Loading links and prototypes return with their dirty flags still set.
void LOctreeRoot::UpdateLink(Link* link)
{
    if (!link || link->GetRecycleId() == Link::kFreeRecycleId)
        return;
    constexpr uint32_t dirty = Link::LINK_POSITION_DIRTY | Link::LINK_RADIUS_DIRTY;
    if (!(link->m_flags & dirty) || link->IsLoading() || link->IsPrototype())
        return;
    if (link->m_pOctree != this)
    {
        Common::EngineAssert(LOG_POS, "updating link in wrong octree");
        return;
    }
    ScopedLock lock(GetMutex());
    if (m_cells.empty())
        return;
    link->m_flags &= ~uint32_t(Link::LINK_POSITION_DIRTY);
    int32_t current = link->GetCellIndex();
    if (current < 0 || current >= int32_t(m_cells.size()))
        current = 0;
    const int32_t level = m_cells[size_t(current)].GetLevel();
    const Common::FixedVector3 relative = Offset(link->GetPosition(), m_origin);
    const bool inside = CellContains(current, relative);
    // If only the position changed, the cell's half-extent stands for the radius, which saves
    // computing it and leads the search back to the same level.
    int64_t radius = m_size >> level;
    if (link->m_flags & Link::LINK_RADIUS_DIRTY)
    {
        radius = link->ComputeRadius();
        link->m_flags &= ~uint32_t(Link::LINK_RADIUS_DIRTY);
    }
    // Outside the octree: the radius is recomputed at the next re-filing.
    if (level == 0 && !inside)
        link->m_flags |= Link::LINK_RADIUS_DIRTY;
    if (radius == 0)
        return;
    // Nothing to move: the radius fits this cell, no child could take it, and the centre is still
    // inside.
    if (radius <= (m_size >> level) && !CanDescend(current, radius) && inside)
        return;
    int32_t found = FindCell(0, relative, radius);
    // Each turn goes one level deeper, and CanDescend ends the loop at the depth limit.
    while (found >= 0 && m_cells[size_t(found)].IsLeaf() && CanDescend(found, radius))
    {
        Subdivide(found);
        found = FindCell(found, relative, radius);
    }
    // A link outside the root cell keeps the cell it was in.
    if (found < 0 || found == current)
        return;
    TakeFromCell(link);
    link->SetCellIndex(found);
    m_cells[size_t(found)].links.Add(link);
}

// The links keep their world positions, but their positions relative to the origin change, so
// applying these commands lets UpdateLink file them anew.
void LOctreeRoot::SetOrigin(const Common::FixedVector3& origin)
{
    if (origin == m_origin)
        return;
    ScopedLock lock(GetMutex());
    m_origin = origin;
    for (const Cell& cell : m_cells)
        for (Link* link : cell.links)
            QueueCommand(COMMAND_POSITION, link, link->GetPosition(), link->GetRotation(), link->GetScale());
}

void LOctreeRoot::QueueCommand(int32_t kind, Link* target, const Common::FixedVector3& position,
                               const Common::Quaternion& rotation, float scale)
{
    QueueCommand(LinkChangeCommand(kind, target, nullptr, position, rotation, scale));
}

void LOctreeRoot::QueueCommand(int32_t kind, Link* target, const Common::FixedVector3& position,
                               const Common::Quaternion& rotation, const Common::Vector3& axisScale)
{
    QueueCommand(LinkChangeCommand(kind, target, nullptr, position, rotation, axisScale));
}

void LOctreeRoot::QueueCommand(int32_t kind, Link* target, Link* source, Bucket* bucket, int32_t cloneMode,
                               const spQuery& query)
{
    QueueCommand(LinkChangeCommand(kind, target, source, bucket, uint32_t(cloneMode), query));
}

void LOctreeRoot::QueueCommand(int32_t kind, Link* target)
{
    QueueCommand(LinkChangeCommand(kind, target));
}

void LOctreeRoot::QueueCommand(const LinkChangeCommand& command)
{
    if (command.kind == COMMAND_COPY)
    {
        if (command.link == command.otherLink)
            Common::EngineAssert(LOG_POS, "Copy command from a link to itself");
        if (command.query)
            command.query->SetStatus(QueryBase::STATUS_QUEUED);
    }
    // The command lands in the buffer whose lock is held, and that buffer is still current:
    // one read just before the apply step switched would land behind commands queued later.
    for (;;)
    {
        const int32_t buffer = m_current.load();
        ScopedLock lock(m_bufferLocks[buffer]);
        if (m_current.load() != buffer)
            continue;
        m_commands[buffer].push_back(command);
        return;
    }
}

size_t LOctreeRoot::GetQueuedCommandCount()
{
    size_t count = 0;
    for (int buffer = 0; buffer < 2; ++buffer)
    {
        ScopedLock lock(m_bufferLocks[buffer]);
        count += m_commands[buffer].size();
    }
    return count;
}

// Commands queued while these are applied go to the other buffer and wait for the next call.
void LOctreeRoot::ApplyQueuedCommands()
{
    const int32_t drained = m_current.load();
    m_current.store(1 - drained);
    std::vector<LinkChangeCommand> commands;
    {
        ScopedLock lock(m_bufferLocks[drained]);
        commands.swap(m_commands[drained]);
    }
    // Applied without the buffer's lock: a command takes the octree lock, under which
    // LoadLink queues.
    for (LinkChangeCommand& command : commands)
        ApplyCommand(this, command);
    commands.clear();
    ScopedLock lock(m_bufferLocks[drained]);
    // Swapped back only if the buffer is still empty, so commands queued there meanwhile are not
    // lost.
    if (m_commands[drained].empty())
        m_commands[drained].swap(commands); // the buffer keeps its capacity
}

void LOctreeRoot::ApplyCommand(LOctreeRoot* octree, LinkChangeCommand& command)
{
    Link* target = command.link;
    if (target)
    {
        switch (command.kind)
        {
        case COMMAND_POSITION:
            target->SetPositionNow(command.position);
            break;
        case COMMAND_ROTATION:
            target->SetRotationNow(command.rotation);
            break;
        case COMMAND_SCALE:
            target->SetScaleNow(command.scale);
            break;
        case COMMAND_TRANSFORM:
            target->SetPositionNow(command.position);
            target->SetRotationNow(command.rotation);
            target->SetScaleNow(command.scale);
            break;
        case COMMAND_AXIS_SCALE:
            target->SetAxisScaleNow(command.axisScale);
            break;
        case COMMAND_COPY:
            ApplyCopy(octree, command);
            break;
        case COMMAND_LIVENESS:
            if (!(target->m_flags & (Link::LINK_NOT_READY | Link::LINK_NO_LIVENESS_TEST)))
            {
                target->m_flags |= Link::LINK_LIVENESS_TESTED;
                target->SetFlag(Link::LINK_LIVE_PARTICLES, target->HasLiveParticles());
            }
            break;
        default:
            break;
        }
        // Kinds 0 to 3 and the axis scale can change a link's place or size. A copy re-files its
        // target itself, and the liveness test moves nothing.
        const bool placed = command.kind <= COMMAND_TRANSFORM || command.kind == COMMAND_AXIS_SCALE;
        if (placed && octree)
            octree->UpdateLink(target);
    }
    // Also reached when the target is null or a copy was skipped, so done means processed, not
    // that nodes were copied.
    if (command.query)
        command.query->SetStatus(QueryBase::STATUS_DONE);
}

void LOctreeRoot::ApplyCopy(LOctreeRoot* octree, LinkChangeCommand& command)
{
    Link* target = command.link;
    Link* source = command.otherLink;
    if (!source || target->GetName() != source->GetName())
        return;
    // Links that already share the same user data skip the cloning, but are still enabled,
    // re-filed and visited below.
    if (!target->m_pUserData || target->m_pUserData != source->m_pUserData)
    {
        target->CloneNodesFrom(*source, command.owner, int32_t(command.value));
        if (target == source)
            Common::EngineAssert(LOG_POS, "Links shouldn't be copied from itself");
        else
            target->AddUserData(source->m_pUserData);
    }
    target->Enable(true);
    if (octree)
        octree->UpdateLink(target);
    if (RenderThread* thread = RenderThread::GetInstance())
        target->VisitUserData(thread->GetLinkUpdateObject(), 1);
}
} // namespace ZorRenderer

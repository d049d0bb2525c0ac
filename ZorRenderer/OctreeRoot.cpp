// LOctreeRoot: filing links in their cells, the command queue and the visible cells.
#include "ZorRenderer/OctreeRoot.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "Common/ScopeLock.h"
#include "ZorRenderer/Frustum.h"
#include "ZorRenderer/Link.h"

namespace ZorRenderer
{
namespace
{
int64_t CellOf(int64_t value)
{
    const int64_t size = Common::FixedVector3::kCellUnits;
    return value >= 0 ? value / size : -((-value + size - 1) / size);
}
} // namespace

LOctreeRoot::~LOctreeRoot()
{
    for (SFiled& filed : m_links)
        filed.m_pLink->m_pOctree = nullptr;
}

LOctreeRoot::CellKey LOctreeRoot::KeyOf(const Common::FixedVector3& position)
{
    return {CellOf(position.x), CellOf(position.y), CellOf(position.z)};
}

int32_t LOctreeRoot::Find(const Link& link) const
{
    if (link.m_pOctree != this)
        return -1;
    for (size_t i = 0; i < m_links.size(); ++i)
        if (m_links[i].m_pLink == &link)
            return int32_t(i);
    return -1;
}

void LOctreeRoot::FileInCell(Link& link, const Common::FixedVector3& position)
{
    const CellKey key = KeyOf(position);
    Cell& cell = m_cells[key];
    std::tie(cell.x, cell.y, cell.z) = key;
    cell.links.push_back(&link);
    cell.maxRadius = std::max(cell.maxRadius, link.GetRadius());
}

void LOctreeRoot::TakeFromCell(const Link& link, const Common::FixedVector3& position)
{
    const auto found = m_cells.find(KeyOf(position));
    if (found == m_cells.end())
        return;
    Cell& cell = found->second;
    cell.links.erase(std::remove(cell.links.begin(), cell.links.end(), &link), cell.links.end());
    if (cell.links.empty())
    {
        m_cells.erase(found);
        return;
    }
    cell.maxRadius = 0.0f;
    for (const Link* other : cell.links)
        cell.maxRadius = std::max(cell.maxRadius, other->GetRadius());
}

void LOctreeRoot::UpdateLink(Link& link)
{
    if (link.m_pOctree && link.m_pOctree != this)
        link.m_pOctree->RemoveLink(link, nullptr);
    const int32_t index = Find(link);
    if (index >= 0)
    {
        SFiled& filed = m_links[size_t(index)];
        TakeFromCell(link, filed.m_position);
        filed.m_position = link.GetPosition();
        FileInCell(link, filed.m_position);
        return;
    }
    link.m_pOctree = this;
    m_links.push_back({&link, link.GetPosition()});
    FileInCell(link, link.GetPosition());
}

void LOctreeRoot::RemoveLink(Link& link, Bucket*)
{
    const int32_t index = Find(link);
    if (index < 0)
        return;
    TakeFromCell(link, m_links[size_t(index)].m_position);
    m_links.erase(m_links.begin() + index);
    link.m_pOctree = nullptr;
}

void LOctreeRoot::Clear()
{
    Common::MT::CScopeLock<Common::CMutex> lock(m_lock);
    for (SFiled& filed : m_links)
        filed.m_pLink->m_pOctree = nullptr;
    m_links.clear();
    m_cells.clear();
    m_commands.clear();
}

const Common::FixedVector3* LOctreeRoot::GetFiledPosition(const Link& link) const
{
    const int32_t index = Find(link);
    return index < 0 ? nullptr : &m_links[size_t(index)].m_position;
}

void LOctreeRoot::QueueCommand(const LinkChangeCommand& command)
{
    Common::MT::CScopeLock<Common::CMutex> lock(m_lock);
    m_commands.push_back(command);
}

size_t LOctreeRoot::GetQueuedCommandCount()
{
    Common::MT::CScopeLock<Common::CMutex> lock(m_lock);
    return m_commands.size();
}

void LOctreeRoot::ApplyQueuedCommands()
{
    Common::MT::CScopeLock<Common::CMutex> lock(m_lock);
    std::vector<LinkChangeCommand> commands;
    commands.swap(m_commands);
    for (const LinkChangeCommand& command : commands)
    {
        if (command.kind != COMMAND_REFRESH_BOUNDS || !command.link || !Contains(*command.link))
            continue;
        command.link->RefreshBounds();
        UpdateLink(*command.link);
    }
}

void LOctreeRoot::CollectVisibleCells(const Frustum& frustum, std::vector<const Cell*>& cells) const
{
    const int64_t size = Common::FixedVector3::kCellUnits;
    const float half = Common::FixedVector3::ToWorld(size / 2);
    const float cornerReach = half * std::sqrt(3.0f);
    for (const auto& [key, cell] : m_cells)
    {
        const Common::FixedVector3 centre(cell.x * size + size / 2, cell.y * size + size / 2,
                                          cell.z * size + size / 2);
        if (frustum.IntersectsSphere(frustum.Relative(centre), cornerReach + cell.maxRadius))
            cells.push_back(&cell);
    }
}
} // namespace ZorRenderer

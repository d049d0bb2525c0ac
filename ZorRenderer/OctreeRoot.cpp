// LOctreeRoot: filing links and taking them out.
#include "ZorRenderer/OctreeRoot.h"

#include <cstddef>

#include "ZorRenderer/Link.h"

namespace ZorRenderer
{
LOctreeRoot::~LOctreeRoot()
{
    for (SFiled& filed : m_links)
        filed.m_pLink->m_pOctree = nullptr;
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

void LOctreeRoot::UpdateLink(Link& link)
{
    if (link.m_pOctree && link.m_pOctree != this)
        link.m_pOctree->RemoveLink(link, nullptr);
    const int32_t index = Find(link);
    if (index >= 0)
    {
        m_links[size_t(index)].m_position = link.GetPosition();
        return;
    }
    link.m_pOctree = this;
    m_links.push_back({&link, link.GetPosition()});
}

void LOctreeRoot::RemoveLink(Link& link, Bucket*)
{
    const int32_t index = Find(link);
    if (index < 0)
        return;
    m_links.erase(m_links.begin() + index);
    link.m_pOctree = nullptr;
}

const Common::FixedVector3* LOctreeRoot::GetFiledPosition(const Link& link) const
{
    const int32_t index = Find(link);
    return index < 0 ? nullptr : &m_links[size_t(index)].m_position;
}
} // namespace ZorRenderer

// Link: copies that are filed nowhere, and leaving the octree at the end.
#include "ZorRenderer/Link.h"

#include "ZorRenderer/OctreeRoot.h"

namespace ZorRenderer
{
Link::Link(const Link& other)
    : m_position(other.m_position), m_rotation(other.m_rotation), m_fScale(other.m_fScale),
      m_bHidden(other.m_bHidden)
{
}

Link& Link::operator=(const Link& other)
{
    m_position = other.m_position;
    m_rotation = other.m_rotation;
    m_fScale = other.m_fScale;
    m_bHidden = other.m_bHidden;
    return *this;
}

Link::~Link()
{
    if (m_pOctree)
        m_pOctree->RemoveLink(*this, nullptr);
}
} // namespace ZorRenderer

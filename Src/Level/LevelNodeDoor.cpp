// CLevelNodeDoor: its state, its written form, hidden once instantiated.
#include "Src/Level/LevelNodeDoor.h"

#include <tinyxml.h>

#include "Src/Level/LevelXml.h"

namespace Gnar
{
CLevelNodeDoor::CLevelNodeDoor(const TiXmlElement& element, int32_t type)
    : CLevelNodeTile(element, type), m_uDefaultState(ReadLevelUInt(element, "DefaultState"))
{
}

CLevelNodeDoor::CLevelNodeDoor(const CLevelNodeDoor& source, int32_t octree, int32_t type)
    : CLevelNodeTile(source, -1, type), m_uDefaultState(kCopyState)
{
    if (octree >= 0)
        Instantiate(octree); // the door's own: the tile part's constructor cannot call it
}

TiXmlElement* CLevelNodeDoor::WriteXml(const Common::Vector3& origin) const
{
    TiXmlElement* element = CLevelNodeTile::WriteXml(origin);
    AddLevelUInt(*element, "DefaultState", m_uDefaultState);
    return element;
}

void CLevelNodeDoor::Instantiate(int32_t octree)
{
    CLevelNodeTile::Instantiate(octree);
    SetVisible(false);
}
} // namespace Gnar

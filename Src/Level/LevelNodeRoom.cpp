// CLevelNodeRoom: reading and copying the node part.
#include "Src/Level/LevelNodeRoom.h"

#include <cstdlib>

#include "Src/Level/LevelXml.h"

namespace Gnar
{
CLevelNodeRoom::CLevelNodeRoom(const TiXmlElement& element, int32_t type) : CLevelNodeGroup(element, type)
{
    char fileName[kFileNameSize];
    ReadLevelText(element, "FileName", fileName, sizeof(fileName));
    SetFileName(fileName);
    if (const char* zone = LevelChildText(element, "ZoneId"))
        m_iZoneId = int32_t(uint16_t(std::atoi(zone)));
}

CLevelNodeRoom::CLevelNodeRoom(const CLevelNodeRoom& source, int32_t octree, int32_t type)
    : CLevelNodeGroup(source, octree, type), m_iRoomType(source.m_iRoomType)
{
}
} // namespace Gnar

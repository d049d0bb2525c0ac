// CLevelNodeRoom: reading and copying the node part, and reading a room file's Infos.
#include "Src/Level/LevelNodeRoom.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Common/Assert.h"
#include "Common/Logger.h"
#include "Src/Level/LevelDataFile.h"
#include "Src/Level/LevelXml.h"

namespace Gnar
{
namespace
{
// Reads the description of a room from the Infos element of its prefab file. ReadRoot drives the
// steps, and the size must come before the ground data, whose buffer is measured from width times
// height. Numbers go through atoi, so a missing attribute or text that is not a number counts as
// 0. Input out of bounds is cut, dropped or replaced by an empty result, with a log line or an
// assert in some cases, and reading goes on with the next part.
int32_t IntAttribute(const TiXmlElement& element, const char* name)
{
    const char* text = element.Attribute(name);
    return text ? int32_t(std::atoi(text)) : 0;
}

// Appends the Coord cells of a Door or Hall element; a cell that finds the list full is dropped.
void AppendCoords(const TiXmlElement* cells, CLevelNodeRoom::Gateway& gateway)
{
    if (!cells)
        return;
    for (const TiXmlElement* coord = cells->FirstChildElement("Coord"); coord;
         coord = coord->NextSiblingElement("Coord"))
    {
        // Door and Hall share this limit of 12 because both append to the same gateway: after 3
        // door cells there is room for 9 hall cells.
        if (gateway.Count() >= CLevelNodeRoom::kMaxGatewayCells)
            return;
        gateway.Append({IntAttribute(*coord, "X"), IntAttribute(*coord, "Y")});
    }
}
} // namespace

CLevelNodeRoom::CLevelNodeRoom(const TiXmlElement& element, int32_t type) : CLevelNodeGroup(element, type)
{
    char fileName[kFileNameSize];
    ReadLevelText(element, "FileName", fileName, sizeof(fileName));
    SetFileName(fileName);
    // The cast through uint16_t keeps the low 16 bits: 65537 becomes 1, and -1 becomes 65535,
    // which is not kNoZone. Only a missing ZoneId leaves kNoZone in place.
    if (const char* zone = LevelChildText(element, "ZoneId"))
        m_iZoneId = int32_t(uint16_t(std::atoi(zone)));
}

CLevelNodeRoom::CLevelNodeRoom(const char* fileName, int32_t type) : CLevelNodeGroup(fileName, type) {}

CLevelNodeRoom::CLevelNodeRoom(const CLevelNodeRoom& source, int32_t octree, int32_t type)
    : CLevelNodeGroup(source, octree, type), m_iRoomType(source.m_iRoomType)
{
}

uint8_t CLevelNodeRoom::GroundByteOfLetter(char letter)
{
    // Rejecting other characters first keeps the shift between 0 and 6; for example 'c' gives 1 <<
    // 2 = 0x04.
    if (letter < 'a' || letter > 'g')
        return 0;
    return uint8_t(1u << (letter - 'a'));
}

void CLevelNodeRoom::ReadRoot(const TiXmlElement& root, int32_t, int32_t)
{
    const TiXmlElement* infos = root.FirstChildElement("Infos");
    if (!infos)
        return;
    const char* versionText = LevelChildText(*infos, "Version");
    // A file without Version counts as version 0, so its ground data is read as letters.
    const int32_t version = versionText ? int32_t(std::atoi(versionText)) : 0;
    ReadSize(*infos);
    ReadGateways(*infos);
    if (const TiXmlElement* points = infos->FirstChildElement("Points"))
        ReadPathFile(LevelChildText(*points, "Path"));
    if (const char* ground = LevelChildText(*infos, "GroundData"))
        ReadGroundData(ground, version);
}

void CLevelNodeRoom::ReadSize(const TiXmlElement& infos)
{
    // Cleared first, so that each early return below leaves a room with no cells instead of an
    // earlier size.
    m_iWidth = 0;
    m_iHeight = 0;
    const TiXmlElement* size = infos.FirstChildElement("Size");
    if (!size)
        return;
    const int32_t width = IntAttribute(*size, "X");
    const int32_t height = IntAttribute(*size, "Y");
    // One bad side discards both. The limit keeps a room to at most 128 x 128 = 16384 cells, which
    // also bounds the ground buffer.
    if (width < 0 || height < 0 || width > kMaxSide || height > kMaxSide)
    {
        LogMessage(LOG_POS, "Room %s: a size of %d x %d cells is outside 0..%d a side; the room has no cells",
                   GetFileName(), width, height, kMaxSide);
        return;
    }
    m_iWidth = width;
    m_iHeight = height;
}

void CLevelNodeRoom::ReadGateways(const TiXmlElement& infos)
{
    const TiXmlElement* gateways = infos.FirstChildElement("Gateways");
    if (!gateways)
        return;
    for (const TiXmlElement* element = gateways->FirstChildElement("Gateway"); element;
         element = element->NextSiblingElement("Gateway"))
    {
        Gateway gateway(kMaxGatewayCells);
        AppendCoords(element->FirstChildElement("Door"), gateway);
        // Counted between the two appends, while the list holds door cells only. A wrong count is
        // reported, but the gateway is still filled and kept.
        if (gateway.Count() != kDoorCells)
            Common::ShowAssert("door cell count must be 3");
        AppendCoords(element->FirstChildElement("Hall"), gateway);
        // A full list reports "Cannot add more elements"; the gateways after it are dropped.
        if (m_gateways.Append(gateway) < 0)
            return;
    }
}

void CLevelNodeRoom::ReadPathFile(const char* name)
{
    // Cleared before the name is checked, so a room without a path file does not keep data from an
    // earlier read.
    m_path.Clear();
    if (!name)
        return;
    if (!ReadLevelDataFile(name, m_path))
    {
        LogMessage(LOG_POS, "Room %s: the path file %s could not be read; the room has no path data",
                   GetFileName(), name);
        // Drops whatever a failed read may have left behind.
        m_path.Clear();
    }
}

void CLevelNodeRoom::ReadGroundData(const char* text, int32_t version)
{
    const size_t cells = size_t(m_iWidth) * size_t(m_iHeight);
    // make_unique zeroes the array, so cells beyond the end of a short text stay 0. At least one
    // byte is allocated, so the pointer is not null after reading, even for a room with no cells.
    m_pGroundData = std::make_unique<uint8_t[]>(cells > 0 ? cells : 1);
    // In a room of 4 x 2 cells, a text of 10 characters is cut to 8, and one of 5 leaves the last
    // 3 cells at 0.
    const size_t length = std::min(std::strlen(text), cells);
    std::memcpy(m_pGroundData.get(), text, length);
    if (version != 0)
        return;
    // Translates in place. Cells that the text did not reach hold 0, which is not a letter and so
    // stays 0. For other versions the bytes are kept as they were copied.
    for (size_t i = 0; i < cells; ++i)
        m_pGroundData[i] = GroundByteOfLetter(char(m_pGroundData[i]));
}
} // namespace Gnar

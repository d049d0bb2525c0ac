// CLevelNodeRoom: a room built from a room prefab file (type 28). This is its node part: the
// file name, the zone id and the room's size; reading the room file's Infos belongs to the
// prefab code.
#pragma once

#include <cstdint>

#include "Src/Level/LevelNodeGroup.h"

namespace Gnar
{
class CLevelNodeRoom : public CLevelNodeGroup
{
public:
    static constexpr int32_t kType = 28;
    static constexpr int32_t kNoZone = -1;

    // The node part, FileName and ZoneId (low 16 bits; none when absent).
    CLevelNodeRoom(const TiXmlElement& element, int32_t type);
    CLevelNodeRoom(const char* fileName, int32_t type) : CLevelNodeGroup(fileName, type) {}
    // The group copy; no size, no zone id; the prefab's room type.
    CLevelNodeRoom(const CLevelNodeRoom& source, int32_t octree, int32_t type);

    int32_t GetZoneId() const { return m_iZoneId; }
    void SetZoneId(int32_t zone) { m_iZoneId = zone; }
    int32_t GetWidth() const { return m_iWidth; }
    int32_t GetHeight() const { return m_iHeight; }
    int32_t GetRoomType() const { return m_iRoomType; }
    void SetRoomType(int32_t type) { m_iRoomType = type; }

private:
    int32_t m_iWidth = 0;
    int32_t m_iHeight = 0;
    int32_t m_iZoneId = kNoZone;
    int32_t m_iRoomType = 0;
};
} // namespace Gnar

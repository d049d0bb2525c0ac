// CLevelNodeRoom: a room built from a room prefab file (type 28): the file name and zone id of
// its level node, and what the room file's Infos give a prefab: the size in cells, the
// gateways (door cells, then hall cells), one ground byte per cell and the path data. Room
// files are outside input: sizes, gateway counts and cell counts are bounded, long ground
// data is cut, and a path file that does not read leaves no path data.
#pragma once

#include <cstdint>
#include <memory>

#include "Common/Utils/SlotList.h"
#include "Src/Level/LevelNodeGroup.h"
#include "Src/Level/RoomPathData.h"

namespace Gnar
{
class CLevelNodeRoom : public CLevelNodeGroup
{
public:
    static constexpr int32_t kType = 28;
    static constexpr int32_t kNoZone = -1;
    static constexpr int kMaxGateways = 128;
    static constexpr int kMaxGatewayCells = 12;
    static constexpr int kDoorCells = 3;
    // Largest side of a room in cells.
    static constexpr int32_t kMaxSide = 128;

    struct SGatewayCell
    {
        int32_t m_iX = 0;
        int32_t m_iY = 0;
    };
    // The door cells first, then the hall cells, in file order.
    using Gateway = Common::TSlotList<SGatewayCell>;

    // The node part, FileName and ZoneId (low 16 bits; none when absent); no size yet.
    CLevelNodeRoom(const TiXmlElement& element, int32_t type);
    // Name and file name from fileName; zone id none.
    CLevelNodeRoom(const char* fileName, int32_t type);
    // The group copy: no gateways, ground or path data, size 0 by 0, zone id none; the
    // prefab's room type.
    CLevelNodeRoom(const CLevelNodeRoom& source, int32_t octree, int32_t type);

    // Reads Infos: Version, Size (0 by 0 and an error outside 0..128 a side), Gateways
    // ("door cell count must be 3" for a gateway of other than three door cells; cells past
    // 12 and gateways past 128 are dropped), the path file of Points/Path and GroundData
    // (at most one byte per cell; version 0 translates the letters 'a'..'g').
    void ReadRoot(const TiXmlElement& root, int32_t octree, int32_t clan) override;

    int32_t GetZoneId() const { return m_iZoneId; }
    void SetZoneId(int32_t zone) { m_iZoneId = zone; }
    int32_t GetWidth() const { return m_iWidth; }
    int32_t GetHeight() const { return m_iHeight; }
    const Common::TSlotList<Gateway>& GetGateways() const { return m_gateways; }
    // One byte per cell, row after row; null until read.
    const uint8_t* GetGroundData() const { return m_pGroundData.get(); }
    const RoomPathData& GetPathData() const { return m_path; }
    int32_t GetRoomType() const { return m_iRoomType; }
    void SetRoomType(int32_t type) { m_iRoomType = type; }

    // The byte of one version-0 ground character: 'a'..'g' give bits 0x01..0x40, others 0.
    static uint8_t GroundByteOfLetter(char letter);

private:
    void ReadSize(const TiXmlElement& infos);
    void ReadGateways(const TiXmlElement& infos);
    void ReadPathFile(const char* name);
    void ReadGroundData(const char* text, int32_t version);

    int32_t m_iWidth = 0;
    int32_t m_iHeight = 0;
    Common::TSlotList<Gateway> m_gateways{kMaxGateways};
    int32_t m_iZoneId = kNoZone;
    std::unique_ptr<uint8_t[]> m_pGroundData;
    RoomPathData m_path;
    int32_t m_iRoomType = 0;
};
} // namespace Gnar

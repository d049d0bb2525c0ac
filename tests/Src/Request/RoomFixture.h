// Room request fixtures: a small room prefab read from a room file's Infos text, and the
// grids of the text form of tests/Support/AsciiCellMap.h.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Src/Level/LevelNodeRoom.h"
#include "Support/XmlElement.h"

namespace RoomTest
{
// The test room, 3 x 3 cells (version-0 letters: 'a' door, 'b' opens after building, 'c'
// wall): its top row holds the three door cells of one gateway, whose hall cells run two rows
// up from it, so that position 7 is (1, -2).
//   row 0: a a a      (doors, not footprint cells)
//   row 1: b b b
//   row 2: b c b
inline const char* const kTestRoomInfos = R"(<Version>0</Version><Size X="3" Y="3" />
<Gateways><Gateway>
<Door><Coord X="0" Y="0" /><Coord X="1" Y="0" /><Coord X="2" Y="0" /></Door>
<Hall><Coord X="0" Y="-1" /><Coord X="1" Y="-1" /><Coord X="2" Y="-1" /><Coord X="0" Y="-2" /><Coord X="1" Y="-2" /></Hall>
</Gateway></Gateways>
<GroundData>aaabbbbcb</GroundData>)";

// A room prefab named name read from an Infos text.
inline std::unique_ptr<Gnar::CLevelNodeRoom> MakePrefab(const std::string& infos,
                                                        const char* name = "test.room")
{
    auto room = std::make_unique<Gnar::CLevelNodeRoom>(name, Gnar::CLevelNodeRoom::kType);
    const auto root = TestSupport::ParseElement("<Room><Infos>" + infos + "</Infos></Room>");
    room->ReadRoot(*root, -1, 0);
    return room;
}
} // namespace RoomTest

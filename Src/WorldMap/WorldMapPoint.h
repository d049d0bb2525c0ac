// WorldMapPoint: one raid point of the world map (a point's id is its index in the map's list),
// with its saved form, a raw 48-byte record.
#pragma once

#include <cstdint>

#include "Common/Math/Vector3.h"

namespace ZorRenderer
{
class Serializer;
}

namespace Gnar
{
struct WorldMapPoint
{
    static constexpr int32_t kRecordSize = 48;
    static constexpr int32_t kHiddenFlags = 5;

    Common::Vector3 position{0.0f, 0.0f, 0.0f};
    int32_t raidType = 4;       // ERaidType: Mushroom unless set
    int32_t raidDifficulty = 2; // ERaidDifficulty: Easy unless set
    int32_t state = 0;          // EWorldMapPointState
    // The dungeon a raid on the point runs in: 255 until its raid zone exists.
    uint8_t raidDungeonId = 255;
    int32_t raidSheetId = 0;
    int32_t raidDungeonSheetId = 0;
    // Nonzero: hidden from that dungeon's player.
    uint8_t hidden[kHiddenFlags] = {};
    float timer = 0.0f;

    bool operator==(const WorldMapPoint&) const = default;

    // The 48-byte record field by field: x, y, z, type, difficulty, state, raid dungeon, three
    // filler bytes, both sheet ids, the five hidden flags, three filler bytes, the timer. The
    // filler is written as zero and skipped when read.
    void Serialize(ZorRenderer::Serializer s);
};
} // namespace Gnar

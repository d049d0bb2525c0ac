// WorldMapSquad: a squad travelling on the world map (its marker and the point it heads for),
// with its saved form, a raw 20-byte record.
#pragma once

#include <cstdint>

#include "Common/Math/Vector3.h"

namespace ZorRenderer
{
class Serializer;
}

namespace Gnar
{
struct WorldMapSquad
{
    static constexpr int32_t kRecordSize = 20;

    int16_t squadId = -1;
    Common::Vector3 position{0.0f, 0.0f, 0.0f};
    int32_t destination = -1;

    bool operator==(const WorldMapSquad&) const = default;

    // The squad id, two filler bytes (written as zero, skipped when read), x, y, z and the
    // destination point.
    void Serialize(ZorRenderer::Serializer s);
};
} // namespace Gnar

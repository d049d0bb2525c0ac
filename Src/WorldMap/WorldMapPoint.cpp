// The world-map point's 48-byte record.
#include "Src/WorldMap/WorldMapPoint.h"

#include "Common/Serialization/Serializer.h"

namespace Gnar
{
namespace
{
// Filler bytes: zero on the way out, dropped on the way in.
void SerializeFiller(ZorRenderer::Serializer& s, int count)
{
    for (int i = 0; i < count; ++i)
    {
        uint8_t zero = 0;
        s.SerializeByte(&zero);
    }
}
} // namespace

void WorldMapPoint::Serialize(ZorRenderer::Serializer s)
{
    s.SerializeFloat(&position.x);
    s.SerializeFloat(&position.y);
    s.SerializeFloat(&position.z);
    s.SerializeInteger(&raidType);
    s.SerializeInteger(&raidDifficulty);
    s.SerializeInteger(&state);
    s.SerializeByte(&raidDungeonId);
    SerializeFiller(s, 3);
    s.SerializeInteger(&raidSheetId);
    s.SerializeInteger(&raidDungeonSheetId);
    for (uint8_t& flag : hidden)
        s.SerializeByte(&flag);
    SerializeFiller(s, 3);
    s.SerializeFloat(&timer);
}
} // namespace Gnar

// The travel record's 20 bytes.
#include "Src/WorldMap/WorldMapSquad.h"

#include "Common/Serialization/Serializer.h"

namespace Gnar
{
void WorldMapSquad::Serialize(ZorRenderer::Serializer s)
{
    s.SerializeInt16(&squadId);
    // Two filler bytes: zero on the way out, dropped on the way in.
    int16_t filler = 0;
    s.SerializeInt16(&filler);
    s.SerializeFloat(&position.x);
    s.SerializeFloat(&position.y);
    s.SerializeFloat(&position.z);
    s.SerializeInteger(&destination);
}
} // namespace Gnar

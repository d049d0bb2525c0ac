// The central zone: its fog-of-war records.
#include "Src/Actors/Dungeon/ActorCentralZone.h"

#include "Common/Assert.h"
#include "Common/Crc32.h"
#include "Src/Navigation/PlayerFogOfWar.h"

namespace Gnar
{
CActorCentralZone::CActorCentralZone(CActorSession& session) : CActorDungeon(session) {}

CActorCentralZone::~CActorCentralZone() = default;

uint32_t CActorCentralZone::GetClassId() const
{
    static const uint32_t s_id = Common::MakeClassId("CActorCentralZone");
    return s_id;
}

void CActorCentralZone::CreateFogOfWar(int32_t players, float minX, float minY, float maxX, float maxY)
{
    if (m_bFogCreated)
    {
        Common::ShowAssert("Fow already created");
        return;
    }
    m_bFogCreated = true;
    for (int32_t player = 1; player <= players; ++player)
        m_kFog.push_back(
            std::make_unique<CPlayerFogOfWar>(static_cast<int8_t>(player), minX, minY, maxX, maxY));
}

CPlayerFogOfWar* CActorCentralZone::GetFogOfWar(int32_t player) const
{
    if (player < 1 || player > static_cast<int32_t>(m_kFog.size()))
    {
        Common::ShowAssert("No fog of war??");
        return nullptr;
    }
    return m_kFog[static_cast<size_t>(player - 1)].get();
}
} // namespace Gnar

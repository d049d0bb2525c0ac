// The central zone: its gateways, its start script, its saved body and its fog-of-war records.
#include "Src/Actors/Dungeon/ActorCentralZone.h"

#include "Common/Assert.h"
#include "Common/Crc32.h"
#include "Common/Serialization/Serializer.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Room/ActorRoom.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Level/Level.h"
#include "Src/Lua/LuaParams.h"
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

bool CActorCentralZone::Init(const CDataSheet_DungeonInfo* info)
{
    SetColour(GetSession().GetPlayerColor(0));
    CActorDungeon::Init(0, info, CLevel::kNoClan);
    SetTeam(0);
    return true;
}

void CActorCentralZone::SetGatewayRoom(uint16_t roomId)
{
    m_aGatewayRooms.Add(roomId);
}

int32_t CActorCentralZone::GetGatewayCell(int32_t target) const
{
    if (target < 1 || target > m_aGatewayRooms.Count())
    {
        Common::ShowAssert("index out of range");
        return 0;
    }
    const CActorRoom* room = GetRoom(m_aGatewayRooms[target - 1]);
    return room ? room->GetInterestCell(InterestActivation, 0) : 0;
}

bool CActorCentralZone::HasGatewayTo(int32_t dungeon) const
{
    return static_cast<uint32_t>(dungeon) <= static_cast<uint32_t>(m_aGatewayRooms.Count());
}

bool CActorCentralZone::CharacterCanChangeDungeon(const CActorCharacter* character, int32_t dungeon) const
{
    return dungeon == 0 || (character && dungeon == character->GetDungeon());
}

bool CActorCentralZone::Start()
{
    GetSession().Trace("CentralZone::Start", GetIndex());
    TLuaParams<int32_t> params(GetIndex());
    return StartRootScript(kStartFunction, params);
}

void CActorCentralZone::Serialize(ZorRenderer::Serializer s)
{
    CActorDungeon::Serialize(s);
    // The fog-of-war points come with the zone's scenario layer: none is saved yet.
    int32_t points = 0;
    s.SerializeInteger(&points);
    if (s.IsReading() && !s.HasFailed() && points != 0)
    {
        s.Fail("fog-of-war points are not restored from a save");
        return;
    }
    s.SerializeInteger(&m_iNextFowPointId);
    s.SerializeArray(m_aGatewayRooms);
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

// The dungeon base: ground placement, kind lists and the dungeon's step sums.
#include "Src/Actors/Dungeon/ActorDungeon.h"

#include <cmath>

#include "Common/Assert.h"
#include "Common/Crc32.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Database/Sheets/DataSheet_DungeonInfo.h"
#include "Src/Gfx/Ground.h"
#include "Src/Net/NetSyncCrcs.h"

namespace Gnar
{
namespace
{
constexpr float kDegreesToRadians = 3.14159265358979f / 180.0f;
} // namespace

CActorDungeon::CActorDungeon(CActorSession& session) : m_session(session) {}

CActorDungeon::~CActorDungeon() = default;

uint32_t CActorDungeon::GetClassId() const
{
    static const uint32_t s_id = Common::MakeClassId("CActorDungeon");
    return s_id;
}

bool CActorDungeon::Init(int8_t index, const CDataSheet_DungeonInfo* info, int32_t)
{
    m_iIndex = index;
    m_session.Trace("Dungeon::Init");
    if (!info)
        return false;
    PlaceGround(info->Rotation, static_cast<float>(info->PositionX), static_cast<float>(info->PositionY));
    return true;
}

void CActorDungeon::PlaceGround(int32_t rotation, float x, float y)
{
    m_iRotation = rotation;
    m_pGround = std::make_unique<Gfx::CGround>();
    m_pGround->Build(kGroundSize, kGroundSize, m_iOctreeIndex);
    const Common::Quaternion turn = Common::Quaternion::FromAxisAngle(
        static_cast<float>(m_iRotation) * kDegreesToRadians, {0.0f, 0.0f, 1.0f});
    m_pGround->SetTransform(turn, {x, y, 0.0f});
}

void CActorDungeon::DeleteRooms()
{
    m_session.Trace("Dungeon::DeleteRooms");
    m_kRooms.Clear();
}

void CActorDungeon::DeleteProps()
{
    m_session.Trace("Dungeon::DeleteProps");
}

void CActorDungeon::AddLevelRoom(CLevelNode*, const Common::Quaternion&, bool) {}

void CActorDungeon::Step(float)
{
    m_session.Trace("Dungeon::Step");
    AddSyncValues(m_session.GetSums());
}

void CActorDungeon::Update(float frameMs)
{
    m_session.Trace("Dungeon::Update", frameMs);
}

void CActorDungeon::AddKindId(int32_t kind, uint16_t id)
{
    if (kind < 0 || kind >= kKindCount)
    {
        Common::ShowAssert("index out of range");
        return;
    }
    m_aKindIds[kind].Add(id);
}

void CActorDungeon::RemoveKindId(int32_t kind, uint16_t id)
{
    if (kind < 0 || kind >= kKindCount)
    {
        Common::ShowAssert("index out of range");
        return;
    }
    const int position = m_aKindIds[kind].Find(id);
    if (position >= 0)
        m_aKindIds[kind].RemoveSwap(position);
}

void CActorDungeon::SetGateway(uint16_t roomId)
{
    m_uGateway = roomId;
}

int32_t CActorDungeon::GetGatewayCell() const
{
    return -1;
}

bool CActorDungeon::HasGateway(bool) const
{
    return m_uGateway != 0;
}

bool CActorDungeon::IsPlayerInGame(int32_t, int32_t) const
{
    return false;
}

void CActorDungeon::Start()
{
    m_session.Trace("Dungeon::Start", m_iIndex);
}

void CActorDungeon::AddSyncValues(NetSyncCrcs& sums) const
{
    int32_t total = static_cast<uint8_t>(m_iIndex) + m_kRooms.Count();
    for (const Common::TArray<uint16_t>& ids : m_aKindIds)
        total += ids.Count();
    sums.Add(NetSyncCrcs::SYNC_DUNGEON, total);
}

void CActorDungeon::DebugDump() const
{
    LogMessage(LOG_POS, "Dungeon %d: team %u, %d rooms, %d traps", m_iIndex, m_uTeam, m_kRooms.Count(),
               m_aTrapIds.Count());
}

void CActorDungeon::StartPropSounds()
{
    m_session.Trace("Dungeon::StartPropSounds");
}

Common::Vector3 CActorDungeon::GetGroundCentre() const
{
    if (!m_pGround)
        return {};
    const float half = static_cast<float>(kGroundSize) * 0.5f;
    return m_pGround->GetRotation().RotateVector({half, half, 0.0f}) + m_pGround->GetTranslation();
}

CNavMap* CActorDungeon::GetGrid() const
{
    return m_pGround ? m_pGround->GetGrid() : nullptr;
}

const Common::TArray<uint16_t>& CActorDungeon::GetKindIds(int32_t kind) const
{
    static const Common::TArray<uint16_t> s_none;
    return kind >= 0 && kind < kKindCount ? m_aKindIds[kind] : s_none;
}
} // namespace Gnar

// The transport order: its coroutine's step, its end and its saved body.
#include "Src/Request/Transport/TransportRequest.h"

#include "Common/Serialization/Serializer.h"
#include "Src/Lua/LuaCoroutine.h"

namespace Gnar
{
CTransportRequest::CTransportRequest() : m_pCoroutine(std::make_unique<CLuaCoroutine>()) {}

CTransportRequest::CTransportRequest(uint16_t id, int8_t dungeon, int32_t targetCell)
    : m_uId(id), m_iDungeon(dungeon), m_iTargetCell(targetCell),
      m_pCoroutine(std::make_unique<CLuaCoroutine>())
{
}

CTransportRequest::~CTransportRequest() = default;

void CTransportRequest::Update(float stepMs)
{
    m_pCoroutine->Update(&stepMs);
}

bool CTransportRequest::IsFinished() const
{
    return m_iState == kStateEnded || (m_iState == kStateDelivered && m_uWorker == 0);
}

void CTransportRequest::Serialize(ZorRenderer::Serializer s)
{
    int16_t id = static_cast<int16_t>(m_uId);
    s.SerializeShort(&id);
    m_uId = static_cast<uint16_t>(id);
    s.SerializeInt(&m_iState);
    int16_t worker = static_cast<int16_t>(m_uWorker);
    s.SerializeShort(&worker);
    m_uWorker = static_cast<uint16_t>(worker);
    s.SerializeByte(&m_iDungeon);
    s.SerializeInt(&m_iTargetCell);
    s.SerializeBool(&m_bWantsWorker);
}
} // namespace Gnar

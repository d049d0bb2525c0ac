// The squad: its ids, members, actions, marks and sums.
#include "Src/Actors/Squad/ActorSquad.h"

#include <cstdio>

#include "Common/Assert.h"
#include "Common/Serialization/SerializationManager.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Character/CharacterSkill.h"
#include "Src/Actors/Character/CombatStats.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Lua/LuaParams.h"
#include "Src/Net/NetSyncCrcs.h"

namespace Gnar
{
CActorSquad::CActorSquad(CActorSession& session) : m_session(session) {}

CActorSquad::~CActorSquad() = default; // the skills are owned

void CActorSquad::Init(int8_t dungeon, uint16_t id, int32_t slot, int32_t argument)
{
    m_iDungeon = dungeon;
    m_uId = id;
    m_iSlot = slot;
    m_iArgument = argument;
}

void CActorSquad::Update(float stepMs)
{
    m_session.Trace("Squad::Update", m_uId);
    // The cooldowns gate the rules, so they run in the step, alike on every peer.
    UpdateSkillCooldowns(stepMs);
    AddSyncValues(m_session.GetSums());
}

void CActorSquad::UpdateCooldowns(float frameMs)
{
    m_session.Trace("Squad::UpdateCooldowns", frameMs);
}

void CActorSquad::AddSyncValues(NetSyncCrcs& sums) const
{
    uint32_t total = static_cast<uint32_t>(m_uId) + static_cast<uint8_t>(m_iDungeon) + m_uLeader +
                     static_cast<uint32_t>(m_aMembers.Count()) + static_cast<uint32_t>(m_aAggro.Count());
    for (const uint16_t member : m_aMembers)
        total += member;
    sums.Add(NetSyncCrcs::SYNC_SQUAD, static_cast<int32_t>(total));
}

bool CActorSquad::AddMember(uint16_t id)
{
    if (m_aMembers.Count() >= kMaxMembers)
        return false;
    m_aMembers.Add(id);
    return true;
}

void CActorSquad::RemoveMember(uint16_t id)
{
    if (m_uLeader == id)
    {
        m_uLeader = 0;
        return;
    }
    const int position = m_aMembers.Find(id);
    if (position >= 0)
        m_aMembers.RemoveAt(position);
}

int32_t CActorSquad::GetAliveCount() const
{
    int32_t alive = 0;
    const auto count = [&](uint16_t id)
    {
        const CActorCharacter* unit = id ? m_session.GetCharacterById(id) : nullptr;
        if (unit && !unit->IsGone())
            ++alive;
    };
    count(m_uLeader);
    for (const uint16_t member : m_aMembers)
        count(member);
    return alive;
}

float CActorSquad::GetSpeed() const
{
    const CActorCharacter* leader = m_uLeader ? m_session.GetCharacterById(m_uLeader) : nullptr;
    if (!leader)
        Common::ShowAssert("Calling GetRadius with no leader....");
    bool found = false;
    float slowest = 0.0f;
    const auto take = [&](const CActorCharacter* unit)
    {
        if (!unit)
            return;
        const CCombatStats* stats = unit->GetCombatStats();
        const int32_t modifier = stats ? stats->GetSpeedModifier() : 0;
        const float speed = static_cast<float>(modifier + 100) * unit->GetData().m_fSpeed / 100.0f;
        if (!found || speed < slowest)
            slowest = speed;
        found = true;
    };
    take(leader);
    for (const uint16_t member : m_aMembers)
        take(m_session.GetCharacterById(member));
    return slowest;
}

void CActorSquad::AdjustAggressiveness(float delta)
{
    Common::TArray<CActorCharacter*> living;
    const auto take = [&](uint16_t id)
    {
        CActorCharacter* unit = id ? m_session.GetCharacterById(id) : nullptr;
        if (unit && !unit->IsGone())
            living.Add(unit);
    };
    for (const uint16_t member : m_aMembers)
        take(member);
    take(m_uLeader);
    float total = 0.0f;
    for (const CActorCharacter* unit : living)
        total += unit->GetData().m_fMaxAggressiveness;
    // No share of nothing.
    if (total <= 0.0f)
        return;
    for (CActorCharacter* unit : living)
        unit->AdjustAggressiveness(unit->GetData().m_fMaxAggressiveness / total * delta, true, false);
}

void CActorSquad::CancelCurrentAction()
{
    m_session.Trace("Squad::CancelCurrentAction", m_uId);
    m_szAction[0] = '\0';
    ++m_iCancelledActions;
}

void CActorSquad::SetFormationCell(int8_t dungeon, int32_t cell)
{
    m_iFormationDungeon = dungeon;
    m_iFormationCell = cell;
}

void CActorSquad::SetInterestCell(int32_t cell)
{
    const auto give = [&](uint16_t id)
    {
        CActorCharacter* unit = id ? m_session.GetCharacterById(id) : nullptr;
        if (unit && !unit->IsGone())
            unit->SetInterestCell(cell);
    };
    give(m_uLeader);
    for (const uint16_t member : m_aMembers)
        give(member);
}

void CActorSquad::AddThread(const char* action, bool takeOver)
{
    if (!action)
        return;
    m_session.Trace("Squad::AddThread", m_uId);
    std::snprintf(m_szAction, sizeof(m_szAction), "%s", action);
    m_bTakeOver = takeOver;
}

void CActorSquad::SendToRaid(int32_t point)
{
    TLuaParams<int32_t, int32_t> params(m_session.GetLocalDungeonIndex(), m_uId);
    m_session.GetHost().CallScript("DeliverNoticeSentToRaid", &params);
    CancelCurrentAction();
    m_iRaidTarget = point;
    AddThread("SquadRaidGo", false);
    m_iRaidProgress = 0;
}

int32_t CActorSquad::GetCurrentCellId() const
{
    const CActorCharacter* leader = m_uLeader ? m_session.GetCharacterById(m_uLeader) : nullptr;
    if (!leader)
    {
        Common::ShowAssert("Calling GetCurrentCellId with no Leader");
        return -1;
    }
    return leader->GetCurrentCellIndex();
}

int8_t CActorSquad::GetCurrentDungeonId() const
{
    const CActorCharacter* leader = m_uLeader ? m_session.GetCharacterById(m_uLeader) : nullptr;
    return leader ? leader->GetDungeon() : m_iDungeon;
}

void CActorSquad::SetDefaultAction(const char* name)
{
    std::snprintf(m_szDefaultAction, sizeof(m_szDefaultAction), "%s", name ? name : "");
}

CActorSquad* CActorSquad::MakeForRead(ZorRenderer::SerializationManager& manager, uint32_t)
{
    return CActorSession::MakeForReadOwner<CActorSquad>(manager);
}

void CActorSquad::Serialize(ZorRenderer::Serializer s)
{
    s.SerializeInt16(&m_uId);
    s.SerializeInteger(&m_iSlot);
    s.SerializeByte(&m_iDungeon);
    s.SerializeInteger(&m_iArgument);
    s.SerializeInt16(&m_uLeader);
    s.SerializeArray(m_aMembers);
    if (s.IsReading() && !s.HasFailed() && m_aMembers.Count() > kMaxMembers)
        s.Fail("a squad has more members than it holds");
}
} // namespace Gnar

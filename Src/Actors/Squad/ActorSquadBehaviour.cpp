// What a squad does over time: its step, its AI and action coroutines, raids, the shared
// experience and the squad level, the target it attacks and whether it moves.
#include <algorithm>

#include "Common/Assert.h"
#include "Common/Logger.h"
#include "Common/Math/Scalar.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Dungeon/DungeonAchievements.h"
#include "Src/Actors/Gui/ColourARGB.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Actors/Squad/ActorSquad.h"
#include "Src/Actors/Squad/SquadPet.h"
#include "Src/Database/Sheets/DataSheet_Config.h"
#include "Src/Game/GameNotice.h"
#include "Src/Lua/LuaCoroutine.h"
#include "Src/Lua/LuaParams.h"
#include "Src/Navigation/PathFindRequest.h"

namespace Gnar
{
namespace
{
// Called as a plain script function, not a coroutine, with the local dungeon index and then the
// squad id.
constexpr const char* kRaidNotice = "DeliverNoticeSentToRaid";
constexpr const char* kRaidAction = "SquadRaidGo";
// The squad level the rules expect at the most.
constexpr int32_t kHighestExpectedLevel = 2;
// The level-up event: Generic class, LevelUpSquad event.
constexpr int32_t kGenericClass = 3;
constexpr int32_t kLevelUpSquadEvent = 8;
// The local player's alert of a squad level-up: kind 2 (squad), value 1.
constexpr int kNoticeAlert = 31;
constexpr int32_t kAlertSquad = 2;
constexpr const char* kLevelUpLabel = "message:ingameevent.description_9";

// A 32-bit product that wraps as the level thresholds do.
int32_t WrappingProduct(int32_t a, int32_t b)
{
    // Signed overflow is undefined in C++, so the product is taken unsigned, where it wraps modulo
    // 2^32: 70000 * 70000 gives 605032704.
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

// Tells whether a path still keeps a character busy. A request that is waiting or being searched
// counts as pending before it has any path. A finished one, even a failed one, counts only while
// its path still holds entries. A null request is never pending.
bool IsPathPending(const CPathFindRequest* request)
{
    if (!request)
        return false;
    switch (request->m_eState)
    {
    case EPathFindState::NotBegun:
    case EPathFindState::Searching:
        return true;
    case EPathFindState::Success:
    case EPathFindState::Failed:
        return request->m_aPath.Count() > 0;
    }
    return false;
}
} // namespace

void CActorSquad::Update(float stepMs)
{
    m_session.Trace("Squad::Update", m_iSquadId);
    m_kChain.DeleteRetired();
    if (m_pAction && !m_pAction->Update(&stepMs))
    {
        // The field is cleared before the coroutine is released and deleted, so m_pAction is never
        // left pointing at a deleted object.
        CLuaCoroutine* ended = m_pAction;
        m_pAction = nullptr;
        ended->ReleaseThread();
        m_kChain.Delete(ended);
    }
    // The AI is stepped only while it is switched on and the squad has a leader. When its function
    // ends, the same coroutine object is started again with kAIFunction, so a function given
    // through SetAI runs once and the squad then falls back to the default AI.
    if (m_bAIRunning && GetLeaderCharacter() && m_pAI)
    {
        m_pAI->SetResumeFlag(true);
        if (!m_pAI->Update(&stepMs))
            StartCoroutine(kAIFunction, m_pAI, false);
    }
    // The cooldowns gate the rules, so they run in the step, alike on every peer.
    UpdateCooldowns(stepMs);
    if (m_pPet)
        m_pPet->Update(stepMs);
    // Comes last so that the checksum takes in the state this step leaves behind, after the
    // coroutines, the cooldowns and the pet have run.
    AddToSyncChecksum(m_session.GetSums());
}

// Takes frame time where Update takes step time: only the pet's animation and its movement run
// here, outside the step and its sync checksum.
void CActorSquad::UpdatePetFrame(float frameMs)
{
    m_session.Trace("Squad::UpdatePet", frameMs);
    if (!m_pPet)
        return;
    m_pPet->UpdateAnimation(frameMs);
    m_pPet->Move(frameMs);
}

// Coroutines.

bool CActorSquad::StartCoroutine(const char* function, CLuaCoroutine* coroutine, bool withLeader)
{
    // The script receives the squad id, followed by the leader id only when withLeader is set.
    // Actions ask for the leader, the AI does not, so the script functions must declare their
    // parameters to match.
    coroutine->SetName(function);
    if (withLeader)
    {
        TLuaParams<int32_t, int32_t> params(m_iSquadId, m_uLeader);
        return m_session.GetHost().StartScriptCoroutine(function, &params, coroutine);
    }
    TLuaParams<int32_t> params(m_iSquadId);
    return m_session.GetHost().StartScriptCoroutine(function, &params, coroutine);
}

CLuaCoroutine* CActorSquad::PrepareActionThread()
{
    return CCoroutineChain::Append(m_pAction);
}

// Starts an action on a coroutine from PrepareActionThread and reports whether the host started
// it. With cancel set, the running action and the members' own actions are ended first; without
// it, the new coroutine is appended with the current action still in place. A null function name
// is passed on as an empty string.
bool CActorSquad::AddThread(const char* function, bool cancel)
{
    m_session.Trace("Squad::AddThread", m_iSquadId);
    // Actions run for a leader: a squad without one starts none.
    if (!GetLeaderCharacter())
    {
        LogMessage(LOG_POS, "Squad %d has no leader: no action %s", m_iSquadId, function ? function : "");
        return false;
    }
    if (cancel)
        CancelCurrentAction();
    return StartCoroutine(function ? function : "", PrepareActionThread(), true);
}

void CActorSquad::EndCoroutine(CLuaCoroutine* coroutine)
{
    // The callback lets the chain run a script function by name as a coroutine ends. It passes the
    // squad id alone, without the leader.
    m_kChain.End(coroutine, true,
                 [this](const char* function)
                 {
                     TLuaParams<int32_t> params(m_iSquadId);
                     m_session.GetHost().CallScript(function, &params);
                 });
}

void CActorSquad::CancelCurrentAction()
{
    m_session.Trace("Squad::CancelCurrentAction", m_iSquadId);
    CLuaCoroutine* action = m_pAction;
    // Detached before it is ended, because ending it can call into script. An action started from
    // there finds the slot empty and is not overwritten when control returns here.
    m_pAction = nullptr;
    EndCoroutine(action);
    ForEach(
        [](CActorCharacter& character)
        {
            if (!character.IsGone())
                character.CancelCurrentAction();
        });
}

bool CActorSquad::SetAI(const char* function)
{
    if (!m_pAI)
        return false;
    // The old thread has to be released first, since the same coroutine object is reused for the
    // new function. The current action is not touched.
    m_pAI->ReleaseThread();
    return StartCoroutine(function ? function : "", m_pAI, false);
}

bool CActorSquad::RaidGo(int32_t raidId)
{
    TLuaParams<int32_t, int32_t> params(m_session.GetLocalDungeonIndex(), m_iSquadId);
    m_session.GetHost().CallScript(kRaidNotice, &params);
    // The old action is cancelled while the previous raid id is still set, and the new id is
    // stored before AddThread so that the raid script can already read it. AddThread then needs no
    // cancel of its own. Without a leader the result is false, yet the old action is gone and the
    // raid id stays set.
    CancelCurrentAction();
    m_iRaidId = raidId;
    const bool started = AddThread(kRaidAction, false);
    m_bRaidWon = false;
    return started;
}

// Experience.

void CActorSquad::GainXP(int32_t amount, uint16_t characterId)
{
    // The two arrays run in parallel: entry i of m_aMemberXP belongs to member i. The leader's
    // experience is kept apart in m_iLeaderXP. The assert only reports a mismatch, so the code
    // below checks its indices against both arrays.
    if (m_aMembers.Count() != m_aMemberXP.Count())
        Common::ShowAssert("Squad: Vec Privates and Vec XP not synchronized");
    CActorCharacter* leader = GetLeaderCharacter();
    if (characterId != 0)
    {
        const int32_t member = m_aMembers.Find(characterId);
        if (leader && characterId == m_uLeader)
        {
            // Summed in 64 bits and clamped, so experience stops at the int32 limit instead of
            // overflowing.
            m_iLeaderXP = Common::SaturateInt32(int64_t(m_iLeaderXP) + amount);
            leader->GainXP(amount, false);
        }
        else if (member >= 0 && member < m_aMemberXP.Count())
        {
            m_aMemberXP[member] = Common::SaturateInt32(int64_t(m_aMemberXP[member]) + amount);
            if (CActorCharacter* character = Character(characterId))
                character->GainXP(amount, false);
        }
    }
    else if (const int32_t alive = GetAliveCount(); leader && alive > 0)
    {
        // An id of zero means the amount is shared. Integer division drops the remainder: 100
        // among 3 alive gives 33 each, and 1 is lost. The test for alive above zero also keeps
        // this from dividing by zero.
        const int32_t share = amount / alive;
        if (leader)
        {
            m_iLeaderXP = Common::SaturateInt32(int64_t(m_iLeaderXP) + share);
            leader->GainXP(share, false);
        }
        for (int32_t i = 0; i < m_aMembers.Count() && i < m_aMemberXP.Count(); ++i)
        {
            m_aMemberXP[i] = Common::SaturateInt32(int64_t(m_aMemberXP[i]) + share);
            if (CActorCharacter* member = Character(m_aMembers[i]))
                member->GainXP(share, false);
        }
    }
    // Runs on every path, even when the id matched nobody and no experience was added.
    UpdateLevel();
}

int32_t CActorSquad::GetXP() const
{
    // The total is added up unsigned so that a very large sum wraps in a defined way rather than
    // overflowing a signed integer.
    uint32_t total = static_cast<uint32_t>(m_iLeaderXP);
    for (const int32_t share : m_aMemberXP)
        total += static_cast<uint32_t>(share);
    return static_cast<int32_t>(total);
}

void CActorSquad::UpdateLevel()
{
    const CDataSheet_Config* config = m_session.GetConfig();
    const Common::TArray<int32_t>& thresholds = m_session.GetExperienceThresholds();
    // The smaller of the two counts keeps each index below inside the threshold list. Without a
    // config there are no levels and the squad ends at level 0.
    const int32_t levels = config ? std::min(config->ThresholdCount, thresholds.Count()) : 0;
    const int32_t factor = config ? config->SquadXPFactor : 0;
    int32_t experience = GetXP();
    if (levels > 0)
        experience = std::min(experience, WrappingProduct(thresholds[levels - 1], factor));
    const int32_t old = m_iLevel;
    m_iLevel = 0;
    // The level is counted afresh from zero on each call. With thresholds 100 and 300 and a factor
    // of 4, the levels need 400 and 1200, so 900 experience gives level 1.
    while (m_iLevel < levels && experience >= WrappingProduct(thresholds[m_iLevel], factor))
    {
        ++m_iLevel;
        if (m_iLevel > kHighestExpectedLevel)
            Common::ShowAssert("Squad can't xp to that level!");
        // Levels already held before the call are passed over silently. If one gain crosses two
        // thresholds, each new level gets its own log line and event.
        if (m_iLevel <= old)
            continue;
        LogMessage(LOG_POS, "Squad %d Level UP to level %d", m_iSquadId, m_iLevel);
        RecordGameEvent(m_session, kGenericClass, kLevelUpSquadEvent, m_iParentDungeon, 1, 0, m_iLevel);
        // Each level-up is recorded as a game event, but the alert and the label are shown only to
        // the player whose dungeon owns the squad.
        if (m_iParentDungeon != m_session.GetLocalDungeonIndex())
            continue;
        NoticeParams alert;
        alert.m_iValue = kAlertSquad;
        alert.m_iId = 1;
        m_session.GetHost().DeliverNotice(kNoticeAlert, alert);
        m_session.GetHost().AddEventLabel(kLevelUpLabel, kEventColour, m_uLeader, nullptr, true);
    }
    // Also true when the level has dropped, so combo skills are applied again in both directions,
    // with the old level for comparison.
    if (m_iLevel != old)
        ApplyComboSkills(old);
}

// Targets and movement.

uint16_t CActorSquad::GetMostAggroCharacter(CActorCharacter& asking)
{
    // Targets are chosen in a fixed order: the asking character's own combat order, then the
    // squad's order, then the highest aggro. An order whose target is missing or gone is cleared
    // here, both target and flag, so this query changes state.
    if (asking.HasStatus(ECharacterStatus::CombatOrdered))
    {
        const CActorCharacter* ordered = Character(asking.GetCombatTarget().GetCharacterId());
        if (ordered && !ordered->IsGone())
            return ordered->GetId();
        asking.SetCombatTarget({});
        asking.SetStateFlags(asking.GetStatus() & ~static_cast<uint32_t>(ECharacterStatus::CombatOrdered));
    }
    if (m_uStatus & ESquadStatus::CombatOrdered)
    {
        const CActorCharacter* target = Character(m_uAttackCharacter);
        if (target && !target->IsGone())
            return target->GetId();
        m_uStatus &= ~static_cast<uint32_t>(ESquadStatus::CombatOrdered);
        m_uAttackCharacter = 0;
    }
    // Starting from zero means that an entry without positive aggro is never chosen, and that 0 is
    // returned when nobody qualifies. On a tie the entry met first wins.
    uint16_t best = 0;
    int32_t bestAggro = 0;
    for (int32_t i = 0; i < m_aAggro.Count();)
    {
        const SAggro entry = m_aAggro[i];
        if (!Character(entry.first))
        {
            // The index stays put after a removal because another entry may now occupy this slot
            // and still has to be looked at.
            m_aAggro.RemoveSwap(i);
            continue;
        }
        if (entry.second > bestAggro)
        {
            best = entry.first;
            bestAggro = entry.second;
        }
        ++i;
    }
    return best;
}

bool CActorSquad::IsSquadMoving() const
{
    if (!GetLeaderCharacter())
    {
        Common::ShowAssert("Calling IsSquadMoving with no leader....");
        return false;
    }
    bool moving = false;
    ForEach(
        [&](const CActorCharacter& character)
        {
            // A member still waiting for its path counts as moving, so the squad does not appear
            // to stand still between an order and the first step.
            moving = moving || character.HasStatus(ECharacterStatus::Moving) ||
                     IsPathPending(character.GetPathRequest());
        });
    return moving;
}
} // namespace Gnar

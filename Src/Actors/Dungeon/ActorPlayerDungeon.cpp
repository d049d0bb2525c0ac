// The player dungeon: set-up, step, idle workers, cut scenes, potions, quests, ladders and the
// gateway answers.
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"

#include <cmath>

#include "Common/Assert.h"
#include "Common/Crc32.h"
#include "Common/Logger.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Controller/ActorController.h"
#include "Src/Actors/Controller/States/StateControllerIdle.h"
#include "Src/Actors/Controller/States/StateControllerInactive.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Database/DataSheetManager.h"
#include "Src/Database/Sheets/DataSheet_Potion.h"
#include "Src/Database/Sheets/DataSheet_Skill.h"
#include "Src/Game/GameNotice.h"
#include "Src/Lua/LuaCoroutine.h"
#include "Src/Lua/LuaManager.h"
#include "Src/Lua/LuaParams.h"
#include "Src/Navigation/NavMap.h"

namespace Gnar
{
namespace
{
NoticeParams Notice(int32_t value, int32_t id)
{
    NoticeParams params;
    params.m_iValue = value;
    params.m_iId = static_cast<int16_t>(id);
    return params;
}
} // namespace

CActorPlayerDungeon::CActorPlayerDungeon(CActorSession& session) : CActorDungeon(session)
{
    m_aCoroutines.Reserve(kCoroutineReserve);
}

CActorPlayerDungeon::~CActorPlayerDungeon()
{
    ReleaseOwned();
    for (NamedValue& value : m_aNamedValues)
        delete[] value.first;
    m_aNamedValues.Clear();
}

uint32_t CActorPlayerDungeon::GetClassId() const
{
    static const uint32_t s_id = Common::MakeClassId("CActorPlayerDungeon");
    return s_id;
}

bool CActorPlayerDungeon::Init(int32_t style, int8_t index, const CDataSheet_DungeonInfo* info,
                               int32_t colourIndex, uint8_t team)
{
    SetTeam(team);
    m_iStyle = style;
    SetIndex(index);
    m_iColourIndex = colourIndex;
    SetColour(GetSession().GetPlayerColor(colourIndex));
    if (!CActorDungeon::Init(index, info, style))
        return false;
    m_iNextRequestId = 1;
    return true;
}

void CActorPlayerDungeon::ReleaseOwned()
{
    while (m_aCoroutines.Count() > 0)
    {
        CLuaCoroutine* coroutine = m_aCoroutines[m_aCoroutines.Count() - 1];
        m_aCoroutines.RemoveAt(m_aCoroutines.Count() - 1);
        delete coroutine;
    }
}

void CActorPlayerDungeon::DeleteRooms()
{
    ReleaseOwned();
    CActorDungeon::DeleteRooms();
}

void CActorPlayerDungeon::Step(float stepMs)
{
    CActorDungeon::Step(stepMs);
    for (int32_t i = 0; i < m_aCoroutines.Count(); ++i)
        m_aCoroutines[i]->Update(&stepMs);
}

void CActorPlayerDungeon::Update(float frameMs)
{
    CActorDungeon::Update(frameMs);
}

void CActorPlayerDungeon::Start()
{
    GetSession().Trace("PlayerDungeon::Start", GetIndex());
    TLuaParams<int32_t> params(GetIndex());
    GetSession().GetHost().CallScript(kStartFunction, &params);
}

void CActorPlayerDungeon::EndDialogue()
{
    GetSession().Trace("PlayerDungeon::EndDialogue");
}

// Gateway.

void CActorPlayerDungeon::SetGateway(uint16_t roomId)
{
    if (m_uGateway != 0)
        Common::ShowAssert("Gateway already defined");
    m_uGateway = roomId;
}

int32_t CActorPlayerDungeon::GetGatewayCell() const
{
    return 0;
}

bool CActorPlayerDungeon::HasGateway(bool flag) const
{
    return !flag && m_uGateway != 0;
}

bool CActorPlayerDungeon::IsPlayerInGame(int32_t, int32_t player) const
{
    return static_cast<int8_t>(player) <= GetSession().GetPlayerCount();
}

// Idle workers.

void CActorPlayerDungeon::AddAvailableWorker(const CActorCharacter* character)
{
    if (character && m_aAvailableWorkers.Find(character->GetId()) < 0)
        m_aAvailableWorkers.Add(character->GetId());
}

void CActorPlayerDungeon::RemoveAvailableWorker(uint16_t id)
{
    const int32_t position = m_aAvailableWorkers.Find(id);
    if (position >= 0)
        m_aAvailableWorkers.RemoveSwap(position);
}

CActorCharacter* CActorPlayerDungeon::LiveWorkerAt(int32_t position)
{
    CActorCharacter* worker = GetSession().GetCharacterById(m_aAvailableWorkers[position]);
    if (!worker)
        m_aAvailableWorkers.RemoveSwap(position);
    return worker;
}

float CActorPlayerDungeon::DistanceToCell(const CActorCharacter& worker, const CNavCell& cell) const
{
    const CNavMap* grid = GetGrid();
    const Common::FixedVector3 centre = grid ? grid->GetCellPosition(cell) : Common::FixedVector3{};
    const float dx = Common::FixedVector3::ToWorld(worker.GetPosition().x) - Common::FixedVector3::ToWorld(centre.x);
    const float dy = Common::FixedVector3::ToWorld(worker.GetPosition().y) - Common::FixedVector3::ToWorld(centre.y);
    return std::sqrt(dx * dx + dy * dy);
}

CActorCharacter* CActorPlayerDungeon::FindNearestAvailableWorker(const CNavCell* cell) const
{
    if (!cell)
        return nullptr;
    CActorCharacter* nearest = nullptr;
    float best = kFarDistance;
    for (const uint16_t id : m_aAvailableWorkers)
    {
        CActorCharacter* worker = GetSession().GetCharacterById(id);
        if (!worker)
            continue;
        const float distance = DistanceToCell(*worker, *cell);
        if (distance < best)
        {
            best = distance;
            nearest = worker;
        }
    }
    return nearest;
}

// Scripts and presentation.

void CActorPlayerDungeon::StartScriptCoroutine(const char* function)
{
    const char* name = function ? function : "";
    auto* coroutine = new CLuaCoroutine();
    coroutine->SetName(name);
    m_aCoroutines.Add(coroutine);
    CLuaManager* lua = CLuaManager::GetInstance();
    if (!lua || !lua->IsStarted())
    {
        LogMessage(LOG_POS, "No script host to run dungeon coroutine %s", name);
        return;
    }
    TLuaParams<int32_t> params(GetIndex());
    lua->StartCoroutine(name, &params, coroutine);
}

bool CActorPlayerDungeon::IsLocal() const
{
    return GetIndex() == GetSession().GetLocalDungeonIndex();
}

void CActorPlayerDungeon::TakeControl()
{
    if (IsLocal())
    {
        ISessionHost& host = GetSession().GetHost();
        if (CActorController* controller = GetSession().GetController())
            controller->PushState(new CStateControllerInactive());
        if (host.IsInGamePanelShown())
            host.DeliverNotice(NoticeGotoGameplayState, Notice(0, 0));
        host.DeliverNotice(NoticeGotoGameplayState, Notice(8, 0));
        host.SetCutSceneFlag(true);
        host.DeliverNotice(NoticeGameplayLock, Notice(1, 0));
    }
    m_bCutSceneRunning = 1;
}

void CActorPlayerDungeon::StartQueuedCutScene()
{
    if (m_aCutSceneQueue[0].second)
        TakeControl();
    else
        m_bCutSceneRunning = 1;
}

bool CActorPlayerDungeon::StartCutScene(int32_t coroutineId, bool takesControl)
{
    m_aCutSceneQueue.Add({coroutineId, takesControl});
    if (m_bCutSceneRunning)
        return false;
    StartQueuedCutScene();
    return true;
}

void CActorPlayerDungeon::StopCutScene(int32_t coroutineId)
{
    const bool headMatches = m_aCutSceneQueue.Count() > 0 && m_aCutSceneQueue[0].first == coroutineId;
    if (!headMatches)
        Common::ShowAssert("Stop CutScene fail: problem in your script");
    m_bCutSceneRunning = 0;
    if (!headMatches)
        return;
    if (m_aCutSceneQueue[0].second && IsLocal())
    {
        ISessionHost& host = GetSession().GetHost();
        CActorController* controller = GetSession().GetController();
        if (controller && !dynamic_cast<CStateControllerIdle*>(controller->GetCurrentState()))
            controller->PopState();
        host.SetCutSceneFlag(false);
        host.DeliverNotice(NoticeGameplayLock, Notice(0, 0));
        host.DeliverNotice(NoticeGotoGameplayState, Notice(0, 0));
    }
    m_aCutSceneQueue.RemoveAt(0);
    if (m_aCutSceneQueue.Count() == 0)
        return;
    StartQueuedCutScene();
    const int32_t waiting = m_aCutSceneQueue[0].first;
    const CLuaManager* lua = CLuaManager::GetInstance();
    CLuaCoroutine* coroutine = lua && waiting >= 0 && waiting < lua->GetCoroutines().Count()
                                   ? lua->GetCoroutines()[waiting]
                                   : nullptr;
    if (!coroutine)
    {
        Common::ShowAssert("Null pointer");
        return;
    }
    coroutine->SetWaitCount(coroutine->GetWaitCount() - 1);
}

const CDataSheet_Potion* CActorPlayerDungeon::GetPotion(int32_t slot) const
{
    return slot >= 0 && slot < kPotionSlots ? m_apPotionSlots[slot] : nullptr;
}

void CActorPlayerDungeon::SetPotion(int32_t slot, const CDataSheet_Potion* potion)
{
    if (slot >= 0 && slot < kPotionSlots)
        m_apPotionSlots[slot] = potion;
}

void CActorPlayerDungeon::UsePotion(int32_t slot)
{
    const CDataSheet_Potion* potion = GetPotion(slot);
    CActorCharacter* avatar = GetSession().GetCharacterById(m_uAvatarId);
    if (!potion || !avatar)
        return;
    if (!potion->Skill.Get())
        Common::ShowAssert("Pointer on Skill is NULL");
    DataSheetManager* sheets = GetSession().GetHost().GetSheets();
    const int32_t potionId = sheets ? sheets->SheetNameToId(potion->GetName()) : 0;
    TLuaParams<int32_t, int32_t, int32_t> params(GetIndex(), potionId, avatar->GetId());
    GetSession().GetHost().CallScript("DeliverNoticeUsePotion", &params);
    m_apPotionSlots[slot] = nullptr;
}

void CActorPlayerDungeon::CompleteQuest(const char* name, int32_t data)
{
    if (!GetSession().IsCampaign())
        return;
    m_aCompletedQuests.Add({Common::Crc32String(name ? name : "", 0xFFFFFFFFu), data});
}

void CActorPlayerDungeon::AddLadder(uint16_t id)
{
    m_aLadders.Add(id);
    if (IsLocal())
        GetSession().GetHost().DeliverNotice(NoticeLadderAdded, Notice(0, id));
}

void CActorPlayerDungeon::RemoveLadder(uint16_t id)
{
    const int32_t position = m_aLadders.Find(id);
    if (position >= 0)
        m_aLadders.RemoveAt(position);
}

void CActorPlayerDungeon::RemoveHallPropsAt(int32_t) {}

void CActorPlayerDungeon::CountCampaignEvent()
{
    ++m_iEventCounter;
    if (!IsLocal())
        return;
    GetSession().GetHost().DeliverNotice(NoticeSkillPointsChanged, Notice(0, GetIndex()));
    GetSession().GetHost().DeliverNotice(NoticeBlinkLabel, Notice(1, m_iEventCounter));
}
} // namespace Gnar

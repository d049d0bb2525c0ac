// The crafter: its package and recipe lists, its queue of craft orders and their notices.
#include "Src/Actors/Dungeon/ActorCrafter.h"

#include "Common/Assert.h"
#include "Common/Serialization/Serializer.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Game/GameNotice.h"
#include "Src/Lua/LuaParams.h"

namespace Gnar
{
CActorCrafter::~CActorCrafter()
{
    for (auto& kind : m_aPackages)
        for (auto& list : kind)
            for (SPackageEntry* entry : list)
                delete entry;
}

void CActorCrafter::Setup(CActorSession* session, int8_t dungeon, int32_t style)
{
    m_pSession = session;
    m_iDungeon = dungeon;
    m_iStyle = style;
    if (m_pSession)
        m_pSession->Trace("Crafter::Setup", dungeon);
}

void CActorCrafter::Serialize(ZorRenderer::Serializer s)
{
    s.SerializeByte(&m_iDungeon);
    s.SerializeInt(&m_iStyle);
    int16_t nextId = static_cast<int16_t>(m_uNextCraftId);
    s.SerializeShort(&nextId);
    m_uNextCraftId = static_cast<uint16_t>(nextId);
    int32_t count = m_aOrders.Count();
    s.SerializeInt(&count);
    if (s.IsReading())
    {
        m_aOrders.Clear();
        if (count < 0 || count > kMaxOrders)
        {
            Common::ShowAssert("craft order count out of range");
            return;
        }
        for (int32_t i = 0; i < count; ++i)
            m_aOrders.Add();
    }
    for (SCraftOrder& order : m_aOrders)
    {
        int16_t id = static_cast<int16_t>(order.m_uId);
        s.SerializeShort(&id);
        order.m_uId = static_cast<uint16_t>(id);
        for (int32_t* field : {&order.m_iValue, &order.m_iSlot, &order.m_iKind, &order.m_iSheetId,
                               &order.m_iRequestId, &order.m_aiExtra[0], &order.m_aiExtra[1]})
            s.SerializeInt(field);
        s.SerializeBool(&order.m_bInProgress);
    }
}

bool CActorCrafter::AddCraft(int32_t value, int32_t slot, int32_t kind, int32_t sheetId, int32_t requestId,
                             int32_t extra, int32_t secondExtra)
{
    if (m_pSession)
        m_pSession->Trace("Crafter::AddCraft", static_cast<float>(requestId));
    if (kind < 1 || kind >= kPackageKinds || m_aOrders.Count() >= kMaxOrders)
        return false;
    SCraftOrder& order = m_aOrders.Add();
    order.m_uId = m_uNextCraftId++;
    order.m_iValue = value;
    order.m_iSlot = slot;
    order.m_iKind = kind;
    order.m_iSheetId = sheetId;
    order.m_iRequestId = requestId;
    order.m_aiExtra[0] = extra;
    order.m_aiExtra[1] = secondExtra;
    return true;
}

bool CActorCrafter::CancelCraft(uint16_t craftId)
{
    if (m_pSession)
        m_pSession->Trace("Crafter::CancelCraft", craftId);
    for (int32_t i = 0; i < m_aOrders.Count(); ++i)
        if (m_aOrders[i].m_uId == craftId)
        {
            m_aOrders.RemoveAt(i);
            return true;
        }
    return false;
}

bool CActorCrafter::RemoveCraft(int32_t requestId)
{
    if (m_pSession)
        m_pSession->Trace("Crafter::RemoveCraft", static_cast<float>(requestId));
    const int32_t index = FindOrderIndex(requestId, false);
    if (index < 0)
        return false;
    m_aOrders.RemoveAt(index);
    return true;
}

void CActorCrafter::OnProgress(int32_t requestId, int32_t seconds, int32_t flag)
{
    if (m_pSession)
        m_pSession->Trace("Crafter::OnProgress", static_cast<float>(flag));
    const int32_t index = FindOrderIndex(requestId, true);
    if (index < 0)
        return;
    m_aOrders[index].m_bInProgress = flag == 1;
    if (!m_pSession || m_iDungeon != m_pSession->GetLocalDungeonIndex())
        return;
    NoticeParams params;
    params.m_iValue = seconds;
    params.m_iId = static_cast<int16_t>(m_aOrders[index].m_uId);
    m_pSession->GetHost().DeliverNotice(flag == 1 ? kNoticeProgressOn : kNoticeProgressOff, params);
}

bool CActorCrafter::UnlockPackage(int32_t kind, int32_t tier, int32_t entry)
{
    Common::TArray<SPackageEntry*>* list = GetPackages(kind, tier);
    if (!list || entry < 0 || entry >= list->Count() || !(*list)[entry])
    {
        Common::ShowAssert("TArray Index out of range");
        return false;
    }
    SPackageEntry& package = *(*list)[entry];
    if (package.m_bUnlocked)
    {
        Common::ShowAssert("Package has already been unlocked");
        return false;
    }
    package.m_bUnlocked = true;
    if (m_pSession)
    {
        TLuaParams<int32_t, int32_t, int32_t, int32_t> params(m_iDungeon, kind, tier, entry);
        m_pSession->GetHost().CallScript("DeliverNoticePackageUnlocked", &params);
    }
    return true;
}

Common::TArray<CActorCrafter::SPackageEntry*>* CActorCrafter::GetPackages(int32_t kind, int32_t tier)
{
    if (kind < 0 || kind >= kPackageKinds || tier < 0 || tier >= kPackageTiers)
        return nullptr;
    return &m_aPackages[kind][tier];
}

Common::TArray<const CDataSheet*>* CActorCrafter::GetRecipes(int32_t craftList, int32_t recipeType)
{
    if (craftList < 0 || craftList >= kCraftLists || recipeType < 0 || recipeType >= kRecipeTypes)
        return nullptr;
    return &m_aRecipes[craftList][recipeType];
}

const CActorCrafter::SCraftOrder* CActorCrafter::FindOrderByRequest(int32_t requestId) const
{
    const int32_t index = FindOrderIndex(requestId, true);
    return index < 0 ? nullptr : &m_aOrders[index];
}

int32_t CActorCrafter::FindOrderIndex(int32_t requestId, bool roomBuildOnly) const
{
    for (int32_t i = 0; i < m_aOrders.Count(); ++i)
        if ((!roomBuildOnly || m_aOrders[i].m_iKind == kKindRoomBuild) &&
            m_aOrders[i].m_iRequestId == requestId)
            return i;
    return -1;
}
} // namespace Gnar

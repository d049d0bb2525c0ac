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
        int32_t room = order.m_uRoom;
        for (int32_t* field : {&order.m_iRoomType, &room, &order.m_iKind, &order.m_iRecipeId,
                               &order.m_aiExtra[0], &order.m_aiExtra[1], &order.m_aiExtra[2]})
            s.SerializeInt(field);
        order.m_uRoom = static_cast<uint16_t>(room);
        s.SerializeBool(&order.m_bInProgress);
    }
}

bool CActorCrafter::AddCraft(int32_t roomType, uint16_t roomId, int32_t kind, int32_t recipeId,
                             int32_t extraA, int32_t extraB, int32_t extraC)
{
    if (m_pSession)
        m_pSession->Trace("Crafter::AddCraft", static_cast<float>(extraA));
    if (kind < kKindRoomBuild || kind > kKindScenarioCraft)
    {
        Common::ShowAssert("switch not in case AddCraft");
        return false;
    }
    if (m_aOrders.Count() >= kMaxOrders)
        return false;
    SCraftOrder order;
    order.m_uId = m_uNextCraftId++;
    order.m_iRoomType = roomType;
    order.m_iKind = kind;
    order.m_iRecipeId = recipeId;
    order.m_aiExtra[0] = extraA;
    order.m_aiExtra[1] = extraB;
    order.m_aiExtra[2] = extraC;
    // A room already at work on an order takes the new one later.
    order.m_uRoom = roomId;
    for (const SCraftOrder& queued : m_aOrders)
        if (roomId != 0 && queued.m_uRoom == roomId)
            order.m_uRoom = 0;
    m_aOrders.Add(order);
    if (kind != kKindScenarioCraft)
        Notify(kNoticeQueued, 0, order.m_uId);
    return true;
}

const CActorCrafter::SCraftOrder* CActorCrafter::GetNextCraft(uint16_t roomId, int32_t roomType)
{
    for (SCraftOrder& order : m_aOrders)
        if (order.m_iRoomType == roomType && order.m_uRoom == 0 && order.m_iKind != kKindRoomBuild)
        {
            order.m_uRoom = roomId;
            return &order;
        }
    return nullptr;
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

bool CActorCrafter::RemoveCraft(int32_t key)
{
    if (m_pSession)
        m_pSession->Trace("Crafter::RemoveCraft", static_cast<float>(key));
    const int32_t index = FindKeyIndex(key);
    if (index < 0)
    {
        Common::ShowAssert("Should not be here index to remove not in vecCrafts.");
        return false;
    }
    const uint16_t id = m_aOrders[index].m_uId;
    m_aOrders.RemoveAt(index);
    Notify(kNoticeRemoved, 0, id);
    return true;
}

bool CActorCrafter::ReleaseCraft(int32_t key)
{
    const int32_t index = FindKeyIndex(key);
    if (index < 0)
        return false;
    m_aOrders[index].m_uRoom = 0;
    Notify(kNoticeProgressOff, 0, m_aOrders[index].m_uId);
    return true;
}

void CActorCrafter::SendCraftTimer(int32_t key, int32_t value, bool started)
{
    if (m_pSession)
        m_pSession->Trace("Crafter::SendCraftTimer", started ? 1.0f : 0.0f);
    const int32_t index = FindKeyIndex(key);
    if (index < 0)
        return;
    SCraftOrder& order = m_aOrders[index];
    order.m_bInProgress = started;
    if (order.m_iKind == kKindRoomBuild && started)
        order.m_aiExtra[1] = 1;
    Notify(started ? kNoticeProgressOn : kNoticeProgressOff, value, order.m_uId);
}

void CActorCrafter::Notify(int notice, int32_t value, uint16_t orderId) const
{
    if (!m_pSession || m_iDungeon != m_pSession->GetLocalDungeonIndex())
        return;
    NoticeParams params;
    params.m_iValue = value;
    params.m_iId = static_cast<int16_t>(orderId);
    m_pSession->GetHost().DeliverNotice(notice, params);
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

const CActorCrafter::SCraftOrder* CActorCrafter::FindOrderByKey(int32_t key) const
{
    const int32_t index = FindKeyIndex(key);
    return index < 0 ? nullptr : &m_aOrders[index];
}

int32_t CActorCrafter::FindOrderIndex(int32_t requestId, bool roomBuildOnly) const
{
    for (int32_t i = 0; i < m_aOrders.Count(); ++i)
        if ((!roomBuildOnly || m_aOrders[i].m_iKind == kKindRoomBuild) &&
            m_aOrders[i].m_aiExtra[0] == requestId)
            return i;
    return -1;
}

int32_t CActorCrafter::FindKeyIndex(int32_t key) const
{
    for (int32_t i = 0; i < m_aOrders.Count(); ++i)
    {
        const SCraftOrder& order = m_aOrders[i];
        if ((order.m_iKind == kKindRoomBuild && order.m_aiExtra[0] == key) || order.m_uRoom == key)
            return i;
    }
    return -1;
}
} // namespace Gnar

// The saved body of a player dungeon: the dungeon base, then the player dungeon's own members
// in their saved order, the loading steps that rebuild what Init would have set up from the
// sheets, and the potion slots by sheet id.
#include <cstring>

#include "Common/Logger.h"
#include "Common/Serialization/SerializationManager.h"
#include "Src/Actors/Dungeon/ActorCrafter.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Dungeon/DungeonScenario.h"
#include "Src/Actors/Dungeon/DungeonSpells.h"
#include "Src/Actors/Dungeon/HallProp.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Database/GetSheet.h"
#include "Src/Database/Sheets/DataSheet_Potion.h"
#include "Src/Gfx/TexturedGround.h"
#include "Src/Request/Build/BuildRequest.h"
#include "Src/Request/Repair/RepairRequest.h"
#include "Src/Request/Transport/TransportRequest.h"

namespace Gnar
{
namespace
{
// An array of objects this build does not restore: written as an empty array's count and
// buffer id; a read array must be empty.
void SerializeEmptyArray(ZorRenderer::Serializer& s, const char* refusal)
{
    int32_t count = 0;
    int64_t id = 0;
    if (!s.GetManager().CanTransfer() || !s.GetManager().TransferContainerHead(&count, &id, false, 8, 8))
        return;
    if (s.IsReading() && count != 0)
        s.Fail(refusal);
}
} // namespace

void CActorPlayerDungeon::Serialize(ZorRenderer::Serializer s)
{
    const bool reading = s.IsReading();
    CActorDungeon::Serialize(s);
    s.SerializeInteger(&m_iStyle);
    s.SerializeInt16(&m_uAvatarId);
    s.SerializeInteger(&m_iEventCounter);
    s.SerializeInteger(&m_iNextRequestId);
    if (s.HasFailed())
        return;
    if (reading)
        m_kAchievements.Setup(&GetSession(), GetIndex());
    s.SerializeOwnedArray(m_aBuildRequests);
    s.SerializeOwnedArray(m_aRepairRequests);
    s.SerializeOwnedArray(m_aTransportRequests);
    // The rows are rebuilt from the clan's list, then take their saved progress.
    m_kAchievements.Serialize(s, m_iStyle);
    s.Serialize(m_kEconomy);
    s.SerializeOwnedPointer(&m_pCrafter);
    s.SerializeOwnedPointer(&m_pSpells);
    s.SerializeOwnedPointer(&m_pScenarioState);
    s.SerializeOwnedArray(m_aHallProps);
    s.SerializeInt16(&m_uGateway);
    s.SerializeArray(m_aAvailableWorkers);
    s.SerializeArray(m_aCutSceneQueue);
    s.SerializeByte(&m_bCutSceneRunning);
    // The dungeon's coroutines are children of the root coroutine the base body holds.
    SerializeEmptyArray(s, "a player dungeon's coroutines are read with its root coroutine");
    s.SerializeArray(m_aLadders);
    s.SerializeInteger(&m_iAvatarDeaths);
    s.SerializeInteger(&m_iBlinkingMenuFlags);
    SerializeNamedValues(s);
    s.SerializeArray(m_aCompletedQuests);
    s.GetManager().Flush();
    if (reading && !s.HasFailed())
        RestoreAfterRead(s);
    SerializePotionSlots(s);
}

void CActorPlayerDungeon::RestoreAfterRead(ZorRenderer::Serializer& s)
{
    for (const CRepairRequest* repair : m_aRepairRequests)
        if (!repair)
            s.Fail("a repair order is missing");
    for (const CTransportRequest* transport : m_aTransportRequests)
        if (!transport)
            s.Fail("a transport order is missing");
    for (const CHallProp* prop : m_aHallProps)
        if (!prop)
            s.Fail("a hall prop is missing");
    if (m_bCutSceneRunning > 1)
        s.Fail("the cut-scene flag is not a flag");
    if (s.HasFailed())
        return;
    for (CRepairRequest* repair : m_aRepairRequests)
        repair->SetSession(&GetSession());
    for (CTransportRequest* transport : m_aTransportRequests)
        transport->SetSession(&GetSession());
    if (m_pCrafter)
        m_pCrafter->RestoreAfterRead(&GetSession());
    if (m_pSpells)
        m_pSpells->SetSession(&GetSession());
    if (m_pScenarioState)
        m_pScenarioState->SetSession(&GetSession());
    // The loading steps: the ground takes the style's texture set, and the avatar its default
    // appearance (one applied before the save is not restored).
    if (m_iStyle == 0 || m_iStyle == 1)
        if (auto* textured = dynamic_cast<Gfx::CTexturedGround*>(GetGround()))
            textured->ApplyTextureSet(m_iStyle);
    // The hall and vestibule light lists come from the sheets of the saved style, not the save.
    CollectHallLights();
    m_pAvatarAppearance = nullptr;
}

void CActorPlayerDungeon::SerializeNamedValues(ZorRenderer::Serializer& s)
{
    int32_t count = m_aNamedValues.Count();
    s.SerializeInteger(&count);
    if (s.HasFailed())
        return;
    if (!s.IsReading())
    {
        for (NamedValue& entry : m_aNamedValues)
        {
            char name[kNamedValueSize] = {};
            const size_t length = entry.first ? std::strlen(entry.first) : 0;
            if (length >= sizeof(name))
            {
                s.Fail("a named value's name is too long for its field");
                return;
            }
            std::memcpy(name, entry.first, length);
            s.SerializeInteger(&entry.second);
            s.GetManager().TransferBytes(name, sizeof(name));
        }
        return;
    }
    if (!s.GetManager().CheckCount(count, 4 + kNamedValueSize, sizeof(NamedValue)))
        return;
    for (NamedValue& entry : m_aNamedValues)
        delete[] entry.first;
    m_aNamedValues.Clear();
    for (int32_t i = 0; i < count && !s.HasFailed(); ++i)
    {
        int32_t value = 0;
        char name[kNamedValueSize] = {};
        s.SerializeInteger(&value);
        s.GetManager().TransferBytes(name, sizeof(name));
        if (s.HasFailed())
            return;
        if (name[sizeof(name) - 1] != 0)
        {
            s.Fail("a named value's name does not end inside its field");
            return;
        }
        char* owned = new char[kNamedValueSize];
        std::memcpy(owned, name, sizeof(name));
        m_aNamedValues.Add(NamedValue{owned, value});
    }
}

void CActorPlayerDungeon::SerializePotionSlots(ZorRenderer::Serializer& s)
{
    DataSheetManager* sheets = GetSession().GetHost().GetSheets();
    for (const CDataSheet_Potion*& slot : m_apPotionSlots)
    {
        // No sheet has the id 0: it stands for an empty slot.
        int32_t id = 0;
        if (!s.IsReading() && slot && sheets)
            id = sheets->SheetNameToId(slot->GetName());
        s.SerializeInteger(&id);
        if (!s.IsReading() || s.HasFailed())
            continue;
        if (id > 0)
        {
            slot = GetSheetById<CDataSheet_Potion>(sheets, id);
            if (!slot)
                s.Fail("a potion slot names no potion sheet");
        }
        else if (id == 0)
            slot = nullptr;
    }
}

bool CActorPlayerDungeon::SetNamedValue(const char* name, int32_t value)
{
    if (!name || std::strlen(name) >= static_cast<size_t>(kNamedValueSize))
    {
        LogMessage(LOG_POS, "Named value refused: its name is longer than %d characters",
                   kNamedValueSize - 1);
        return false;
    }
    for (NamedValue& entry : m_aNamedValues)
    {
        if (std::strcmp(entry.first, name) == 0)
        {
            entry.second = value;
            return true;
        }
    }
    char* owned = new char[kNamedValueSize]();
    std::memcpy(owned, name, std::strlen(name));
    m_aNamedValues.Add(NamedValue{owned, value});
    return true;
}

const int32_t* CActorPlayerDungeon::FindNamedValue(const char* name) const
{
    for (const NamedValue& entry : m_aNamedValues)
        if (name && std::strcmp(entry.first, name) == 0)
            return &entry.second;
    return nullptr;
}
} // namespace Gnar

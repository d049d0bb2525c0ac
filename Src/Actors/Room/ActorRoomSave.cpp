// The room's saved record. Reading places the room's node again from its name and placement
// and rebuilds what comes of the prefab (interest lists, lights, slots, props, paint); a record
// that does not fit the prefab fails the read.
#include <cstring>

#include "Common/Math/FixedVector3.h"
#include "Common/Serialization/SerializationManager.h"
#include "Src/Actors/Anim/PropAnim.h"
#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Actors/Room/ActorRoom.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Actors/Squad/PropMove.h"
#include "Src/Database/DataSheetManager.h"
#include "Src/Database/GetSheet.h"
#include "Src/Database/Sheets/DataSheet_Room.h"
#include "Src/Level/LevelNodeDungeon.h"
#include "Src/Level/LevelNodeLightPoint.h"
#include "Src/Level/LevelNodeRoom.h"
#include "Src/Level/NodeTransform.h"
#include "Src/Lua/LuaCoroutine.h"

namespace Gnar
{
// Writes and reads a room through one sequence of calls, so the order of the fields is the
// record's format and both directions share it. On reading, the sheet is resolved first, then
// ReadLevelNode places the node, whose interest points size the destroyed flags and the character
// slots. Lights, gameplay props and prop moves are restored only once the values they depend on
// have been read. A failed check marks the serializer as failed and returns early, which leaves
// the room partly read.
void CActorRoom::Serialize(ZorRenderer::Serializer s)
{
    const bool reading = s.IsReading();
    DataSheetManager* sheets = m_session.GetHost().GetSheets();
    s.SerializeInt16(&m_uId);
    s.SerializeByte(&m_iDungeon);
    s.SerializeInteger(&m_iType);
    // The sheet is stored as an id, with -1 written when the room has no sheet or there is no
    // sheet manager.
    int32_t sheetId = !reading && m_pSheet && sheets ? sheets->SheetNameToId(m_pSheet->GetName()) : -1;
    s.SerializeInteger(&sheetId);
    if (reading && !s.HasFailed())
    {
        // The index can be compared only while a dungeon is being read; without one the check is
        // skipped.
        const CActorDungeon* being = m_session.GetDungeonBeingRead();
        if (being && being->GetIndex() != m_iDungeon)
            return s.Fail("a room names another dungeon than its own");
        m_pSheet = GetSheetById<CDataSheet_Room>(sheets, sheetId);
        if (!m_pSheet)
            return s.Fail("a room's sheet id names no room sheet");
    }
    s.SerializeChars(m_szScriptName, kNameSize);
    s.SerializeChars(m_szSecondName, kNameSize);
    s.SerializeChars(m_szFirstText, kTextSize);
    s.SerializeChars(m_szSecondText, kTextSize);

    char nodeName[kNameSize] = {};
    Common::Quaternion rotation;
    Common::Vector3 position;
    if (!reading && m_pLevelNode)
    {
        // The registration name is preferred because reading hands this name to
        // PlaceRoomLevelNode, which needs a registered prefab.
        const char* name = *m_pLevelNode->GetRegistrationName() ? m_pLevelNode->GetRegistrationName()
                                                                : m_pLevelNode->GetName();
        // Copying one byte less than the zeroed buffer holds keeps the terminator even when a long
        // name is cut.
        std::strncpy(nodeName, name, kNameSize - 1);
        rotation = m_pLevelNode->GetRotation();
        position = m_pLevelNode->GetPosition();
    }
    s.SerializeName(nodeName, kNameSize);
    s.SerializeVec4(&rotation);
    s.SerializeVec3(&position);
    if (reading && !ReadLevelNode(s, nodeName, rotation, position))
        return;

    s.SerializeFloat(&m_fLightFadeTime);
    s.SerializeFloat(&m_fLightLevel);
    if (reading && !s.HasFailed())
    {
        CollectLightPoints();
        for (int i = 0; i < m_lights.Count(); ++i)
            SetLightIntensity(*m_lights.GetAt(i), m_fLightLevel);
    }
    s.SerializeInt16(&m_uWorker);
    // The number of flags is not stored. ReadLevelNode has already added one per deactivation
    // point, so a prefab with three such points reads three bytes.
    for (uint8_t& destroyed : m_aDestroyed)
        s.SerializeByte(&destroyed);
    SerializeSlots(s, m_uUserCount, m_uUserCapacity, m_pUsers, uint16_t(GetInterestCount(InterestUser)));
    SerializeSlots(s, m_uHeroUserCount, m_uHeroUserCapacity, m_pHeroUsers,
                   uint16_t(GetInterestCount(InterestHeroUser)));
    SerializeSlots(s, m_uPrisonerCount, m_uPrisonerCapacity, m_pPrisoners,
                   uint16_t(GetInterestCount(InterestPrisoner)));
    if (s.HasFailed())
        return;
    for (CPropAnim* anim : m_aPropAnims)
        anim->Serialize(anim->GetObject(), s);
    s.SerializeBool(&m_bActive);
    s.SerializeBool(&m_bRepairAssigned);
    s.SerializeBool(&m_bWorkerWanted);
    s.SerializeBool(&m_bWorkerRequired);
    s.SerializeBool(&m_bWorkerUser);
    s.SerializeBool(&m_bInteractionEnabled);
    s.SerializeBool(&m_bBusy);
    s.SerializeInteger(&m_iReputationType);
    s.SerializeInteger(&m_iReputation);
    s.SerializeInteger(&m_iThirdValue);
    s.SerializeFloat(&m_fRepairTime);
    s.SerializeFloat(&m_fGaugeValue);
    if (reading && !s.HasFailed())
    {
        CollectGameplayProps();
        if (!m_bActive)
        {
            ShowDestroyedEffects(false);
            ShowFxNodeEffects(false);
        }
    }
    if (reading)
        DeletePropMoves();
    {
        ZorRenderer::Serializer moves = s; // the moves' records follow the array
        moves.SerializeOwnedArray(m_aPropMoves);
    }
    // Rebinding has to follow CollectGameplayProps, since the moves are matched to the props
    // gathered there.
    if (reading && !s.HasFailed() && !RebindPropMoves())
        return s.Fail("a room's prop move names no gameplay prop of the room");
    s.SerializeOwnedPointer(&m_pCoroutine);
    s.SerializeInteger(&m_iAngle);
}

// Replaces the current node and resets what is sized by its prefab. It returns false only with the
// serializer in the failed state, so the caller can simply stop.
bool CActorRoom::ReadLevelNode(ZorRenderer::Serializer& s, const char* name,
                               const Common::Quaternion& rotation, const Common::Vector3& position)
{
    if (s.HasFailed())
        return false;
    DeleteLevelNode();
    // The saved placement is the world's: placed as it stands, so the node saves the same again.
    m_pLevelNode = PlaceRoomLevelNode(m_session, m_iDungeon, name, rotation, position);
    if (!m_pLevelNode)
    {
        s.Fail("a room's node names no registered room prefab");
        return false;
    }
    // The interest points must be collected before they are counted, both for the flags below and
    // for the slot capacities checked later.
    CollectInterests();
    m_aDestroyed.RemoveAll();
    for (int32_t i = 0; i < GetInterestCount(InterestDeactivation); ++i)
        m_aDestroyed.Add(0);
    Paint();
    return true;
}

// Stores the count, the capacity and then every slot, occupied or not: capacity 4 with count 2
// gives six 16-bit values. On reading, the capacity must equal the prefab's and the count may not
// exceed it, so 5 characters in 4 slots fail.
void CActorRoom::SerializeSlots(ZorRenderer::Serializer& s, uint16_t& count, uint16_t& capacity,
                                std::unique_ptr<uint16_t[]>& slots, uint16_t prefabCapacity)
{
    if (s.HasFailed())
        return;
    s.SerializeInt16(&count);
    s.SerializeInt16(&capacity);
    if (s.IsReading())
    {
        if (s.HasFailed())
            return;
        if (capacity != prefabCapacity)
            return s.Fail("a room's slot capacity is not its prefab's");
        if (count > capacity)
            return s.Fail("a room holds more characters than its slots");
        // Allocated only after both checks, so a wrong capacity in the record never decides the
        // size of the array.
        slots = std::make_unique<uint16_t[]>(capacity);
    }
    for (int32_t i = 0; i < capacity; ++i)
        s.SerializeInt16(&slots[i]);
}
} // namespace Gnar

// CRepairRequest: an order to repair one room of a player dungeon: whether it is over, its id,
// the worker registered on it, the player dungeon and the room. The player dungeon gives it its
// id, deletes it once it is over, and saves it through its one virtual operation.
#pragma once

#include <cstdint>

namespace ZorRenderer
{
class Serializer;
class SerializationManager;
} // namespace ZorRenderer

namespace Gnar
{
class CActorRoom;
class CActorSession;

class CRepairRequest
{
public:
    static constexpr const char* kSkill = "SkillRepairRoom";

    // Not over, id 0, no worker, dungeon 0, no room (-1).
    CRepairRequest() = default;
    CRepairRequest(CActorSession* session, int8_t dungeon, int16_t roomId)
        : m_pSession(session), m_iDungeon(dungeon), m_iRoomId(roomId)
    {
    }
    static CRepairRequest* MakeForRead(ZorRenderer::SerializationManager& manager, uint32_t classId);
    virtual ~CRepairRequest() = default;
    CRepairRequest(const CRepairRequest&) = delete;
    CRepairRequest& operator=(const CRepairRequest&) = delete;

    // Finished (byte), request id (int32), worker (int16), dungeon (byte), room id (int16); a
    // read order of a dungeon that is no player dungeon fails the read.
    virtual void Serialize(ZorRenderer::Serializer s);
    // Once the world read every dungeon: the order's dungeon is checked (false, the read failed).
    bool OnWorldRead(ZorRenderer::SerializationManager& manager, CActorSession& session);
    // The worker lets the order go (worker 0). Only in a player dungeon: without the room the
    // order is over; else the nearest available worker takes it on through "SkillRepairRoom"
    // (worker id, request id), its current action cancelled; without one the order is over.
    void UnregisterWorker();
    // The room, or null for a negative id or a room the dungeon does not have.
    CActorRoom* GetRoom() const;

    void SetSession(CActorSession* session) { m_pSession = session; }
    bool IsFinished() const { return m_bFinished; }
    void SetFinished(bool finished) { m_bFinished = finished; }
    int32_t GetId() const { return m_iId; }
    void SetId(int32_t id) { m_iId = id; }
    uint16_t GetWorker() const { return m_uWorker; }
    void SetWorker(uint16_t worker) { m_uWorker = worker; }
    int8_t GetDungeon() const { return m_iDungeon; }
    int16_t GetRoomId() const { return m_iRoomId; }

private:
    CActorSession* m_pSession = nullptr; // not owned, not saved

    // The members in their order.
    bool m_bFinished = false;
    int32_t m_iId = 0;
    uint16_t m_uWorker = 0;
    int8_t m_iDungeon = 0;
    int16_t m_iRoomId = -1;
};
} // namespace Gnar

// CRepairRequest: an order to repair one room of a player dungeon: its id, its done flag, its
// worker and its room, saved by its one virtual operation.
#pragma once

#include <cstdint>

namespace ZorRenderer
{
class Serializer;
}

namespace Gnar
{
class CActorRoom;
class CActorSession;

class CRepairRequest
{
public:
    CRepairRequest() = default;
    CRepairRequest(CActorSession* session, int8_t dungeon, uint16_t roomId)
        : m_pSession(session), m_iDungeon(dungeon), m_uRoomId(roomId)
    {
    }
    virtual ~CRepairRequest() = default;
    CRepairRequest(const CRepairRequest&) = delete;
    CRepairRequest& operator=(const CRepairRequest&) = delete;

    // Done (byte), id (int32), worker (int16), dungeon (byte), room id (int16).
    virtual void Serialize(ZorRenderer::Serializer s);
    // The worker lets the order go: in a player dungeon the nearest available worker takes it
    // on through "SkillRepairRoom" (worker id, order id); without one, or without the room,
    // the order is done.
    void UnregisterWorker();

    void SetSession(CActorSession* session) { m_pSession = session; }
    int32_t GetId() const { return m_iId; }
    void SetId(int32_t id) { m_iId = id; }
    bool IsDone() const { return m_bDone != 0; }
    void SetDone(bool done) { m_bDone = done ? 1 : 0; }
    int8_t GetDungeon() const { return m_iDungeon; }
    uint16_t GetRoomId() const { return m_uRoomId; }
    uint16_t GetWorker() const { return m_uWorker; }
    void SetWorker(uint16_t worker) { m_uWorker = worker; }
    // The room in the order's dungeon, or null when it is gone.
    CActorRoom* GetRoom() const;

private:
    CActorSession* m_pSession = nullptr; // not owned, not saved
    int32_t m_iId = 0;
    uint8_t m_bDone = 0;
    uint16_t m_uWorker = 0;
    int8_t m_iDungeon = -1;
    uint16_t m_uRoomId = 0;
};
} // namespace Gnar

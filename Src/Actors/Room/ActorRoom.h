// CActorRoom: the actor of a built room of a dungeon: its id, type, placement and entrance
// cells (the first is the gateway cell), its active, under-repair and highlight flags, its
// gauge, its worker and the calls the dungeon and the orders make on it. This small form records what it
// is asked to do and saves the least record that places it again (id, type, sheet name,
// placement, active flag, entrance cells); the room's own script, props and full record come
// with the room itself.
#pragma once

#include <cstdint>
#include <string>

#include "Common/Math/FixedVector3.h"
#include "Common/Math/Quaternion.h"
#include "Common/Utils/Array.h"

namespace ZorRenderer
{
class Serializer;
class SerializationManager;
} // namespace ZorRenderer

namespace Gnar
{
class CActorSession;
class CLevelNodeGroup;
class CNavCell;

class CActorRoom
{
public:
    static constexpr int32_t kTypeStorehouse = 8;
    static constexpr int32_t kTypeTreasure = 9;
    static constexpr int32_t kTypeGateway = 15;
    static constexpr int32_t kTypeSacrifice = 18;
    static constexpr int kNoticeHighlight = 21;
    // The saved field of the sheet name, the terminator included.
    static constexpr int kSavedNameSize = 64;

    // A built room of a dungeon from its sheet name, room type and world placement.
    CActorRoom(CActorSession& session, int8_t dungeon, const char* sheetName, int32_t type,
               const Common::Quaternion& rotation, const Common::FixedVector3& position);
    // A built room of a dungeon from its level node group: the group's name, placement and, for
    // a room node, its room type.
    CActorRoom(CActorSession& session, int8_t dungeon, const CLevelNodeGroup& group);
    // A room of the read run's world, filled by its record; its dungeon sets the index.
    static CActorRoom* MakeForRead(ZorRenderer::SerializationManager& manager, uint32_t classId);
    virtual ~CActorRoom() = default;
    CActorRoom(const CActorRoom&) = delete;
    CActorRoom& operator=(const CActorRoom&) = delete;

    // The room's share of the dungeon's step and frame; nothing in this form.
    void Step(float) {}
    void Update(float) {}
    // The least record: int16 id, int32 type, the sheet name in 64 bytes, the rotation (four
    // floats) and position (three int64), the active flag, the entrance cells. A read name
    // without its terminator fails the read.
    void Serialize(ZorRenderer::Serializer s);

    // The grid cell under the room's position, or null.
    CNavCell* GetRoomCell() const;
    // The cell a path enters or leaves the room by: the first entrance cell, 0 without one.
    int32_t GetGatewayCell() const;
    // Resumes the room's script with the action Activate.
    void Activate();
    // Stores the flag; for the local player's dungeon notice 21 with the flag and the id. A
    // room whose highlight is already set keeps it and posts nothing.
    void SetHighlighted(bool highlighted);
    // Refreshes the displayed stock of a storehouse or treasure room.
    void UpdateStockProps();
    // Lets the room's worker go.
    void UnregisterWorker();
    // Calls a worker to the room; the start flag becomes the room's work request, the teleport
    // flag lets a distant worker be brought by spell. The worker called, 0 for none.
    uint16_t CallWorker(bool start, bool teleport);
    bool HasWorkRequest() const { return m_bWorkRequest; }
    void SetWorkRequest(bool request) { m_bWorkRequest = request; }
    // Whether a user slot of the room is free.
    bool HasUserSpace() const { return m_iUsers < m_iUserSlots; }
    void SetUserSlots(int32_t slots) { m_iUserSlots = slots; }
    void SetUsers(int32_t users) { m_iUsers = users; }
    int32_t GetUsers() const { return m_iUsers; }
    // Unless the room's actions are locked, the room's script receives (6, action, first,
    // second) and is marked to resume.
    void PostRoomAction(int32_t action, int32_t first, int32_t second);
    bool IsActionLocked() const { return m_bActionLock; }
    void SetActionLocked(bool locked) { m_bActionLock = locked; }
    // The four integers last handed to the room's script, and whether it is to resume.
    const int32_t* GetPendingAction() const { return m_aiPendingAction; }
    bool IsResumePending() const { return m_bResumePending; }

    uint16_t GetId() const { return m_uId; }
    void SetId(uint16_t id) { m_uId = id; }
    int32_t GetRoomType() const { return m_iType; }
    int8_t GetDungeon() const { return m_iDungeon; }
    void SetDungeon(int8_t dungeon) { m_iDungeon = dungeon; }
    const std::string& GetSheetName() const { return m_sheetName; }
    bool IsActive() const { return m_bActive; }
    void SetActive(bool active) { m_bActive = active; }
    bool IsUnderRepair() const { return m_bUnderRepair; }
    void SetUnderRepair(bool repair) { m_bUnderRepair = repair; }
    bool IsHighlighted() const { return m_bHighlighted; }
    // The repair time of the room's sheet in seconds; 0 without the sheet.
    float GetRepairTime() const;
    // The gauge: its duration becomes the duration and its fill changes by the change, kept
    // within 0..1. Its value is the number scripts set beside it.
    void StartGauge(float change, float duration);
    float GetGaugeDuration() const { return m_fGaugeDuration; }
    float GetGaugeFill() const { return m_fGaugeFill; }
    float GetGaugeValue() const { return m_fGaugeValue; }
    void SetGaugeValue(float value) { m_fGaugeValue = value; }
    uint16_t GetWorker() const { return m_uWorker; }
    void SetWorker(uint16_t worker) { m_uWorker = worker; }
    const Common::FixedVector3& GetPosition() const { return m_position; }
    const Common::Quaternion& GetRotation() const { return m_rotation; }
    // Linear cell indices of the entrance cells; the first is the gateway cell.
    Common::TArray<int32_t>& GetEntranceCells() { return m_aEntranceCells; }
    const Common::TArray<int32_t>& GetEntranceCells() const { return m_aEntranceCells; }

private:
    explicit CActorRoom(CActorSession& session) : m_session(session) {}

    CActorSession& m_session;
    int8_t m_iDungeon = -1;
    uint16_t m_uId = 0xFFFF;
    int32_t m_iType = 0;
    std::string m_sheetName;
    Common::Quaternion m_rotation;
    Common::FixedVector3 m_position;
    bool m_bActive = true;
    bool m_bUnderRepair = false;
    bool m_bHighlighted = false;
    float m_fGaugeDuration = 0.0f;
    float m_fGaugeFill = 0.0f;
    float m_fGaugeValue = 0.0f;
    uint16_t m_uWorker = 0;
    bool m_bWorkRequest = false;
    int32_t m_iUserSlots = 1;
    int32_t m_iUsers = 0;
    bool m_bActionLock = false;
    int32_t m_aiPendingAction[4] = {};
    bool m_bResumePending = false;
    Common::TArray<int32_t> m_aEntranceCells;
};
} // namespace Gnar

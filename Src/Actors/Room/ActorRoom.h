// CActorRoom: the actor of a built room of a dungeon: its id, type, placement and entrance
// cells (the first is the gateway cell), its active, under-repair and highlight flags, its
// worker and the calls the dungeon and the orders make on it. This small form records what it
// is asked to do; the room's own script and props come with the room itself.
#pragma once

#include <cstdint>
#include <string>

#include "Common/Math/FixedVector3.h"
#include "Common/Math/Quaternion.h"
#include "Common/Utils/Array.h"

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

    // A built room of a dungeon from its sheet name, room type and world placement.
    CActorRoom(CActorSession& session, int8_t dungeon, const char* sheetName, int32_t type,
               const Common::Quaternion& rotation, const Common::FixedVector3& position);
    // A built room of a dungeon from its level node group: the group's name, placement and, for
    // a room node, its room type.
    CActorRoom(CActorSession& session, int8_t dungeon, const CLevelNodeGroup& group);
    virtual ~CActorRoom() = default;
    CActorRoom(const CActorRoom&) = delete;
    CActorRoom& operator=(const CActorRoom&) = delete;

    // The grid cell under the room's position, or null.
    CNavCell* GetRoomCell() const;
    // Resumes the room's script with the action Activate.
    void Activate();
    // Stores the flag; for the local player's dungeon notice 21 with the flag and the id. A
    // room whose highlight is already set keeps it and posts nothing.
    void SetHighlighted(bool highlighted);
    // Refreshes the displayed stock of a storehouse or treasure room.
    void UpdateStockProps();
    // Lets the room's worker go.
    void UnregisterWorker();

    uint16_t GetId() const { return m_uId; }
    void SetId(uint16_t id) { m_uId = id; }
    int32_t GetRoomType() const { return m_iType; }
    int8_t GetDungeon() const { return m_iDungeon; }
    const std::string& GetSheetName() const { return m_sheetName; }
    bool IsActive() const { return m_bActive; }
    void SetActive(bool active) { m_bActive = active; }
    bool IsUnderRepair() const { return m_bUnderRepair; }
    void SetUnderRepair(bool repair) { m_bUnderRepair = repair; }
    bool IsHighlighted() const { return m_bHighlighted; }
    uint16_t GetWorker() const { return m_uWorker; }
    void SetWorker(uint16_t worker) { m_uWorker = worker; }
    const Common::FixedVector3& GetPosition() const { return m_position; }
    const Common::Quaternion& GetRotation() const { return m_rotation; }
    // Linear cell indices of the entrance cells; the first is the gateway cell.
    Common::TArray<int32_t>& GetEntranceCells() { return m_aEntranceCells; }
    const Common::TArray<int32_t>& GetEntranceCells() const { return m_aEntranceCells; }

private:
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
    uint16_t m_uWorker = 0;
    Common::TArray<int32_t> m_aEntranceCells;
};
} // namespace Gnar

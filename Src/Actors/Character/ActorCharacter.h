// CActorCharacter: a unit of the game world. This small form is a walker: every step it draws
// its move from the shared generator, walks in fixed point and adds its sums; its frame update
// changes nothing the sums read. Skills, combat, animation and paths come with the unit itself.
#pragma once

#include <cstdint>

#include "Common/Math/FixedVector3.h"
#include "ZorRenderer/Link.h"

namespace ZorRenderer
{
class Serializer;
class SerializationManager;
} // namespace ZorRenderer

namespace Gnar
{
class CActorSession;
class CDataSheet_Character;
class CLuaParams;
class CNavCell;
class CPathFindRequest;
struct NetSyncCrcs;

class CActorCharacter
{
public:
    static constexpr uint32_t kFlagMarkedForDeletion = 0x20;
    static constexpr int32_t kKindMonster = 3;
    // The longest walk of one step on each axis, in fixed-point units (a tenth of a cell).
    static constexpr int64_t kMaxStepUnits = Common::FixedVector3::kCellUnits / 10;

    explicit CActorCharacter(CActorSession& session);
    virtual ~CActorCharacter();
    CActorCharacter(const CActorCharacter&) = delete;
    CActorCharacter& operator=(const CActorCharacter&) = delete;

    // Set-up from its sheet (null: a plain unit) with its id, dungeon, position and the
    // caller's three arguments.
    void Create(const CDataSheet_Character* sheet, uint16_t id, int8_t dungeon,
                const Common::FixedVector3& position, int32_t first, int32_t second, int32_t third);
    void StartAI();
    // One simulation step: draws and walks, then adds its sums.
    void Update(float stepMs);
    // Per frame: nothing the rules read.
    void UpdateMovement(float frameMs);
    void SetFxVisible(bool visible) { m_bFxVisible = visible; }
    // Lets go of what the unit holds before it is deleted.
    void Release();
    // Starts the script skill of that function name with the integer arguments; the flag is
    // the script host's start mode. The unit's current skill becomes that name.
    void AddThread(const char* skill, CLuaParams& params, int32_t flag);
    // Ends the unit's current action.
    void CancelCurrentAction();
    // Stops the unit where it stands.
    void StopMove();
    // The name of the skill last started, empty for none.
    const char* GetCurrentSkill() const { return m_szSkill; }
    int32_t GetCancelledActions() const { return m_iCancelledActions; }
    bool IsStopped() const { return m_bStopped; }
    // Ids, flags and counters to "Character"; health to "CharacterData"; the position in
    // hundredths of a world unit (x term minus y term) to "CharacterPosition"; each to "Crc".
    void AddSyncValues(NetSyncCrcs& sums) const;
    // The saved body: id, kind, flags, dungeon, team, position, health, steps, the three
    // arguments, zone and the path and AI flags.
    void Serialize(ZorRenderer::Serializer s);
    // A unit of the read run's world.
    static CActorCharacter* MakeForRead(ZorRenderer::SerializationManager& manager, uint32_t classId);

    uint16_t GetId() const { return m_uId; }
    int32_t GetKind() const { return m_iKind; }
    void SetKind(int32_t kind) { m_iKind = kind; }
    uint32_t GetStateFlags() const { return m_uStateFlags; }
    void SetStateFlags(uint32_t flags) { m_uStateFlags = flags; }
    bool IsMarkedForDeletion() const { return (m_uStateFlags & kFlagMarkedForDeletion) != 0; }
    int8_t GetDungeon() const { return m_iDungeon; }
    int8_t GetTeam() const { return m_iTeam; }
    void SetTeam(int8_t team) { m_iTeam = team; }
    const Common::FixedVector3& GetPosition() const { return m_position; }
    int32_t GetHealth() const { return m_iHealth; }
    int32_t GetStepCount() const { return m_iSteps; }
    // The caller's arguments of the set-up, 0 to 2.
    int32_t GetArgument(int index) const { return index >= 0 && index < 3 ? m_aiArguments[index] : 0; }
    bool IsFxVisible() const { return m_bFxVisible; }
    bool IsAIStarted() const { return m_bAIStarted; }
    CNavCell* GetCurrentCell() const { return m_pCell; }
    int16_t GetZone() const { return m_iZone; }
    CPathFindRequest* GetPathRequest() const { return m_pRequest; }
    bool IsPathReady() const { return m_bPathReady; }
    void SetPathReady(bool ready) { m_bPathReady = ready; }
    ZorRenderer::Link& GetRenderLink() { return m_link; }
    const ZorRenderer::Link& GetRenderLink() const { return m_link; }

private:
    CActorSession& m_session;
    uint16_t m_uId = 0;
    int32_t m_iKind = 0;
    uint32_t m_uStateFlags = 0;
    int8_t m_iDungeon = -1;
    int8_t m_iTeam = 0;
    Common::FixedVector3 m_position;
    int32_t m_iHealth = 0;
    int32_t m_iSteps = 0;
    int32_t m_aiArguments[3] = {};
    CNavCell* m_pCell = nullptr;
    int16_t m_iZone = 0;
    CPathFindRequest* m_pRequest = nullptr;
    bool m_bPathReady = false;
    bool m_bFxVisible = true;
    bool m_bAIStarted = false;
    char m_szSkill[64] = {};
    int32_t m_iCancelledActions = 0;
    bool m_bStopped = false;
    ZorRenderer::Link m_link;
};
} // namespace Gnar

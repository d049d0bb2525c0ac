// The walker unit: its set-up, its step and its sums.
#include "Src/Actors/Character/ActorCharacter.h"

#include <algorithm>
#include <cstdio>

#include "Common/Random.h"
#include "Common/Serialization/SerializationManager.h"
#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Database/Sheets/DataSheet_Character.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Navigation/NavZone.h"
#include "Src/Net/NetSyncCrcs.h"

namespace Gnar
{
namespace
{
// Hundredths of a world unit: a world unit is 2^26 / 100 fixed-point units.
int32_t ToHundredths(int64_t value)
{
    return static_cast<int32_t>(value / (Common::FixedVector3::kCellUnits / 10000));
}

// A step of -max..max units along one axis from one draw of the shared generator.
int64_t DrawStep(Common::CRandom& random)
{
    const uint32_t draw = random.Rand32Range(2 * CActorCharacter::kMaxStepUnits, 0);
    return static_cast<int64_t>(draw) - CActorCharacter::kMaxStepUnits;
}

// The zone of an index of the grid's list, or null (no assertion: a read zone may be gone).
CNavZone* ZoneAt(const CNavMap& grid, int32_t index)
{
    return index >= 0 && index < grid.GetZoneCount() ? grid.GetZones()[index] : nullptr;
}

void RemoveFromZone(const CNavMap& grid, int32_t zone, uint16_t id)
{
    CNavZone* found = ZoneAt(grid, zone);
    const int32_t at = found ? found->m_aCharacters.Find(id) : -1;
    if (at >= 0)
        found->m_aCharacters.RemoveAt(at);
}
} // namespace

CActorCharacter::CActorCharacter(CActorSession& session) : m_session(session) {}

CActorCharacter::~CActorCharacter() = default;

void CActorCharacter::Create(const CDataSheet_Character* sheet, uint16_t id, int8_t dungeon,
                             const Common::FixedVector3& position, int32_t first, int32_t second,
                             int32_t third)
{
    m_uId = id;
    m_iDungeon = dungeon;
    SetPosition(position, true);
    m_aiArguments[0] = first;
    m_aiArguments[1] = second;
    m_aiArguments[2] = third;
    m_iKind = sheet ? sheet->CharacterType : 0;
    m_iHealth = sheet ? sheet->Health : 0;
    m_iMaxHealth = m_iHealth;
}

void CActorCharacter::StartAI()
{
    m_bAIStarted = true;
}

void CActorCharacter::Update(float)
{
    m_session.Trace("Character::Update", m_uId);
    Common::CRandom& random = m_session.GetRandom();
    const int64_t dx = DrawStep(random);
    const int64_t dy = DrawStep(random);
    SetPosition(m_position.Add({dx, dy, 0}), false);
    ++m_iSteps;
    AddSyncValues(m_session.GetSums());
}

void CActorCharacter::UpdateMovement(float frameMs)
{
    m_session.Trace("Character::UpdateMovement", frameMs);
    m_link.SetPosition(m_position);
}

void CActorCharacter::Release()
{
    if (const CNavMap* grid = GetGrid())
        RemoveFromZone(*grid, m_iZone, m_uId);
    m_pRequest = nullptr;
    m_pCell = nullptr;
}

void CActorCharacter::SetPosition(const Common::FixedVector3& position, bool teleport)
{
    m_position = position;
    if (teleport)
        m_link.SetPosition(position);
    const CNavMap* grid = GetGrid();
    CNavCell* cell = grid ? grid->PositionToCell(position) : nullptr;
    if (!cell)
        return;
    m_pCell = cell;
    if (cell->m_iZone == m_iZone)
        return;
    RemoveFromZone(*grid, m_iZone, m_uId);
    if (CNavZone* zone = ZoneAt(*grid, cell->m_iZone))
        zone->m_aCharacters.Add(m_uId);
    m_iZone = cell->m_iZone;
}

void CActorCharacter::AddThread(const char* skill, CLuaParams& params, int32_t)
{
    if (!skill)
        return;
    m_session.Trace("Character::AddThread", m_uId);
    std::snprintf(m_szSkill, sizeof(m_szSkill), "%s", skill);
    m_bStopped = false;
    m_session.GetHost().CallScript(skill, &params);
}

void CActorCharacter::CancelCurrentAction()
{
    m_session.Trace("Character::CancelCurrentAction", m_uId);
    m_szSkill[0] = '\0';
    ++m_iCancelledActions;
}

void CActorCharacter::SetCombatOrdered(const SOrder& order)
{
    m_session.Trace("Character::SetCombatOrdered", m_uId);
    m_kOrder = order;
}

void CActorCharacter::LaunchSkill(int32_t command)
{
    m_session.Trace("Character::LaunchSkill", static_cast<float>(command));
    m_iLaunchedSkill = command;
}

void CActorCharacter::AdjustHealth(int32_t amount, bool display)
{
    const int64_t health = std::clamp<int64_t>(static_cast<int64_t>(m_iHealth) + amount, 0, m_iMaxHealth);
    m_iHealth = static_cast<int32_t>(health);
    m_session.Trace(display ? "Character::AdjustHealthShown" : "Character::AdjustHealth",
                    static_cast<float>(amount));
}

void CActorCharacter::SetArmorLevel(int32_t level, bool reapply)
{
    m_iArmorLevel = level;
    if (reapply)
        ++m_iArmorApplied;
}

CNavMap* CActorCharacter::GetGrid() const
{
    const CActorDungeon* dungeon = m_session.GetDungeon(m_iDungeon);
    return dungeon ? dungeon->GetGrid() : nullptr;
}

int32_t CActorCharacter::GetCurrentCellIndex() const
{
    const CNavMap* grid = GetGrid();
    const CNavCell* cell = m_pCell ? m_pCell : (grid ? grid->PositionToCell(m_position) : nullptr);
    return grid && cell ? grid->GetCellIndex(*cell) : -1;
}

void CActorCharacter::StopMove()
{
    m_session.Trace("Character::StopMove", m_uId);
    m_bStopped = true;
}

void CActorCharacter::AddSyncValues(NetSyncCrcs& sums) const
{
    const uint32_t ids = static_cast<uint32_t>(m_uId) + static_cast<uint8_t>(m_iDungeon) + m_uStateFlags +
                         static_cast<uint32_t>(m_iSteps);
    sums.Add(NetSyncCrcs::SYNC_CHARACTER, static_cast<int32_t>(ids));
    sums.Add(NetSyncCrcs::SYNC_CHARACTER_DATA, m_iHealth);
    const uint32_t position =
        static_cast<uint32_t>(ToHundredths(m_position.x)) - static_cast<uint32_t>(ToHundredths(m_position.y));
    sums.Add(NetSyncCrcs::SYNC_CHARACTER_POSITION, static_cast<int32_t>(position));
}

CActorCharacter* CActorCharacter::MakeForRead(ZorRenderer::SerializationManager& manager, uint32_t)
{
    return CActorSession::MakeForReadOwner<CActorCharacter>(manager);
}

void CActorCharacter::Serialize(ZorRenderer::Serializer s)
{
    s.SerializeInt16(&m_uId);
    s.SerializeInteger(&m_iKind);
    s.SerializeUInt(&m_uStateFlags);
    s.SerializeByte(&m_iDungeon);
    s.SerializeByte(&m_iTeam);
    s.SerializeFixedVec3(&m_position);
    s.SerializeInteger(&m_iHealth);
    s.SerializeInteger(&m_iSteps);
    for (int32_t& argument : m_aiArguments)
        s.SerializeInteger(&argument);
    s.SerializeInt16(&m_iZone);
    s.SerializeBool(&m_bPathReady);
    s.SerializeBool(&m_bAIStarted);
    const CNavMap* grid = GetGrid();
    int32_t cell = m_pCell && grid ? grid->GetCellIndex(*m_pCell) : -1;
    s.SerializeInteger(&cell);
    if (!s.IsReading() || s.HasFailed())
        return;
    m_link.SetPosition(m_position);
    if (cell < 0)
        return;
    if (!grid || cell >= grid->GetCellCount())
    {
        s.Fail("a unit's cell is not in its dungeon's grid");
        return;
    }
    m_pCell = &grid->GetCells()[cell];
}
} // namespace Gnar

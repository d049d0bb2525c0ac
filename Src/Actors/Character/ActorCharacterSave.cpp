// The saved unit: its ids, dungeons, status, position and cell, the character data, the values
// of its three sums, and its coroutines and effects as owned records. The behaviours come back
// from the sheet, which is saved by name.
#include <cstring>

#include "Common/Serialization/SerializationManager.h"
#include "Common/Serialization/Serializer.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Character/ActorWeapon.h"
#include "Src/Actors/Character/CombatStats.h"
#include "Src/Actors/Character/DungeonLordModel.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Database/GetSheet.h"
#include "Src/Database/Sheets/DataSheet_Character.h"
#include "Src/Database/Sheets/DataSheet_Weapon.h"
#include "Src/Gfx/FxManager.h"
#include "Src/Gfx/Object.h"
#include "Src/Gfx/World.h"
#include "Src/Lua/LuaCoroutine.h"
#include "Src/Navigation/NavMap.h"

namespace Gnar
{
namespace
{
constexpr int32_t kSheetNameSize = 128;
// More effects than any rule runs on one unit: a count past it is a damaged save.
constexpr int32_t kMaxSavedEffects = 1024;

void SerializeVector(ZorRenderer::Serializer& s, Common::Vector3& v)
{
    s.SerializeFloat(&v.x);
    s.SerializeFloat(&v.y);
    s.SerializeFloat(&v.z);
}
} // namespace

CActorCharacter* CActorCharacter::MakeForRead(ZorRenderer::SerializationManager& manager, uint32_t)
{
    return CActorSession::MakeForReadOwner<CActorCharacter>(manager);
}

void CActorCharacter::SerializeCombat(ZorRenderer::Serializer& s)
{
    if (s.HasFailed())
        return;
    bool present = m_pCombatStats != nullptr;
    s.SerializeBool(&present);
    if (s.IsReading() && !present)
    {
        s.Fail("a unit has no combat statistics");
        return;
    }
    if (!m_pCombatStats)
        m_pCombatStats = std::make_unique<CCombatStats>(m_session, *this);
    m_pCombatStats->Serialize(s);
    for (auto& hand : m_apHands)
    {
        if (!hand)
            hand = std::make_unique<CActorWeapon>();
        char weapon[kSheetNameSize] = {};
        if (!s.IsReading() && hand->GetSheet() && hand->GetSheet()->GetName())
            std::strncpy(weapon, hand->GetSheet()->GetName(), sizeof(weapon) - 1);
        bool flag = hand->GetObjectFlag();
        s.SerializeChars(weapon, kSheetNameSize);
        s.SerializeBool(&flag);
        if (!s.IsReading() || s.HasFailed())
            continue;
        weapon[kSheetNameSize - 1] = '\0';
        const CDataSheet_Weapon* sheet =
            weapon[0] ? Gnar::GetSheet<CDataSheet_Weapon>(m_session.GetHost().GetSheets(), weapon) : nullptr;
        if (weapon[0] && !sheet)
        {
            s.Fail("a unit's weapon does not exist");
            return;
        }
        hand->Equip(this, sheet, nullptr, flag);
    }
}

void CActorCharacter::SerializeLordModel(ZorRenderer::Serializer& s, const char* sheetName)
{
    if (s.HasFailed())
        return;
    const CDataSheet_Character* sheet =
        s.IsReading() ? Gnar::GetSheet<CDataSheet_Character>(m_session.GetHost().GetSheets(), sheetName)
                      : m_pSheet;
    if (!sheet || !sheet->DungeonLord)
        return;
    ISessionHost& host = m_session.GetHost();
    if (s.IsReading() || !m_pLordModel)
    {
        Gfx::CWorld* world = host.GetGraphicsWorld();
        m_pLordModel =
            std::make_unique<CDungeonLordModel>(world ? world->GetFxManager() : nullptr, host.GetSheets());
    }
    m_pLordModel->Serialize(this, s);
    if (!s.IsReading() || s.HasFailed())
        return;
    SkinLordModel(m_pLordModel->GetSkinRank());
    if (m_pRenderObject)
        m_pRenderObject->GetLink().Show();
}

void CActorCharacter::Serialize(ZorRenderer::Serializer s)
{
    SerializeVector(s, m_push);
    s.SerializeInt16(&m_uId);
    s.SerializeUInt(&m_uStatus);
    s.SerializeByte(&m_uHighlight);
    s.SerializeByte(&m_iParentDungeon);
    s.SerializeByte(&m_iCurrentDungeon);
    s.SerializeByte(&m_iTeam);
    s.SerializeInt16(&m_iZone);

    char sheetName[kSheetNameSize] = {};
    if (!s.IsReading() && m_pSheet && m_pSheet->GetName())
        std::strncpy(sheetName, m_pSheet->GetName(), sizeof(sheetName) - 1);
    s.SerializeChars(sheetName, kSheetNameSize);
    sheetName[kSheetNameSize - 1] = '\0';

    s.SerializeFloat(&m_kData.m_fSpeed);
    s.SerializeFloat(&m_kData.m_fRadius);
    s.SerializeFloat(&m_kData.m_fSecondTunable);
    s.SerializeFloat(&m_kData.m_fAura);
    s.SerializeFloat(&m_kData.m_fScanRange);
    s.SerializeInteger(&m_kData.m_iHealth);
    s.SerializeInteger(&m_kData.m_iMaxHealth);
    s.SerializeFloat(&m_kData.m_fAggressiveness);
    s.SerializeFloat(&m_kData.m_fMaxAggressiveness);
    s.SerializeBool(&m_kData.m_bHasAggressiveness);
    s.SerializeInteger(&m_kData.m_iDeathExperience);
    s.SerializeInteger(&m_kData.m_iExperience);
    s.SerializeInteger(&m_kData.m_iLevel);
    s.SerializeFloat(&m_kData.m_fModelScale);
    s.SerializeInteger(&m_kData.m_iKind);

    s.SerializeInteger(&m_iWeaponLevel);
    s.SerializeInteger(&m_iArmorLevel);
    s.SerializeFixedVec3(&m_renderPosition);
    s.SerializeFixedVec3(&m_position);
    SerializeVector(s, m_facing);
    SerializeVector(s, m_wantedDirection);
    s.SerializeInteger(&m_iTargetCell);
    uint8_t targetKind = m_kCombatTarget.m_eKind;
    s.SerializeByte(&targetKind);
    s.SerializeInt16(&m_kCombatTarget.m_uId);
    s.SerializeBool(&m_bAIRunning);
    s.SerializeInt16(&m_iCurrentSquadId);
    s.SerializeBool(&m_bInLimbo);
    s.SerializeInteger(&m_iDefaultInterest);
    s.SerializeInteger(&m_iPatrolCell);
    s.SerializeInteger(&m_iLeaveValue);
    s.SerializeBool(&m_bSleeping);
    s.SerializeBool(&m_bAvailable);

    const CNavMap* grid = GetGrid();
    int32_t cell = m_pCell && grid ? grid->GetCellIndex(*m_pCell) : -1;
    s.SerializeInteger(&cell);

    s.SerializeOwnedPointer(&m_pAction);
    s.SerializeOwnedPointer(&m_pAI);
    s.SerializeOwnedPointer(&m_pMove);
    int32_t effects = m_aEffects.Count();
    s.SerializeInteger(&effects);
    if (s.IsReading() && (effects < 0 || effects > kMaxSavedEffects))
    {
        s.Fail("a unit's effect count is out of range");
        return;
    }
    if (s.IsReading())
    {
        m_aEffects.RemoveAll();
        for (int32_t i = 0; i < effects; ++i)
            m_aEffects.Add({});
    }
    for (SEffect& effect : m_aEffects)
    {
        s.SerializeInt16(&effect.m_uSource);
        s.SerializeOwnedPointer(&effect.m_pCoroutine);
    }
    SerializeCombat(s);
    SerializeLordModel(s, sheetName);
    // Read before the model is made: a saved animation waits for the object to load.
    m_kAnim.Serialize(this, s);
    if (!s.IsReading() || s.HasFailed())
        return;

    if (targetKind > STarget::Room)
    {
        s.Fail("a unit's combat target has an unknown kind");
        return;
    }
    m_kCombatTarget.m_eKind = static_cast<STarget::EKind>(targetKind);
    m_pSheet = Gnar::GetSheet<CDataSheet_Character>(m_session.GetHost().GetSheets(), sheetName);
    if (!m_pSheet)
    {
        s.Fail("a unit's sheet does not exist");
        return;
    }
    BuildBehaviours();
    m_pCombatStats->SetSheet(m_pSheet);
    if (!m_pLordModel)
        CreateModel(m_position);
    GetRenderLink().SetPosition(m_renderPosition);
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

// The saved squad: its 38 fields in their order. Leader and members are references to the
// world's units, the squad skill an owned record of its sheet's name; a cooldown names its skill
// by index (0 the squad skill, 1 the pet skill), by which a read binds it again. The pet skill is
// not saved: the read pet sets it again.
#include <cstring>

#include "Common/Serialization/OwnedPointer.h"
#include "Common/Serialization/SerializationManager.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Character/CharacterSkill.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Actors/Squad/ActorSquad.h"
#include "Src/Actors/Squad/SquadPet.h"
#include "Src/Database/SerializeSheetRef.h"
#include "Src/Database/Sheets/DataSheet_Skill.h"
#include "Src/Lua/LuaCoroutine.h"
#include "Src/Navigation/NavMap.h"

namespace Gnar
{
namespace
{
constexpr int32_t kSkillNameSize = 48;
// More than any squad holds: a count past one of these is a damaged save.
constexpr int32_t kMaxSavedFormationSlots = 16;
constexpr int32_t kMaxSavedAggro = 1024;
constexpr int32_t kMaxSavedExplored = 4096;
constexpr int32_t kCooldownSquadSkill = 0;
constexpr int32_t kCooldownPetSkill = 1;

template <typename T>
bool CheckBound(ZorRenderer::Serializer& s, const Common::TArray<T>& array, int32_t bound, const char* reason)
{
    if (!s.IsReading() || s.HasFailed() || array.Count() <= bound)
        return !s.HasFailed();
    s.Fail(reason);
    return false;
}
} // namespace

CActorSquad* CActorSquad::MakeForRead(ZorRenderer::SerializationManager& manager, uint32_t)
{
    return CActorSession::MakeForReadOwner<CActorSquad>(manager);
}

void CActorSquad::SerializeCharacters(ZorRenderer::Serializer& s)
{
    // The units as references: the world has written them already, so no unit's record follows.
    m_kSaved.m_aMembers.RemoveAll();
    m_kSaved.m_pLeader = s.IsReading() ? nullptr : Character(m_uLeader);
    if (!s.IsReading())
        for (const uint16_t id : m_aMembers)
            m_kSaved.m_aMembers.Add(Character(id));
    s.SerializePointer(&m_kSaved.m_pLeader);
    s.SerializeInteger(&m_iLeaderXP);
    s.SerializeArray(m_kSaved.m_aMembers);
    // Every reference is linked once the array is: the pet read below finds its holder.
    if (s.IsReading() && !s.HasFailed())
        BindReadCharacters(s);
}

bool CActorSquad::BindReadCharacters(ZorRenderer::Serializer& s)
{
    // Every unit named must be one of the world's, not one the read made for this squad.
    auto known = [this](const CActorCharacter* character)
    { return !character || m_session.GetCharacterById(character->GetId()) == character; };
    bool agree = known(m_kSaved.m_pLeader) && m_kSaved.m_aMembers.Count() <= kMaxMembers;
    for (const CActorCharacter* member : m_kSaved.m_aMembers)
        agree = agree && known(member);
    if (!agree)
    {
        s.Fail("a squad names a unit the world does not hold");
        return false;
    }
    m_uLeader = m_kSaved.m_pLeader ? m_kSaved.m_pLeader->GetId() : 0;
    m_aMembers.RemoveAll();
    for (const CActorCharacter* member : m_kSaved.m_aMembers)
        m_aMembers.Add(member ? member->GetId() : 0);
    m_aMembers.ShrinkToFit();
    return true;
}

void CActorSquad::SerializeFormation(ZorRenderer::Serializer& s)
{
    s.SerializeInteger(&m_iFormationCell);
    s.SerializeByte(&m_iFormationDungeon);
    int32_t count = m_aFormation.Count();
    s.SerializeInteger(&count);
    if (s.HasFailed())
        return;
    if (s.IsReading())
    {
        m_aFormation.RemoveAll();
        if (count < 0 || count > kMaxSavedFormationSlots)
        {
            s.Fail("a squad's formation slot count is out of range");
            return;
        }
    }
    const CNavMap* grid = s.IsReading() ? m_session.GetDungeonGrid(m_iFormationDungeon) : nullptr;
    for (int32_t i = 0; i < count && !s.HasFailed(); ++i)
    {
        Common::CPair<int32_t, int32_t> slot =
            s.IsReading() ? Common::CPair<int32_t, int32_t>{} : m_aFormation[i];
        s.SerializeInteger(&slot.first);
        s.SerializeInteger(&slot.second);
        if (!s.IsReading() || s.HasFailed())
            continue;
        if (!grid || !grid->IsInside(slot.first, slot.second))
        {
            s.Fail("index out of range");
            return;
        }
        m_aFormation.Add(slot);
    }
}

void CActorSquad::SerializeAggro(ZorRenderer::Serializer& s)
{
    // Two words an entry: the unit's id in the low 16 bits of the first, the aggro.
    Common::TArray<Common::CPair<int32_t, int32_t>>& words = m_kSaved.m_aAggro;
    words.RemoveAll();
    if (!s.IsReading())
        for (const SAggro& entry : m_aAggro)
            words.Add({int32_t(entry.first), entry.second});
    s.SerializeArray(words);
    if (!s.IsReading() || !CheckBound(s, words, kMaxSavedAggro, "a squad's aggro count is out of range"))
        return;
    m_aAggro.RemoveAll();
    m_aAggro.Reserve(words.Count());
    for (const auto& word : words)
        m_aAggro.Add({uint16_t(uint32_t(word.first) & 0xFFFFu), word.second});
    m_aAggro.ShrinkToFit();
}

void CActorSquad::SerializeCooldowns(ZorRenderer::Serializer& s)
{
    // The elapsed seconds and the index of the skill instance the entry belongs to.
    Common::TArray<Common::CPair<float, int32_t>>& words = m_kSaved.m_aCooldowns;
    words.RemoveAll();
    if (!s.IsReading())
        for (const SCooldown& entry : m_aCooldowns)
        {
            const bool pet = entry.second == m_apSkills[PetSkill].get();
            words.Add({entry.first, pet ? kCooldownPetSkill : kCooldownSquadSkill});
        }
    s.SerializeArray(words);
    CheckBound(s, words, kReservedCooldowns, "a squad's cooldown count is out of range");
}

void CActorSquad::BindReadCooldowns()
{
    // An entry of an index the squad has no instance for is dropped; a bound skill is cooling.
    m_aCooldowns.RemoveAll();
    for (const auto& entry : m_kSaved.m_aCooldowns)
    {
        CCharacterSkill* skill = nullptr;
        if (entry.second == kCooldownSquadSkill)
            skill = m_apSkills[SquadSkill].get();
        else if (entry.second == kCooldownPetSkill)
            skill = m_apSkills[PetSkill].get();
        if (!skill)
            continue;
        skill->SetCoolingDown(true);
        m_aCooldowns.Add({entry.first, skill});
    }
    m_aCooldowns.ShrinkToFit();
}

void CActorSquad::SerializeComboSkills(ZorRenderer::Serializer& s)
{
    DataSheetManager* sheets = m_session.GetHost().GetSheets();
    s.SerializeInteger(&m_iComboIndex);
    uint32_t count = uint32_t(m_aComboSkills.Count());
    s.SerializeUInt(&count);
    if (s.HasFailed())
        return;
    if (s.IsReading())
    {
        m_aComboSkills.RemoveAll();
        if (count > uint32_t(kMaxSavedComboSkills))
        {
            s.Fail("a squad holds too many combo skills");
            return;
        }
    }
    for (uint32_t i = 0; i < count && !s.HasFailed(); ++i)
    {
        const CDataSheet_Skill* sheet = s.IsReading() ? nullptr : m_aComboSkills[int32_t(i)];
        SerializeSheetName(s, sheets, sheet, kSkillNameSize);
        if (!s.IsReading() || s.HasFailed())
            continue;
        if (!sheet)
        {
            s.Fail("a squad's combo skill has no name");
            return;
        }
        m_aComboSkills.Add(sheet);
    }
    if (s.IsReading())
        m_aComboSkills.ShrinkToFit();
}

void CActorSquad::Serialize(ZorRenderer::Serializer s)
{
    s.SerializeUInt(&m_uStatus);
    s.SerializeInt16(&m_iSquadId);
    s.SerializeInt16(&m_uGenericId);
    s.SerializeByte(&m_iParentDungeon);
    SerializeCharacters(s);
    s.SerializeBool(&m_bAIRunning);
    s.SerializeOwnedPointer(&m_pAI);
    s.SerializeOwnedPointer(&m_pAction);
    s.SerializeName(m_szDefaultAction, kActionNameSize);
    SerializeFormation(s);
    s.SerializeInteger(&m_iLeaveCell);
    s.SerializeFloat(&m_fScanRange);
    s.SerializeFloat(&m_fTotalMaxAggressiveness);
    s.SerializeInteger(&m_iLevel);
    s.SerializeInt16(&m_uAttackCharacter);
    s.SerializeInt16(&m_iTargetRoom);
    s.SerializeInteger(&m_iInterestsLeft);
    s.SerializeInteger(&m_iRaidId);
    s.SerializeBool(&m_bRaidWon);
    SerializeAggro(s);
    s.SerializeArray(m_aMemberXP);
    CheckBound(s, m_aMemberXP, kMaxMembers, "a squad has more member shares than members");
    CCharacterSkill* squadSkill = nullptr;
    ZorRenderer::SerializeOwnedUnique(s, m_apSkills[SquadSkill], squadSkill);
    SerializeCooldowns(s);
    s.SerializeArray(m_aExploredZones);
    CheckBound(s, m_aExploredZones, kMaxSavedExplored, "a squad has explored too many zones");
    s.SerializeArray(m_aExploredRooms);
    CheckBound(s, m_aExploredRooms, kMaxSavedExplored, "a squad has explored too many rooms");
    s.SerializeInt16(&m_iLastNeighbourZone);
    s.SerializeInteger(&m_iRepeatCount);
    s.SerializeInteger(&m_iBaseMark);
    s.SerializeInteger(&m_iDestructionRepLeft);
    SerializePet(s);
    SerializeComboSkills(s);
    // The player's room-use order, kept after the squad's own fields.
    s.SerializeInt16(&m_uRoomUseCounter);
    s.SerializeUInt(&m_uFlags);
    if (!s.IsReading() || s.HasFailed())
        return;
    BindReadCooldowns();
    if (m_aMemberXP.Count() != m_aMembers.Count())
        s.Fail("a squad has more members than it holds, or a share per member is missing");
    else if (!m_pAI)
        s.Fail("a squad has no AI coroutine");
}

void CActorSquad::SerializePet(ZorRenderer::Serializer& s)
{
    uint8_t hasPet = m_pPet ? 1 : 0;
    s.SerializeByte(&hasPet);
    if (s.HasFailed())
        return;
    if (s.IsReading())
    {
        m_pPet.reset();
        m_apSkills[PetSkill].reset();
        if (hasPet > 1)
        {
            s.Fail("a squad's has-pet byte is not a flag");
            return;
        }
        if (hasPet)
            m_pPet = std::make_unique<CSquadPet>(m_session);
    }
    if (m_pPet)
        m_pPet->Serialize(this, s);
}

void CActorSquad::OnRead()
{
    m_bLive = true;
}

// The squad skill's record: its sheet's name.

CCharacterSkill* CCharacterSkill::MakeForRead(ZorRenderer::SerializationManager&, uint32_t)
{
    return new CCharacterSkill();
}

void CCharacterSkill::Serialize(ZorRenderer::Serializer s)
{
    CActorSession* session = CActorSession::GetReadOwner(s.GetManager());
    DataSheetManager* sheets = session ? session->GetHost().GetSheets() : nullptr;
    if (!s.IsReading())
    {
        SerializeSheetName(s, sheets, m_pSheet, kSkillNameSize);
        return;
    }
    const CDataSheet_Skill* sheet = nullptr;
    SerializeSheetName(s, sheets, sheet, kSkillNameSize);
    if (s.HasFailed())
        return;
    if (!sheet)
    {
        s.Fail("a saved skill has no sheet");
        return;
    }
    // A restored instance is not cooling and has no fx.
    m_pSheet = sheet;
    m_bCoolingDown = false;
    m_iFxId = 0;
}
} // namespace Gnar

// A unit: creation from its sheet, the step, its coroutines, health and death, its sums and its
// release.
#include "Src/Actors/Character/ActorCharacter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Common/Assert.h"
#include "Common/Crc32.h"
#include "Common/Logger.h"
#include "Src/Actors/Character/ActorWeapon.h"
#include "Src/Actors/Character/CharacterSkill.h"
#include "Src/Actors/Character/CombatStats.h"
#include "Src/Actors/Character/DungeonLordModel.h"
#include "Src/Actors/Dungeon/ActorCutSceneZone.h"
#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Dungeon/DungeonAchievements.h"
#include "Src/Actors/Dungeon/DungeonEconomy.h"
#include "Src/Actors/Gui/ColourARGB.h"
#include "Src/Actors/Room/ActorRoom.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Actors/Squad/ActorSquad.h"
#include "Src/Database/GetSheet.h"
#include "Src/Database/Sheets/DataSheet_Animations.h"
#include "Src/Database/Sheets/DataSheet_Behaviours.h"
#include "Src/Database/Sheets/DataSheet_Character.h"
#include "Src/Database/Sheets/DataSheet_Config.h"
#include "Src/Database/Sheets/DataSheet_Difficulty.h"
#include "Src/Database/Sheets/DataSheet_Model.h"
#include "Src/Database/Sheets/DataSheet_Skill.h"
#include "Src/Database/Sheets/DataSheet_Weapon.h"
#include "Src/Game/GameNotice.h"
#include "Src/Game/Profile.h"
#include "Src/Gfx/Object.h"
#include "Src/Gfx/ObjectDesc.h"
#include "Src/Lua/CoroutineChain.h"
#include "Src/Lua/LuaCoroutine.h"
#include "Src/Lua/LuaParams.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Navigation/NavZone.h"
#include "Src/Navigation/PathFinder.h"
#include "Src/Net/NetSyncCrcs.h"

namespace Gnar
{
namespace
{
// Carries one unit from creation to release: Init fills it from its sheet, Update steps it,
// AdjustHealth may bring its death and Release takes it apart. Separate coroutines run its action,
// its AI, its movement and its effects; those that end go through m_kChain, and Update frees the
// retired ones at its start. Other units are held by id and looked up in the session when needed,
// since they may be gone by then. Death is spread over two steps: AdjustHealth sets Dying, and the
// next Update starts the dead script.
constexpr float kMaxPopulationVoiceSeconds = 3.0f;
constexpr const char* kMaxPopulationVoice = "voiceactedmess:maxpopreached.description";
constexpr const char* kSquadLostEvent = "message:ingameevent.description_10";

// The damage and heal over time on a unit end with it.
void EndOverTime(CCombatStats& stats)
{
    for (int32_t type = EDamageType::Physical; type <= EDamageType::Magical; ++type)
    {
        const Common::TBag<CDOTInfo>& bag = stats.GetDamageDOTs(type);
        for (int slot = bag.FirstUsed(); slot < bag.Capacity(); slot = bag.NextUsed(slot))
            stats.RemoveDamageDOT(type, slot);
    }
    // A removal changes which heal is the best, so the index is asked for again until it is -1.
    for (int32_t heal = stats.GetBestHealDOTIndex(); heal != -1; heal = stats.GetBestHealDOTIndex())
        stats.RemoveHealDOT(heal);
}
constexpr int32_t kSquadSlotMonsters = 4;
// Highlight bits: the squad mates' (16, 32) and the unit's own (1, 4) that death and release clear.
constexpr uint8_t kMateHighlights = 16 | 32;
constexpr uint8_t kOwnHighlights = 1 | 4;
// Kill events.
constexpr int32_t kKillCategory = 3;
constexpr int32_t kKillHeroEvent = 24;
constexpr int32_t kKillMiniBossEvent = 32;
constexpr int32_t kKillAvatarEvent = 29;
constexpr int32_t kNoCategory = -1;

using IdParams = TLuaParams<int32_t>;

// The zone of an index of the grid's list, or null (no assertion: a read zone may be gone).
CNavZone* ZoneAt(const CNavMap& grid, int32_t index)
{
    return index >= 0 && index < grid.GetZoneCount() ? grid.GetZones()[index] : nullptr;
}

// Removing an id moves the list's last id into its place; an absent id changes nothing.
void RemoveZoneId(const CNavMap& grid, int32_t zone, uint16_t id)
{
    CNavZone* found = ZoneAt(grid, zone);
    const int32_t at = found ? found->m_aCharacters.Find(id) : -1;
    if (at >= 0)
        found->m_aCharacters.RemoveSwap(at);
}

// Names are copied into buffers of kFunctionNameSize, which must also hold the closing zero, so a
// name of exactly that length is already too long. Null passes as short enough.
bool IsNameTooLong(const char* function)
{
    return function && std::strlen(function) >= static_cast<size_t>(CActorCharacter::kFunctionNameSize);
}

// Whether health went from at least the ratio of max health to below it (single precision).
bool CrossedBelow(int32_t before, int32_t after, int32_t maxHealth, float ratio)
{
    if (maxHealth <= 0)
        return false;
    // With a maximum of 100 and a ratio of 0.5, going from 50 to 49 crosses, since exactly half
    // still counts as above; going from 40 to 30 does not.
    const float from = static_cast<float>(before) / static_cast<float>(maxHealth);
    const float to = static_cast<float>(after) / static_cast<float>(maxHealth);
    return from >= ratio && to < ratio;
}
} // namespace

CActorCharacter::CActorCharacter(CActorSession& session) : m_session(session)
{
    m_kSkinEffects.Init(kSkinEffectSlots);
}

CActorCharacter::~CActorCharacter()
{
    // Whatever Release did not take (a unit deleted without it) goes with the unit.
    for (SEffect& effect : m_aEffects)
        if (effect.m_pCoroutine)
        {
            effect.m_pCoroutine->SetSleeper(nullptr);
            delete effect.m_pCoroutine;
        }
    delete m_pAction;
    delete m_pAI;
    delete m_pMove;
    // Retired coroutines have to be freed here, as no later Update will do it.
    DeleteRetired();
}

// Creation.

bool CActorCharacter::Init(const char* sheetName, uint16_t id, int8_t parentDungeon, int8_t currentDungeon,
                           const Common::FixedVector3& position, int32_t level, bool withWeapon)
{
    const CDataSheet_Character* sheet =
        sheetName ? Gnar::GetSheet<CDataSheet_Character>(m_session.GetHost().GetSheets(), sheetName)
                  : nullptr;
    // The unit has not been touched yet at this point, so a failed Init leaves it as it was
    // constructed.
    if (!sheet)
    {
        Common::ShowAssert("Trying to create a character that does not exist!");
        LogMessage(LOG_POS, "Character %s does not exist", sheetName ? sheetName : "");
        return false;
    }
    LogMessage(LOG_POS, "Character %d Created: Parent Dungeon %d, Current Dungeon %d, Name %s, level %d", id,
               parentDungeon, currentDungeon, sheetName, level);
    m_pSheet = sheet;
    m_uId = id;
    m_iParentDungeon = parentDungeon;
    m_iCurrentDungeon = currentDungeon;
    m_push = {};
    m_renderVelocity = {};
    m_stepVelocity = {};
    m_position = {};
    m_renderPosition = {};
    m_fRemainingTurn = 0.0f;
    m_facing = {0.0f, -1.0f, 0.0f};
    m_wantedDirection = {0.0f, -1.0f, 0.0f};
    m_iTargetCell = 0;

    const CNavMap* grid = GetGrid();
    m_pCell = grid ? grid->PositionToCell(position) : nullptr;
    // A position without a cell raises the assertion, but creation goes on and the unit joins no
    // zone. The zone is joined only if the grid's list holds it.
    if (!m_pCell)
        Common::ShowAssert("Character Cell is NULL");
    else if (ZoneAt(*grid, m_pCell->m_iZone))
        JoinZone(m_pCell->m_iZone);

    // SetAI returns early without this object. It merely stores the function's name here; the
    // thread is made by StartAI.
    m_pAI = new CLuaCoroutine();
    SetAI(sheet->AIFunction.Get(), false);

    m_kData.m_iKind = sheet->CharacterType;
    m_kData.m_fSpeed = sheet->Speed;
    m_kData.m_fRadius = sheet->Range;
    m_kData.m_fSecondTunable = sheet->Number3;
    m_kData.m_fAura = sheet->Aura;
    m_kData.m_fScanRange = sheet->ScanRange;
    // The order matters: InitHealth reads the dungeon indices set above for the difficulty bonus
    // and sets m_iWeaponLevel, by which InitCombat picks the weapon. ApplyLevelStats in turn needs
    // the combat stats InitCombat makes.
    InitHealth(*sheet, level);
    CreateModel(position);
    InitCombat(*sheet, withWeapon);
    // A lord takes the values of its level from the start.
    if (m_pLordModel)
        m_pCombatStats->ApplyLevelStats();

    BuildBehaviours();

    const CActorDungeon* parent = m_session.GetDungeon(parentDungeon);
    m_iTeam = parent ? static_cast<int8_t>(parent->GetTeam()) : 0;
    SetPosition(position, true);
    m_iDefaultInterest = kDefaultInterestAfterCreation;
    // A unit that stands on no cell has a negative index and patrols from cell 0.
    m_iPatrolCell = GetCurrentCellIndex() < 0 ? 0 : GetCurrentCellIndex();
    m_iLeaveValue = 0;
    JoinParentEconomy(*sheet, true);

    // Started last, when the rest of the unit is in place. Unlike the AI, the move script is
    // started at creation, and the name kept in the coroutine lets StopMove start it again.
    m_pMove = new CLuaCoroutine();
    IdParams params(m_uId);
    StartCoroutine(kMoveFunction, params, m_pMove);
    return true;
}

// The render object's link stands in for the unit's own as long as there is one, so the result can
// change whenever m_pRenderObject does; a reference should not be kept across that.
ZorRenderer::Link& CActorCharacter::GetRenderLink()
{
    return m_pRenderObject ? m_pRenderObject->GetLink() : m_link;
}

const ZorRenderer::Link& CActorCharacter::GetRenderLink() const
{
    return m_pRenderObject ? m_pRenderObject->GetLink() : m_link;
}

void CActorCharacter::InitCombat(const CDataSheet_Character& sheet, bool withWeapon)
{
    // The stats come first because the skills below are added to them.
    m_pCombatStats = std::make_unique<CCombatStats>(m_session, *this);
    m_pCombatStats->Init(sheet);
    for (auto& hand : m_apHands)
        hand = std::make_unique<CActorWeapon>();
    for (int i = 0; i < sheet.Skills.Count(); ++i)
        m_pCombatStats->AddSkillFromSheet(sheet.Skills.GetAt(i));
    if (GetKind() == ECharacterType::Monster)
        m_pCombatStats->AddSkillFromSheet(
            Gnar::GetSheet<CDataSheet_Skill>(m_session.GetHost().GetSheets(), CCombatStats::kMonsterSkill));
    // The rules take the sheet's own weapon entry: a profile's replacement changes only what is
    // shown.
    const CDataSheet_Weapon* weapon = m_iWeaponLevel >= 0 && m_iWeaponLevel < sheet.Weapons.Count()
                                          ? sheet.Weapons.GetAt(m_iWeaponLevel)
                                          : nullptr;
    m_apHands[0]->Equip(this, nullptr, nullptr, withWeapon);
    // The weapon is null when the level is outside the sheet's list: with 3 entries, levels 0 to 2
    // find one and level 3 does not.
    m_apHands[0]->SetWeapon(false, weapon, nullptr, withWeapon);
    m_apHands[1]->Equip(this, nullptr, nullptr, false);
}

// Fills the map from the CRC of a behaviour's name to its script file. It starts from an empty
// map, so it can be run again; null entries are skipped and a missing file is stored as an empty
// string.
void CActorCharacter::BuildBehaviours()
{
    m_kData.m_kBehaviours.Clear();
    for (int i = 0; m_pSheet && i < m_pSheet->Behaviours.Count(); ++i)
    {
        const CDataSheet_Behaviours* behaviour = m_pSheet->Behaviours.GetAt(i);
        if (!behaviour)
            continue;
        const char* file = behaviour->File.Get();
        m_kData.m_kBehaviours.Set(Common::Crc32Strings(behaviour->Name.Get(), nullptr, 0xFFFFFFFFu),
                                  file ? file : "");
    }
}

void CActorCharacter::InitHealth(const CDataSheet_Character& sheet, int32_t level)
{
    int32_t base = sheet.Health;
    // Integer percent, rounded towards zero: 150 health with a bonus of 25 gains 37 and gives 187.
    base += base * GetDifficultyBonus() / 100;
    m_kData.m_iHealth = base;
    m_kData.m_iMaxHealth = base;
    m_kData.m_fMaxAggressiveness = sheet.MaxAgressiveness;
    m_kData.m_fAggressiveness = sheet.MaxAgressiveness * 0.5f;
    m_kData.m_bHasAggressiveness = m_iParentDungeon != 0 && sheet.UsesAgressiveness;
    m_kData.m_fModelScale = sheet.Scale;
    m_kData.m_iDeathExperience = sheet.DeathXP;
    m_bSleeping = false;
    m_kData.m_iExperience = 0;
    if (level > 0)
    {
        // Level n reads entry n - 1: of 5 thresholds, level 3 takes index 2 and level 9 takes
        // index 4. An empty table leaves the experience at 0.
        const Common::TArray<int32_t>& thresholds = m_session.GetExperienceThresholds();
        const int32_t count = thresholds.Count();
        // A level beyond the table takes its last threshold.
        if (count > 0)
            m_kData.m_iExperience = thresholds[std::min(level - 1, count - 1)];
        const CDataSheet_Config* config = m_session.GetConfig();
        const int32_t growth = config ? config->LevelUpHealthPercent : 0;
        // The growth compounds and is rounded at each level: 200 health at 10 percent goes to 220,
        // 242 and 266 by level 3.
        for (int32_t i = 0; i < level; ++i)
            m_kData.m_iMaxHealth += m_kData.m_iMaxHealth * growth / 100;
        // The loop raises only the maximum, so the current health is filled up to it afterwards.
        m_kData.m_iHealth = m_kData.m_iMaxHealth;
    }
    m_kData.m_iLevel = level;
    m_iWeaponLevel = level;
    m_iArmorLevel = level;
}

// Gives the index into the config's difficulties. A unit now in dungeon 0 goes by the session's
// difficulty rank, one elsewhere by its difficulty; GetDifficulty checks the range.
int32_t CActorCharacter::GetDifficultyLevel() const
{
    return m_iCurrentDungeon != 0 ? m_session.GetDifficulty() : m_session.GetDifficultyRank();
}

const CDataSheet_Difficulty* CActorCharacter::GetDifficulty() const
{
    const CDataSheet_Config* config = m_session.GetConfig();
    const int32_t level = GetDifficultyLevel();
    if (!config || level < 0 || level >= config->Difficulties.Count())
        return nullptr;
    return config->Difficulties.GetAt(level);
}

// The percent of extra health for units that belong to no player: with 2 players, parents 1 and 2
// get 0, while parents 0 and 3 take the bonus of the difficulty entry, or 0 if there is none.
int32_t CActorCharacter::GetDifficultyBonus() const
{
    const bool zone = m_iParentDungeon == 0 || m_iParentDungeon > m_session.GetPlayerCount();
    const CDataSheet_Difficulty* entry = zone ? GetDifficulty() : nullptr;
    return entry ? entry->HealthBonus : 0;
}

// Player dungeons have the indices from 1 to the player count. Outside that range, or when the
// dungeon is of another type, the result is null and callers skip their economy work.
CActorPlayerDungeon* CActorCharacter::GetParentPlayerDungeon() const
{
    if (m_iParentDungeon < 1 || m_iParentDungeon > m_session.GetPlayerCount())
        return nullptr;
    return dynamic_cast<CActorPlayerDungeon*>(m_session.GetDungeon(m_iParentDungeon));
}

// Counts the unit in its parent dungeon's economy. LeaveParentEconomy takes the same amounts off
// again, so the two calls must stay paired and the kind and sheet must not change between them.
void CActorCharacter::JoinParentEconomy(const CDataSheet_Character& sheet, bool withVoice)
{
    CActorPlayerDungeon* dungeon = GetParentPlayerDungeon();
    if (!dungeon)
        return;
    CDungeonEconomy& economy = dungeon->GetEconomy();
    if (GetKind() == ECharacterType::Worker)
        economy.AlterWorkers(1);
    if (GetKind() == ECharacterType::Monster)
    {
        economy.AlterMonsters(1);
        // With a base of 10 and 3 squad slots the limit is 10 + 4 * 3 = 22. The new monster has
        // been counted already, so the voice comes with the 22nd.
        const CDataSheet_Config* config = m_session.GetConfig();
        const int32_t limit =
            (config ? config->MonsterLimitBase : 0) + kSquadSlotMonsters * economy.GetSquadSlots();
        // The voice is the local player's alone.
        if (withVoice && economy.GetMonsters() >= limit &&
            m_iParentDungeon == m_session.GetLocalDungeonIndex() && !m_session.GetHost().IsLoadingSave())
            m_session.GetHost().QueueVoiceMessage(kMaxPopulationVoice, kMaxPopulationVoiceSeconds);
    }
    economy.AlterReputation(sheet.DestructionRep);
}

// The reverse of JoinParentEconomy, called by Die, so a unit stops counting at its death and not
// at its release. A count below 0 means that a unit left without having joined.
void CActorCharacter::LeaveParentEconomy()
{
    CActorPlayerDungeon* dungeon = GetParentPlayerDungeon();
    if (!dungeon)
        return;
    CDungeonEconomy& economy = dungeon->GetEconomy();
    if (GetKind() == ECharacterType::Worker)
    {
        economy.AlterWorkers(-1);
        if (economy.GetWorkers() < 0)
            Common::ShowAssert("Negative population of Workers!");
    }
    if (GetKind() == ECharacterType::Monster)
    {
        economy.AlterMonsters(-1);
        if (economy.GetMonsters() < 0)
            Common::ShowAssert("Negative population of Monsters!");
    }
    if (m_pSheet)
        economy.AlterReputation(-m_pSheet->DestructionRep);
}

// The step.

void CActorCharacter::Update(float stepMs)
{
    m_session.Trace("Character::Update", m_uId);
    // Coroutines are retired rather than freed while scripts may still be running in them; here,
    // before this step runs a script, they can go.
    DeleteRetired();
    if (HasStatus(ECharacterStatus::Dying))
    {
        // The bit is cleared first so that the dead script is started once. It replaces the
        // current action, which AddThread cancels.
        m_uStatus &= ~static_cast<uint32_t>(ECharacterStatus::Dying);
        IdParams params(m_uId);
        AddThread(kDeadFunction, params, true);
    }
    if (m_pAction && !m_pAction->Update(&stepMs))
    {
        CLuaCoroutine* ended = m_pAction;
        // The member is cleared before the coroutine is released, so the unit no longer points at
        // an action that is going away.
        m_pAction = nullptr;
        ended->ReleaseThread();
        DeleteCoroutine(ended);
        // Lets UpdateAvailability offer a worker again later in this same step.
        m_bAvailable = false;
    }
    if (m_pMove)
        m_pMove->Update(&stepMs);
    // While a cut-scene zone is active, the AI, auras, aggressiveness, effects, combat stats and
    // sums stand still; the action, the movement, the turn and the steering go on.
    if (!m_session.GetActiveCutSceneZone())
    {
        if (m_bAIRunning && m_pAI)
        {
            m_pAI->SetResumeFlag(true);
            m_pAI->Update(&stepMs);
        }
        if (!m_bInLimbo)
            UpdateAuras();
        // Limbo is read again here because the auras have applied skill effects since the last
        // test.
        if (!m_bInLimbo)
            UpdateAggressiveness(stepMs);
        UpdateEffects(stepMs);
        if (m_pCombatStats)
            m_pCombatStats->Update(stepMs);
        UpdateAvailability();
        // Taken before the turn and the steering, so the sums do not hold what Steer does in this
        // step.
        AddSyncValues(m_session.GetSums());
    }
    UpdateTurn(stepMs);
    Steer(stepMs);
    // Cleared after Steer, so a push counts for one step; FreshlyTeleported ends with the step in
    // the same way.
    m_push = {};
    m_uStatus &= ~static_cast<uint32_t>(ECharacterStatus::FreshlyTeleported);
}

void CActorCharacter::UpdateAuras()
{
    CNavMap* grid = GetGrid();
    if (!m_pCombatStats || !grid)
        return;
    // By index, each skill found again by its serial: an effect may change the skill list.
    for (int32_t i = 0; i < m_pCombatStats->GetSkills().Count(); ++i)
    {
        const CCharacterSkill& skill = *m_pCombatStats->GetSkills()[i];
        if (skill.GetTrigger() != ESkillTrigger::Aura || skill.IsCoolingDown())
            continue;
        // Copied out now, because the reference to the skill may no longer hold once an effect has
        // changed the list.
        const uint32_t serial = skill.GetSerial();
        const bool friendly = skill.IsFriendly();
        const bool cools = skill.GetCooldown() != 0;
        Common::TArray<CActorCharacter*> around;
        grid->GetCharactersInRangeOf(this, static_cast<float>(skill.GetSheet()->Radius), around);
        // Targets are kept as ids and not as pointers: the effect on one unit may remove another
        // that is still waiting in the list.
        Common::TArray<uint16_t> targets;
        for (const CActorCharacter* other : around)
            if ((other->m_iTeam == m_iTeam) == friendly)
                targets.Add(other->m_uId);
        for (const uint16_t id : targets)
        {
            // Both the skill and the target are looked up again for each id; if either is gone,
            // that target is passed over.
            const int32_t position = m_pCombatStats->FindSkillBySerial(serial);
            CActorCharacter* target = m_session.GetCharacterById(id);
            if (position < 0 || !target)
                continue;
            m_pCombatStats->GetSkills()[position]->ApplyEffect(m_session, m_uId, *target);
        }
        // The cooldown starts once, after the whole round of targets, and also when nobody was in
        // range. Started inside the loop, it would begin anew for each target.
        const int32_t position = m_pCombatStats->FindSkillBySerial(serial);
        if (cools && position >= 0)
            m_pCombatStats->StartCooldown(position);
    }
}

void CActorCharacter::UpdateEffects(float stepMs)
{
    // Sleepers counted their updates at another length: they count down by it first.
    if (stepMs != m_fEffectStepMs)
        WakeEffects();
    m_fEffectStepMs = stepMs;
    // By index: a script may add effects while one runs; the count is read again each time.
    for (m_iEffectCursor = 0; m_iEffectCursor < m_aEffects.Count();)
    {
        const int32_t i = m_iEffectCursor;
        // An effect due at update 120 is passed over while m_uEffectUpdates is below 120 and runs
        // again in the update that finds it at 120.
        if (m_aEffects[i].m_bAsleep && m_uEffectUpdates < m_aEffects[i].m_uDueAt)
        {
            ++m_iEffectCursor;
            continue;
        }
        WakeEffect(m_aEffects[i]);
        CLuaCoroutine* coroutine = m_aEffects[i].m_pCoroutine;
        // Kept aside because the entry may have moved by the time the index needs the source.
        const uint16_t source = m_aEffects[i].m_uSource;
        if (coroutine && coroutine->Update(&stepMs))
        {
            // The script may have changed the list while it ran, so the entry is put to sleep only
            // if it still holds this coroutine.
            if (i < m_aEffects.Count() && m_aEffects[i].m_pCoroutine == coroutine)
                SleepEffect(m_aEffects[i], stepMs);
            ++m_iEffectCursor;
            continue;
        }
        // The same test for an effect that has ended: -1 means its entry is no longer at this
        // place and there is nothing to take out.
        const int32_t at = i < m_aEffects.Count() && m_aEffects[i].m_pCoroutine == coroutine ? i : -1;
        if (coroutine)
        {
            m_kEffectIndex.Remove(source, *coroutine);
            coroutine->ReleaseThread();
            DeleteCoroutine(coroutine);
        }
        // The last entry moves into the gap and the cursor stays, so that entry is the next to
        // run: when A ends in A, B, C, the list becomes C, B and C follows at index 0.
        if (at >= 0)
            m_aEffects.RemoveSwap(at);
    }
    // -1 marks that no pass over the effects is under way.
    m_iEffectCursor = -1;
    ++m_uEffectUpdates;
}

// Offers an idle worker to its dungeon once: m_bAvailable holds further offers back until an
// action is added, ends or is cancelled, which clears it.
void CActorCharacter::UpdateAvailability()
{
    constexpr uint32_t kUnavailable = ECharacterStatus::Limbo | ECharacterStatus::Dead |
                                      ECharacterStatus::Ordered | ECharacterStatus::Dying |
                                      ECharacterStatus::Prisoner;
    if (GetKind() != ECharacterType::Worker || m_pAction || m_bAvailable || HasStatus(kUnavailable))
        return;
    CActorPlayerDungeon* dungeon = GetParentPlayerDungeon();
    if (!dungeon)
        return;
    dungeon->AddAvailableWorker(this);
    m_bAvailable = true;
}

// Coroutines.

bool CActorCharacter::StartCoroutine(const char* function, CLuaParams& params, CLuaCoroutine* coroutine)
{
    // The name is stored along with the start because StopMove reads it back to run the same
    // function again.
    coroutine->SetName(function);
    return m_session.GetHost().StartScriptCoroutine(function, &params, coroutine);
}

void CActorCharacter::CallScript(const char* function)
{
    IdParams params(m_uId);
    m_session.GetHost().CallScript(function, &params);
}

CLuaCoroutine* CActorCharacter::PrepareActionThread()
{
    return CCoroutineChain::Append(m_pAction);
}

// Gives the unit a new script. A worker is first taken off its dungeon's list, so it is not handed
// other work. Without cancelCurrent the new coroutine is appended to the action already there;
// with it that action is ended first. The result tells whether the script started.
bool CActorCharacter::AddThread(const char* function, CLuaParams& params, bool cancelCurrent)
{
    m_session.Trace("Character::AddThread", m_uId);
    m_bAvailable = false;
    if (GetKind() == ECharacterType::Worker)
        if (CActorPlayerDungeon* dungeon = GetParentPlayerDungeon())
            dungeon->RemoveAvailableWorker(m_uId);
    if (cancelCurrent)
        CancelCurrentAction();
    CLuaCoroutine* coroutine = PrepareActionThread();
    return StartCoroutine(function ? function : "", params, coroutine);
}

// Ends a coroutine through the chain, which gets CallScript to call functions by name with the
// unit's id. The action is ended with erase, the move without it, as StopMove goes on using the
// same object.
void CActorCharacter::EndCoroutine(CLuaCoroutine* coroutine, bool erase)
{
    m_kChain.End(coroutine, erase, [this](const char* function) { CallScript(function); });
}

void CActorCharacter::DeleteCoroutine(CLuaCoroutine* coroutine)
{
    m_kChain.Delete(coroutine);
}

void CActorCharacter::DeleteRetired()
{
    m_kChain.DeleteRetired();
}

void CActorCharacter::CancelCurrentAction()
{
    m_session.Trace("Character::CancelCurrentAction", m_uId);
    // A dead unit keeps its action, so the dead script is not cut off by a late order.
    if (HasStatus(ECharacterStatus::Dead))
    {
        Common::ShowAssert("Shouldn't cancel a current action of a dead guy");
        return;
    }
    CLuaCoroutine* action = m_pAction;
    // Cleared before the end, because ending may call scripts: they find no current action, and
    // one they add is not the one being ended here.
    m_pAction = nullptr;
    EndCoroutine(action, true);
    m_bAvailable = false;
}

void CActorCharacter::SetAI(const char* function, bool cancelCurrent)
{
    if (cancelCurrent)
        CancelCurrentAction();
    if (!m_pAI)
        return;
    // Child coroutines belong to the function being replaced, so they go before its thread does.
    while (m_pAI->GetChildren().Count() > 0)
        DeleteCoroutine(m_pAI->TakeChild(0));
    m_pAI->ReleaseThread();
    // By now the old thread is released. A name that is too long is refused and the earlier name
    // stays, which is what StartAI would then start.
    if (IsNameTooLong(function))
    {
        Common::ShowAssert("coroutine name too large");
        return;
    }
    m_pAI->SetName(function);
}

void CActorCharacter::StartAI()
{
    if (HasStatus(ECharacterStatus::Dead) || !m_pAI)
        return;
    // With a thread already there, the AI just goes on from where it stood; a new one is made only
    // after SetAI has released the old.
    if (!m_pAI->GetThread())
    {
        IdParams params(m_uId);
        // Copied first, because StartCoroutine sets the name on the very coroutine it is read
        // from.
        char function[kFunctionNameSize];
        std::snprintf(function, sizeof(function), "%s", m_pAI->GetName());
        StartCoroutine(function, params, m_pAI);
    }
    m_bAIRunning = true;
}

// Stops the movement by ending the move script and starting it afresh under the same name, so the
// unit has a move coroutine ready for its next order. The path request goes first, so that no path
// is delivered for the abandoned move.
void CActorCharacter::StopMove()
{
    m_session.Trace("Character::StopMove", m_uId);
    CancelPathRequest();
    if (!m_pMove)
    {
        Common::ShowAssert("Impending crash: dereference a null pointer");
        return;
    }
    EndCoroutine(m_pMove, false);
    IdParams params(m_uId);
    char function[kFunctionNameSize];
    std::snprintf(function, sizeof(function), "%s", m_pMove->GetName());
    StartCoroutine(function, params, m_pMove);
}

void CActorCharacter::CancelPathRequest()
{
    if (!m_pPathRequest)
        return;
    const CActorCutSceneZone* zone = m_session.GetActiveCutSceneZone();
    // The request is cancelled at the active cut-scene zone's finder, or at the session's when no
    // zone is active. The pointer is dropped even when there is no finder.
    CPathFinder* finder = zone ? zone->GetPathFinder() : m_session.GetPathFinder();
    if (finder)
        finder->CancelRequest(m_pPathRequest);
    m_pPathRequest = nullptr;
    m_bPathReady = false;
}

// Leaves the values with the current action for its script to receive. Beyond kMaxActionReturns
// only the first values are passed on, after an assertion.
void CActorCharacter::SetActionReturns(int32_t count, const int32_t* values)
{
    if (count > kMaxActionReturns)
    {
        Common::ShowAssert("Too many params for a return.");
        count = kMaxActionReturns;
    }
    if (!m_pAction)
    {
        Common::ShowAssert("Current action is NULL");
        return;
    }
    m_pAction->SetPendingReturns(count, values);
}

void CActorCharacter::ResumeAction(int32_t count, const int32_t* values)
{
    SetActionReturns(count, values);
    if (!m_pAction)
        return;
    // The values are in place before the action is released from its wait; the script itself goes
    // on when the action is next updated.
    m_pAction->SetWaitCount(0);
    m_pAction->SetResumeFlag(true);
}

const char* CActorCharacter::GetCurrentSkill() const
{
    return m_pAction ? m_pAction->GetName() : "";
}

// Takes the coroutine over: the unit deletes it when the effect ends or the unit goes. The list
// and the index by source must both hold it, so whatever removes an effect has to remove it from
// both.
void CActorCharacter::AddEffect(uint16_t source, CLuaCoroutine* coroutine)
{
    if (!coroutine)
        return;
    m_aEffects.Add({source, coroutine});
    m_kEffectIndex.Add(source, *coroutine);
}

// Health and death.

int32_t CActorCharacter::AdjustHealth(int32_t amount, bool show)
{
    m_session.Trace(show ? "Character::AdjustHealthShown" : "Character::AdjustHealth",
                    static_cast<float>(amount));
    if (IsGone())
        return 0;
    // The sum below is made in 64 bits, so a huge amount cannot overflow before the clamp. At 300
    // of 400 health, -500 gives 0 and +500 gives 400.
    const int32_t before = m_kData.m_iHealth;
    // A maximum below 0 (a script may set one) holds the unit at 0.
    const int64_t health = std::clamp<int64_t>(static_cast<int64_t>(before) + amount, 0,
                                               std::max<int64_t>(0, m_kData.m_iMaxHealth));
    m_kData.m_iHealth = static_cast<int32_t>(health);
    if (show && m_kData.m_iHealth != before)
    {
        const bool local = m_iTeam == m_session.GetLocalTeam();
        uint32_t colour = local ? kGainColourLocal : kGainColourOther;
        if (amount <= 0)
            colour = local ? kLossColourLocal : kLossColourOther;
        char text[16];
        // The text shows the amount asked for, not the change made: a heal of 50 at 90 of 100
        // health shows 50.
        std::snprintf(text, sizeof(text), "%d", amount);
        ShowText(text, colour);
    }
    // Only a fall from above 0 is a death: a body at 0 does not die again.
    if (m_kData.m_iHealth == 0 && before > 0)
    {
        Die();
        RecordKill();
        RaiseTrigger(ESkillTrigger::Death, true);
        // Set after Die, which clears the bits of DeathMask from the status. The next Update
        // answers it with the dead script.
        m_uStatus |= ECharacterStatus::Dying;
    }
    // Raised for a fatal blow as well: a fall from 60 to 0 of 100 crosses both one half and one
    // fifth. The return value is read afterwards, as triggered skills may have changed the health.
    RaiseHealthTriggers(before);
    return m_kData.m_iHealth;
}

void CActorCharacter::ShowText(const char* text, uint32_t colour) const
{
    // Floating texts are the local player's alone.
    if (m_iCurrentDungeon != m_session.GetLocalDungeonIndex() &&
        m_iParentDungeon != m_session.GetLocalDungeonIndex())
        return;
    if (m_session.GetHost().IsLoadingSave())
        return;
    m_session.GetHost().AddCharacterText(*this, text, colour);
}

// The last attacker counts as the killer, however the health was lost. The result is null without
// combat stats or when that unit is no longer found.
CActorCharacter* CActorCharacter::GetKiller() const
{
    return m_pCombatStats ? m_session.GetCharacterById(m_pCombatStats->GetLastAttackerId()) : nullptr;
}

void CActorCharacter::RecordKill()
{
    const CActorCharacter* killer = GetKiller();
    if (!killer)
        return;
    // The kill is credited to the killer's parent dungeon, not to the one where it happened.
    const int8_t dungeon = killer->m_iParentDungeon;
    if (GetKind() == ECharacterType::Hero)
        RecordGameEvent(m_session, kKillCategory, kKillHeroEvent, dungeon, 1, 0, 0);
    if (GetKind() == ECharacterType::Avatar && !m_session.GetHost().IsLoadingSave() &&
        dungeon == m_session.GetLocalDungeonIndex())
        m_session.GetHost().OnGameEvent(kKillAvatarEvent, 1, 0, 0);
    // The victim is named by the CRC of its sheet name, which tells one mini boss from another.
    if (GetKind() == ECharacterType::MiniBoss)
        RecordGameEvent(m_session, kNoCategory, kKillMiniBossEvent, dungeon, 1,
                        Common::Crc32Strings(m_pSheet ? m_pSheet->GetName() : nullptr, nullptr, 0xFFFFFFFFu),
                        0);
}

// Raises the trigger on the unit's own skills and, with withSquad, on its squad too. The job
// triggers use the squad so that mates can answer a tank or healer in need.
void CActorCharacter::RaiseTrigger(int32_t trigger, bool withSquad)
{
    if (m_pCombatStats)
        m_pCombatStats->ApplyTriggeredSkills(trigger);
    if (!withSquad)
        return;
    if (CActorSquad* squad = GetSquad())
        squad->ApplyTriggeredSkills(trigger);
}

void CActorCharacter::RaiseHealthTriggers(int32_t before)
{
    // Read once, before the triggers run: a skill they set off may change the health, and the
    // second test must still judge the same fall.
    const int32_t after = m_kData.m_iHealth;
    const int32_t job = m_pSheet ? m_pSheet->JobType : 0;
    if (CrossedBelow(before, after, m_kData.m_iMaxHealth, 0.5f))
    {
        RaiseTrigger(ESkillTrigger::HealthBelowHalf, false);
        if (job == EJobType::Tank)
            RaiseTrigger(ESkillTrigger::TankBelowHalf, true);
        else if (job == EJobType::DPS)
            RaiseTrigger(ESkillTrigger::DpsBelowHalf, true);
        else if (job == EJobType::Healer)
            RaiseTrigger(ESkillTrigger::HealerBelowHalf, true);
        else
            Common::ShowAssert("case not in switch");
    }
    // Tested apart from the half, so one heavy blow can raise both. A DPS unit has no squad
    // trigger at this mark and passes without the assertion.
    if (CrossedBelow(before, after, m_kData.m_iMaxHealth, 0.2f))
    {
        RaiseTrigger(ESkillTrigger::HealthBelowFifth, false);
        if (job == EJobType::Tank)
            RaiseTrigger(ESkillTrigger::TankBelowFifth, true);
        else if (job == EJobType::Healer)
            RaiseTrigger(ESkillTrigger::HealerBelowFifth, true);
        else if (job != EJobType::DPS)
            Common::ShowAssert("case not in switch");
    }
}

void CActorCharacter::ClearHighlights()
{
    // The unit's own bits are 1 and 4: a value of 21 becomes 16. The squad mates below lose 16 and
    // 32 and keep their own bits.
    m_uHighlight = static_cast<uint8_t>(m_uHighlight & ~kOwnHighlights);
    const CActorSquad* squad = GetSquad();
    if (!squad)
        return;
    for (const uint16_t id : squad->GetMemberIds())
        if (CActorCharacter* mate = m_session.GetCharacterById(id))
            mate->m_uHighlight = static_cast<uint8_t>(mate->m_uHighlight & ~kMateHighlights);
}

// Ends what the living unit was doing: AI, room use, fx, movement, target and effects over time.
// The body stays in its zone and squad until those are left separately. The economy is left here,
// and the killer's dungeon, if a player's, counts the kill.
void CActorCharacter::Die()
{
    m_uStatus &= ~static_cast<uint32_t>(ECharacterStatus::DeathMask);
    ClearHighlights();
    // Only the flag is cleared; the AI coroutine stays, and Update no longer runs it.
    m_bAIRunning = false;
    ReleaseRoomUse();
    RemoveAllFx(1.0f);
    StopMove();
    m_kCombatTarget = {};
    if (m_pCombatStats)
        EndOverTime(*m_pCombatStats);
    LeaveParentEconomy();
    if (const CActorCharacter* killer = GetKiller())
        if (CActorPlayerDungeon* dungeon = killer->GetParentPlayerDungeon())
            dungeon->AddKill();
}

// Squads.

CActorSquad* CActorCharacter::GetSquad() const
{
    if (m_iCurrentSquadId < 0)
        return nullptr;
    CActorSquad* squad = m_session.GetSquad(m_iCurrentSquadId);
    // An id without a squad is an inconsistency, yet null is still returned, so callers have to
    // test the result in either case.
    if (!squad)
        Common::ShowAssert("m_iCurrentSquadId is not -1 but no squad?");
    return squad;
}

void CActorCharacter::LeaveSquad()
{
    CActorSquad* squad = GetSquad();
    if (!squad)
        return;
    // The squad removes the unit while m_iCurrentSquadId still names it; the id is cleared right
    // after. The alive count is then taken without this unit.
    squad->RemoveMember(*this);
    m_iCurrentSquadId = -1;
    // The player hears that a squad of theirs has lost its last unit.
    if (squad->GetAliveCount() == 0 && m_iParentDungeon == m_session.GetLocalDungeonIndex())
        m_session.GetHost().AddEventLabel(kSquadLostEvent, kEventColour, 0, nullptr, true);
}

// Sums.

void CActorCharacter::AddSyncValues(NetSyncCrcs& sums) const
{
    // Added as unsigned numbers, where overflow wraps in a defined way: a squad id of -1 adds
    // 0xFFFFFFFF, which is the same as taking 1 off.
    const uint32_t character = static_cast<uint32_t>(static_cast<int32_t>(m_iCurrentSquadId)) +
                               (m_bInLimbo ? 1u : 0u) + static_cast<uint32_t>(static_cast<int32_t>(m_iZone)) +
                               static_cast<uint32_t>(static_cast<int32_t>(m_iTeam)) +
                               static_cast<uint32_t>(static_cast<int32_t>(m_iCurrentDungeon)) + m_uId +
                               static_cast<uint32_t>(m_iLeaveValue) + static_cast<uint32_t>(m_iPatrolCell) +
                               static_cast<uint32_t>(m_iDefaultInterest) +
                               static_cast<uint32_t>(m_aEffects.Count()) + m_uStatus;
    sums.Add(NetSyncCrcs::SYNC_CHARACTER, static_cast<int32_t>(character));
    const uint32_t data =
        static_cast<uint32_t>(NetSyncCrcs::FromFloat(m_kData.m_fAggressiveness)) +
        static_cast<uint32_t>(m_kData.m_iLevel) + static_cast<uint32_t>(m_kData.m_iExperience) +
        static_cast<uint32_t>(m_kData.m_iMaxHealth) + static_cast<uint32_t>(m_kData.m_iHealth);
    sums.Add(NetSyncCrcs::SYNC_CHARACTER_DATA, static_cast<int32_t>(data));
    const Common::Vector3 world = m_position.ToVector3();
    // x and y go into the sum, scaled by 100; the height is left out.
    const uint32_t position = static_cast<uint32_t>(NetSyncCrcs::FromFloat(world.x * 100.0f)) +
                              static_cast<uint32_t>(NetSyncCrcs::FromFloat(world.y * 100.0f));
    sums.Add(NetSyncCrcs::SYNC_CHARACTER_POSITION, static_cast<int32_t>(position));
}

// Zones.

void CActorCharacter::RemoveFromZone()
{
    // Takes the id off the zone's list but leaves m_iZone as it is.
    if (const CNavMap* grid = GetGrid())
        RemoveZoneId(*grid, m_iZone, m_uId);
}

// Adds the unit to the zone without leaving the former one, so a unit that changes zones must call
// RemoveFromZone first or it stays listed in both. m_iZone is set even if the grid has no such
// zone.
void CActorCharacter::JoinZone(int16_t zone)
{
    const CNavMap* grid = GetGrid();
    if (CNavZone* found = grid ? ZoneAt(*grid, zone) : nullptr)
        found->m_aCharacters.Add(m_uId);
    m_iZone = zone;
}

// Release.

void CActorCharacter::Release()
{
    m_uStatus = 0;
    // Done before LeaveSquad below, since the mates' highlights are reached through the squad.
    ClearHighlights();
    // The members are emptied before the deletion, so nothing reached from it finds a half-deleted
    // coroutine in the unit. DeleteCoroutine gets null for those that were not there.
    for (CLuaCoroutine** coroutine : {&m_pAction, &m_pAI, &m_pMove})
    {
        CLuaCoroutine* ended = *coroutine;
        *coroutine = nullptr;
        DeleteCoroutine(ended);
    }
    m_bAIRunning = false;
    RemoveFromZone();
    if (GetKind() == ECharacterType::Worker)
        if (CActorPlayerDungeon* dungeon = GetParentPlayerDungeon())
            dungeon->RemoveAvailableWorker(m_uId);
    m_bAvailable = false;
    RemoveAllFx(1.0f);
    // May announce the loss of the squad when this was its last living unit.
    LeaveSquad();
    CancelPathRequest();
    // The hands let go of their objects and fx while the unit and its model are still there.
    for (auto& hand : m_apHands)
        if (hand)
            hand->ReleaseObject();
    for (auto& hand : m_apHands)
        hand.reset();
    m_pCombatStats.reset();
    // Sleeping effects are woken before their coroutines are deleted, so none goes while still
    // marked as asleep.
    WakeEffects();
    for (SEffect& effect : m_aEffects)
        DeleteCoroutine(effect.m_pCoroutine);
    m_aEffects.RemoveAll();
    // Cleared together with the list, as its entries refer to the coroutines just deleted.
    m_kEffectIndex.Clear();
    m_kAnim.Reset();
    if (m_pLordModel)
        m_pLordModel->Release(true);
    m_pLordModel.reset();
    m_pOwnObject.reset();
    // Emptied once the unit's own object is gone, so GetRenderLink falls back to m_link instead of
    // following an old pointer.
    m_pRenderObject = nullptr;
    m_pCell = nullptr;
}
} // namespace Gnar

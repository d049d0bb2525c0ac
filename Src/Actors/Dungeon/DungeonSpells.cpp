// The dungeon lord's spells: the book from the configuration, the cast checks, casting, the
// cast coroutines and cooldowns, and the saved record.
#include "Src/Actors/Dungeon/DungeonSpells.h"

#include <string>

#include "Common/Serialization/SerializationManager.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Dungeon/Spell.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Database/Sheets/DataSheet_Config.h"
#include "Src/Database/Sheets/DataSheet_Spell.h"
#include "Src/Lua/LuaCoroutine.h"
#include "Src/Lua/LuaParams.h"
#include "Src/SteamAPI/SteamStats.h"

namespace Gnar
{
namespace
{
constexpr int32_t kClanBleedings = 0;
constexpr int32_t kClanUnlivings = 1;

// Null counts as unable, so the result of a lookup by id can be passed straight in.
bool IsAble(const CActorCharacter* character)
{
    return character && !character->HasStatus(ECharacterStatus::DeadMask);
}
} // namespace

CDungeonSpells::CDungeonSpells()
{
    // Kinds start out allowed and stay so until SetAllowed refuses them; Clear leaves these flags
    // as they are.
    for (bool& allowed : m_abAllowed)
        allowed = true;
}

CDungeonSpells::~CDungeonSpells()
{
    Clear();
}

void CDungeonSpells::Init(int8_t dungeonIndex, int32_t clan)
{
    m_iDungeonIndex = dungeonIndex;
    const CDataSheet_Config* config = m_pSession ? m_pSession->GetConfig() : nullptr;
    if (!config)
        return;
    for (int i = 0; i < config->Spells.Count(); ++i)
    {
        // The test is on the position in the list, not on the spell's kind. A clan other than 0
        // and 1 loads both entries.
        if ((clan == kClanBleedings && i == 1) || (clan == kClanUnlivings && i == 0))
            continue;
        if (const CDataSheet_Spell* sheet = config->Spells.GetAt(i))
            ReplaceSpell(sheet);
    }
}

void CDungeonSpells::ReplaceSpell(const CDataSheet_Spell* sheet)
{
    if (!sheet || !IsKind(sheet->SpellKind))
        return;
    // The old spell goes together with its running cooldown, and a pointer obtained earlier from
    // GetSpell dangles. Casts already started go on, since their coroutines are held in a separate
    // list.
    delete m_apSpells[sheet->SpellKind];
    m_apSpells[sheet->SpellKind] = new CSpell(sheet, 0.0f);
}

CActorPlayerDungeon* CDungeonSpells::Dungeon() const
{
    return m_pSession ? dynamic_cast<CActorPlayerDungeon*>(m_pSession->GetDungeon(m_iDungeonIndex)) : nullptr;
}

int32_t CDungeonSpells::Cost(const CActorPlayerDungeon& dungeon, const CDataSheet_Spell& sheet) const
{
    // The 64-bit operand keeps the product from overflowing before the division. The result is cut
    // to a whole number: a cost of 75 with a reduction of 10 gives 90 * 75 / 100 = 67.
    const int64_t less = dungeon.GetEconomy().GetCardModifier(SpellCostLess);
    return static_cast<int32_t>((100 - less) * sheet.ManaCost / 100);
}

bool CDungeonSpells::CanCast(int32_t kind, float distance) const
{
    const CSpell* spell = GetSpell(kind);
    const CActorPlayerDungeon* dungeon = Dungeon();
    if (!spell || !spell->m_pSheet || !dungeon)
        return false;
    // This is the dungeon's own avatar, the caster; Cast checks the target character itself. The
    // session is known to exist here, because Dungeon() returns null without one.
    if (!IsAble(m_pSession->GetCharacterById(dungeon->GetAvatarId())))
        return false;
    const CDungeonEconomy& economy = dungeon->GetEconomy();
    if (kind == kTrap && dungeon->GetTrapCount() >= economy.GetTrapAllowance())
        return false;
    // A limit of 0 means no limit. The distance loses its fraction first, so with a limit of 10 a
    // distance of 10.9 passes and 11.0 is refused.
    const int32_t range = spell->m_pSheet->CastLimit;
    if (range != 0 && static_cast<int64_t>(distance) > range)
        return false;
    if (spell->m_fCooldown > 0.0f)
        return false;
    if (economy.GetMana() < Cost(*dungeon, *spell->m_pSheet))
        return false;
    // The index needs no check of its own: GetSpell has already returned null for a kind outside
    // the range.
    return m_abAllowed[kind];
}

bool CDungeonSpells::Cast(int32_t kind, uint16_t characterId, int32_t value1, int32_t value2)
{
    // A distance of 0 passes the usual range limit, so a caller that cares about range must ask
    // CanCast with the real distance beforehand.
    if (!CanCast(kind, 0.0f) || !IsAble(m_pSession->GetCharacterById(characterId)))
        return false;
    CSpell& spell = *m_apSpells[kind];
    const CDataSheet_Spell& sheet = *spell.m_pSheet;
    // At most 31 characters of the sheet's function name are used.
    const std::string function =
        std::string(sheet.CastFunction.Get() ? sheet.CastFunction.Get() : "").substr(0, 31);
    auto* coroutine = new CLuaCoroutine();
    coroutine->SetName(function.c_str());
    // The list takes ownership before the script starts; Step or Clear deletes the coroutine
    // later.
    m_aCastCoroutines.Add(coroutine);
    // The cost is only handed to the script here; this method takes no mana itself.
    const int32_t cost = Cost(*Dungeon(), sheet);
    TLuaParams<int32_t, int32_t, int32_t, int32_t, int32_t> params(m_iDungeonIndex, characterId, cost, value1,
                                                                   value2);
    ISessionHost& host = m_pSession->GetHost();
    host.StartScriptCoroutine(function.c_str(), &params, coroutine);
    spell.m_fCooldown = sheet.Cooldown;
    // Lightning alone has its cooldown shortened by a percentage: 20 seconds with a modifier of 25
    // become 20 * 75 / 100 = 15.
    if (kind == kLightning)
        spell.m_fCooldown = spell.m_fCooldown *
                            float(100 - Dungeon()->GetEconomy().GetCardModifier(LightningLessCooldown)) /
                            100.0f;
    TLuaParams<int32_t, const char*> notice(m_iDungeonIndex, function.c_str());
    host.CallScript("DeliverNoticeDungeonSpellCast", &notice);
    CountCast(kind);
    return true;
}

void CDungeonSpells::CountCast(int32_t kind) const
{
    if (kind != kLightning && kind != kSacrificeFriend)
        return;
    ISessionHost& host = m_pSession->GetHost();
    // Each machine counts only its own player's casts, and none while a save is loading.
    if (m_iDungeonIndex != m_pSession->GetLocalDungeonIndex() || host.IsLoadingSave())
        return;
    host.RaiseStatistic(kind == kLightning ? CSteamStats::Stat_LightningCast : CSteamStats::Stat_UnitBlown);
    host.StoreStatistics();
}

void CDungeonSpells::Step(float stepMs)
{
    if (m_pSession)
        m_pSession->Trace("Spells::Step", stepMs);
    // The index advances only past a coroutine that is still running. After a removal the same
    // slot holds another one, which must get its update in this step too.
    for (int32_t i = 0; i < m_aCastCoroutines.Count();)
    {
        CLuaCoroutine* coroutine = m_aCastCoroutines[i];
        coroutine->SetResumeFlag(true);
        if (coroutine->Update(&stepMs))
        {
            ++i;
            continue;
        }
        coroutine->Clear();
        delete coroutine;
        m_aCastCoroutines.RemoveSwap(i);
    }
    // Cooldowns are in seconds and the step in milliseconds, so a step of 500 takes off 0.5. They
    // run on below zero, which CanCast treats as ready.
    for (CSpell* spell : m_apSpells)
        if (spell)
            spell->m_fCooldown -= stepMs * 0.001f;
}

void CDungeonSpells::Clear()
{
    for (CSpell*& spell : m_apSpells)
    {
        delete spell;
        spell = nullptr;
    }
    for (CLuaCoroutine* coroutine : m_aCastCoroutines)
    {
        coroutine->Clear();
        delete coroutine;
    }
    m_aCastCoroutines.Clear();
}

void CDungeonSpells::Serialize(ZorRenderer::Serializer s)
{
    s.SerializeByte(&m_iDungeonIndex);
    // Reading replaces the owned pointers, so the present spells and coroutines are released
    // first.
    if (s.IsReading())
        Clear();
    // Slot 0 is never used and stays out of the record. Spell and allowance alternate per kind, an
    // order that reading and writing share.
    for (int32_t kind = 1; kind < kKinds; ++kind)
    {
        s.SerializeOwnedPointer(&m_apSpells[kind]);
        s.SerializeBool(&m_abAllowed[kind]);
    }
    s.SerializeOwnedArray(m_aCastCoroutines);
    // The checks below follow the pointers just read, so they have to come after the flush.
    s.GetManager().Flush();
    if (!s.IsReading() || s.HasFailed())
        return;
    if (m_aCastCoroutines.Count() > kMaxCasts)
        s.Fail("a dungeon casts more spells than it may");
    // Step and Clear use each entry without a null test, so a gap in the list makes the read fail.
    for (const CLuaCoroutine* coroutine : m_aCastCoroutines)
        if (!coroutine)
            s.Fail("a cast coroutine is missing");
    // An empty slot is accepted, but a spell must have a sheet whose kind matches its slot, since
    // the slot number is what CanCast and Cast go by.
    for (int32_t kind = 1; kind < kKinds; ++kind)
        if (m_apSpells[kind] &&
            (!m_apSpells[kind]->m_pSheet || m_apSpells[kind]->m_pSheet->SpellKind != kind))
            s.Fail("a saved spell sits in the place of another kind");
}

const CSpell* CDungeonSpells::GetSpell(int32_t kind) const
{
    return IsKind(kind) ? m_apSpells[kind] : nullptr;
}

bool CDungeonSpells::IsAllowed(int32_t kind) const
{
    // The flag says nothing about whether the dungeon has a spell of that kind.
    return IsKind(kind) && m_abAllowed[kind];
}

void CDungeonSpells::SetAllowed(int32_t kind, bool allowed)
{
    if (IsKind(kind))
        m_abAllowed[kind] = allowed;
}
} // namespace Gnar

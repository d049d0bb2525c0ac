// The spell book: cooldowns and casting.
#include "Src/Actors/Dungeon/DungeonSpells.h"

#include "Common/Assert.h"
#include "Common/Serialization/Serializer.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Dungeon/DungeonEconomy.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Database/Sheets/DataSheet_Spell.h"
#include "Src/Lua/LuaParams.h"

namespace Gnar
{
void CDungeonSpells::Setup(CActorSession* session, int8_t dungeon, const CDungeonEconomy* economy)
{
    m_pSession = session;
    m_iDungeon = dungeon;
    m_pEconomy = economy;
    if (m_pSession)
        m_pSession->Trace("Spells::Setup", dungeon);
}

void CDungeonSpells::Step(float stepMs)
{
    if (m_pSession)
        m_pSession->Trace("Spells::Step", stepMs);
    const float seconds = stepMs / 1000.0f;
    for (SSpell& spell : m_aSpells)
        spell.m_fCooldown = spell.m_fCooldown > seconds ? spell.m_fCooldown - seconds : 0.0f;
}

void CDungeonSpells::Shutdown()
{
    if (m_pSession)
        m_pSession->Trace("Spells::Shutdown");
    m_aSpells.Clear();
}

void CDungeonSpells::ApplyAppearanceSpells(const Common::TArray<const CDataSheet_Spell*>& spells)
{
    m_aSpells.Clear();
    for (const CDataSheet_Spell* sheet : spells)
        m_aSpells.Add().m_pSheet = sheet;
}

bool CDungeonSpells::CanCast(int32_t index) const
{
    return index >= 0 && index < m_aSpells.Count() && m_aSpells[index].m_pSheet &&
           m_aSpells[index].m_fCooldown <= 0.0f;
}

bool CDungeonSpells::Cast(int32_t index, uint16_t character, int32_t first, int32_t second)
{
    if (!m_pSession || !CanCast(index))
        return false;
    const CActorCharacter* unit = m_pSession->GetCharacterById(character);
    if (!unit || (unit->GetStateFlags() & ECharacterStatus::DeadMask) != 0)
        return false;
    SSpell& spell = m_aSpells[index];
    const int32_t less = m_pEconomy ? m_pEconomy->GetCardModifier(SpellCostLess) : 0;
    const int32_t cost = int32_t((100 - int64_t(less)) * spell.m_pSheet->ManaCost / 100);
    const char* function = spell.m_pSheet->CastFunction.Get();
    if (function && *function)
    {
        TLuaParams<int32_t, int32_t, int32_t, int32_t, int32_t> params(m_iDungeon, character, cost, first,
                                                                       second);
        m_pSession->GetHost().CallScript(function, &params);
    }
    spell.m_fCooldown = spell.m_pSheet->Cooldown;
    return true;
}

void CDungeonSpells::Serialize(ZorRenderer::Serializer s)
{
    s.SerializeByte(&m_iDungeon);
    int32_t count = m_aSpells.Count();
    s.SerializeInt(&count);
    if (count < 0 || count > kMaxSpells)
    {
        Common::ShowAssert("spell count out of range");
        return;
    }
    // The book itself comes from the avatar's appearance; only the cooldowns of the spells
    // it holds are carried.
    for (int32_t i = 0; i < count; ++i)
    {
        float cooldown = i < m_aSpells.Count() ? m_aSpells[i].m_fCooldown : 0.0f;
        s.SerializeFloat(&cooldown);
        if (i < m_aSpells.Count())
            m_aSpells[i].m_fCooldown = cooldown;
    }
}
} // namespace Gnar

// What a unit shows and sounds like in a fight: the fx its skills put on it and the hit sounds
// of its weapon. Presentation only: the picks use the cosmetic generator and nothing here is
// read back by the rules.
#include "Common/Random.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Character/ActorWeapon.h"
#include "Src/Actors/Character/CombatStats.h"
#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Database/Sheets/DataSheet_FX.h"
#include "Src/Database/Sheets/DataSheet_Sound.h"
#include "Src/Database/Sheets/DataSheet_Weapon.h"
#include "Src/Database/Sheets/DataSheet_WeaponSounds.h"
#include "Src/Gfx/Fx.h"
#include "Src/Gfx/FxManager.h"
#include "Src/Gfx/World.h"

namespace Gnar
{
namespace
{
Gfx::CFxManager* FxManagerOf(ISessionHost& host)
{
    Gfx::CWorld* world = host.GetGraphicsWorld();
    return world ? world->GetFxManager() : nullptr;
}

const char* NameOf(const CDataSheet_Sound* sound)
{
    const char* name = sound ? sound->Name.Get() : nullptr;
    return name && *name ? name : nullptr;
}
} // namespace

int32_t CActorCharacter::AddCharacterFx(const CDataSheet_FX* fx)
{
    Gfx::CFxManager* manager = FxManagerOf(m_session.GetHost());
    if (!fx || !manager || !m_pRenderObject)
        return 0;
    Gfx::CFxDesc desc; // on the object, no bone
    desc.m_bAttach = true;
    const Gfx::CFx* made = Gfx::AddFx(fx->File.Get(), manager, m_pRenderObject.get(), desc);
    if (!made)
        return 0;
    m_aFxIds.Add(made->m_iId);
    return made->m_iId;
}

void CActorCharacter::RemoveCharacterFx(int32_t id, float fadeSeconds)
{
    const int32_t at = m_aFxIds.Find(id);
    if (at >= 0)
        m_aFxIds.RemoveSwap(at);
    if (Gfx::CFxManager* manager = FxManagerOf(m_session.GetHost()))
        manager->RemoveFxById(id, fadeSeconds);
}

void CActorCharacter::RemoveAllFx(float fadeSeconds)
{
    if (Gfx::CFxManager* manager = FxManagerOf(m_session.GetHost()))
        for (const int32_t id : m_aFxIds)
            manager->RemoveFxById(id, fadeSeconds);
    m_aFxIds.RemoveAll();
}

void CActorCharacter::PlayHitSound(bool critical, bool ranged) const
{
    const CDataSheet_Weapon* weapon = m_apHands[0] ? m_apHands[0]->GetSheet() : nullptr;
    if (!weapon)
        return;
    const bool rangedSet = ranged || (critical && m_pCombatStats && m_pCombatStats->GetAttackRange() > 0);
    const CDataSheet_WeaponSounds* sounds = rangedSet ? weapon->AltSounds.Get() : weapon->Sounds.Get();
    if (!sounds)
        return;
    const char* name = critical ? NameOf(&sounds->MainSound) : nullptr;
    const int32_t count = sounds->Sounds.Count();
    if (!name && count > 0)
    {
        const uint32_t pick = m_session.GetHost().GetCosmeticRandom().Rand32Range(uint32_t(count - 1), 0);
        name = NameOf(sounds->Sounds.GetAt(static_cast<int>(pick)));
    }
    if (!name)
        return;
    const CActorDungeon* dungeon = m_session.GetDungeon(m_iCurrentDungeon);
    m_session.GetHost().PlayCharacterSound(name, dungeon ? dungeon->GetOctreeIndex() : -1, m_position);
}
} // namespace Gnar

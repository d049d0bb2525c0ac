// What a unit shows and sounds like: the model sheet it shows and its animation variants, the
// fx its skills put on it and the hit and swing sounds of its weapon. Presentation only: the picks use the
// cosmetic generator and nothing here is read back by the rules.
#include <algorithm>
#include <cstring>

#include "Common/Assert.h"
#include "Common/Random.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Character/ActorWeapon.h"
#include "Src/Actors/Character/CombatStats.h"
#include "Src/Actors/Character/DungeonLordModel.h"
#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Database/Sheets/DataSheet_Animations.h"
#include "Src/Database/Sheets/DataSheet_Character.h"
#include "Src/Database/Sheets/DataSheet_FX.h"
#include "Src/Database/Sheets/DataSheet_Model.h"
#include "Src/Database/Sheets/DataSheet_Sound.h"
#include "Src/Database/Sheets/DataSheet_Weapon.h"
#include "Src/Database/Sheets/DataSheet_WeaponSounds.h"
#include "Src/Game/Profile.h"
#include "Src/Gfx/Fx.h"
#include "Src/Gfx/FxManager.h"
#include "Src/Gfx/World.h"

namespace Gnar
{
namespace
{
// A host may run without a graphics world; the null that comes back then makes each fx call here
// do nothing instead of failing.
Gfx::CFxManager* FxManagerOf(ISessionHost& host)
{
    Gfx::CWorld* world = host.GetGraphicsWorld();
    return world ? world->GetFxManager() : nullptr;
}

// A missing record, a null name and an empty name all come back as null, so callers have one case
// to test.
const char* NameOf(const CDataSheet_Sound* sound)
{
    const char* name = sound ? sound->Name.Get() : nullptr;
    return name && *name ? name : nullptr;
}
} // namespace

int32_t CActorCharacter::AddCharacterFx(const CDataSheet_FX* fx)
{
    // 0 is the answer for "no fx" here and in LaunchFx.
    if (!fx)
        return 0;
    Gfx::CFxDesc desc; // on the object, no bone
    desc.m_bAttach = true;
    return LaunchFx(fx->File.Get(), desc);
}

// Makes the fx on the unit's render object and returns its id. Without a graphics world or a
// render object nothing is made, so a unit that is not shown gets 0.
int32_t CActorCharacter::LaunchFx(const char* file, const Gfx::CFxDesc& desc)
{
    Gfx::CFxManager* manager = FxManagerOf(m_session.GetHost());
    if (!manager || !m_pRenderObject)
        return 0;
    const Gfx::CFx* made = Gfx::AddCharacterFx(desc, manager, file, m_pRenderObject, m_uId);
    if (!made)
        return 0;
    // Only an attached fx goes into the unit's list and is taken along by RemoveAllFx. For a loose
    // one the returned id is the caller's only handle.
    if (desc.m_bAttach)
        AddFxId(made->m_iId);
    return made->m_iId;
}

void CActorCharacter::RemoveCharacterFx(int32_t id, float fadeSeconds)
{
    // The id may be missing from the list, as with a loose fx, and the manager is still asked to
    // remove it. RemoveSwap does not keep the order of the list, so nothing may rely on that
    // order.
    const int32_t at = m_aFxIds.Find(id);
    if (at >= 0)
        m_aFxIds.RemoveSwap(at);
    if (Gfx::CFxManager* manager = FxManagerOf(m_session.GetHost()))
        manager->RemoveFxById(id, fadeSeconds);
}

void CActorCharacter::AddFxId(int32_t id)
{
    // The list holds each id once. A weapon hung on again reports its fx id a second time, and
    // RemoveCharacterFx takes out just one entry.
    if (m_aFxIds.Find(id) < 0)
        m_aFxIds.Add(id);
}

void CActorCharacter::RemoveAllFx(float fadeSeconds)
{
    // The list is emptied below even when there is no manager, so no stale ids stay behind.
    if (Gfx::CFxManager* manager = FxManagerOf(m_session.GetHost()))
        for (const int32_t id : m_aFxIds)
            manager->RemoveFxById(id, fadeSeconds);
    m_aFxIds.RemoveAll();
}

// The sound set of the first hand: the ranged one or the close-combat one.
const CDataSheet_WeaponSounds* CActorCharacter::GetWeaponSounds(bool ranged) const
{
    // Both sound sets come from the weapon in hand 0; an empty hand gives no sounds.
    const CDataSheet_Weapon* weapon = m_apHands[0] ? m_apHands[0]->GetSheet() : nullptr;
    if (!weapon)
        return nullptr;
    return ranged ? weapon->AltSounds.Get() : weapon->Sounds.Get();
}

const char* CActorCharacter::PickSoundName(const TSheetRecords<CDataSheet_Sound>& list) const
{
    const int32_t count = list.Count();
    if (count <= 0)
        return nullptr;
    // The upper bound comes first and is the last index: three records ask for 2 down to 0. The
    // test above keeps count - 1 from wrapping round on an empty list.
    const uint32_t pick = m_session.GetHost().GetCosmeticRandom().Rand32Range(uint32_t(count - 1), 0);
    return NameOf(list.GetAt(static_cast<int>(pick)));
}

void CActorCharacter::PlaySoundHere(const char* name) const
{
    if (!name)
        return;
    // A unit outside any dungeon still sounds at its position, with octree index -1.
    const CActorDungeon* dungeon = m_session.GetDungeon(m_iCurrentDungeon);
    m_session.GetHost().PlayCharacterSound(name, dungeon ? dungeon->GetOctreeIndex() : -1, m_position);
}

void CActorCharacter::PlayHitSound(bool critical, bool ranged) const
{
    // A critical hit of a unit with an attack range takes the ranged set even when the caller did
    // not ask for it.
    const bool rangedSet = ranged || (critical && m_pCombatStats && m_pCombatStats->GetAttackRange() > 0);
    const CDataSheet_WeaponSounds* sounds = GetWeaponSounds(rangedSet);
    if (!sounds)
        return;
    // A critical hit prefers the set's one main sound. If that has no name, it falls back to a
    // random ordinary hit sound, so it is not silent just for lack of a special one.
    const char* name = critical ? NameOf(&sounds->MainSound) : nullptr;
    PlaySoundHere(name ? name : PickSoundName(sounds->Sounds));
}

void CActorCharacter::PlaySwingSound(bool ranged) const
{
    const CDataSheet_WeaponSounds* sounds = GetWeaponSounds(ranged);
    if (sounds)
        PlaySoundHere(PickSoundName(sounds->Sounds2));
}

const CDataSheet_Model* CActorCharacter::GetModelSheet() const
{
    // A lord model decides alone: the armour level and the profile are not looked at.
    if (m_pLordModel)
        return m_pLordModel->GetBodySheet();
    const int32_t models = m_pSheet ? m_pSheet->Armours.Count() : 0;
    // Leaving here also keeps the clamp below valid, since its upper bound would be -1 for an
    // empty list. With four models, level 7 gives entry 3 and level -1 gives entry 0.
    if (models == 0)
        return nullptr;
    // The armour level's entry (the last past the list), as the local player's profile shows it.
    const int32_t entry = std::clamp(m_iArmorLevel, 0, models - 1);
    const CProfile* profile = m_session.GetHost().GetProfile();
    return profile ? profile->GetCharacterEntry(m_pSheet, entry) : m_pSheet->Armours.GetAt(entry);
}

// Counts the variants by name prefix and hands the totals to the animation player. A null model
// gives three zeros.
void CActorCharacter::CountAnimations(const CDataSheet_Model* model)
{
    int slacks = 0;
    int ranged = 0;
    int closeCombat = 0;
    for (int i = 0; model && i < model->Animations.Count(); ++i)
    {
        const CDataSheet_Animations* animation = model->Animations.GetAt(i);
        const char* name = animation ? animation->Name.Get() : nullptr;
        if (!name)
            continue;
        // The digit is part of the prefix: "slack_01" counts, while "slack_fight" and
        // "slack_bag_01" do not.
        slacks += std::strncmp(name, "slack_0", 7) == 0 ? 1 : 0;
        ranged += std::strncmp(name, "attack_ranged_0", 15) == 0 ? 1 : 0;
        closeCombat += std::strncmp(name, "attack_cqc_0", 12) == 0 ? 1 : 0;
    }
    // Too many variants are only reported; the counts are passed on as they are.
    if (slacks > 10)
        Common::ShowAssert("Character Has too many slack animations");
    if (ranged > 5 || closeCombat > 5)
        Common::ShowAssert("Character Has too many attack animations");
    m_kAnim.SetVariantCounts(static_cast<uint8_t>(slacks), static_cast<uint8_t>(ranged),
                             static_cast<uint8_t>(closeCombat));
}
} // namespace Gnar

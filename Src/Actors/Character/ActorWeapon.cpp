// A unit's hand slot: equipping and replacing its weapon.
#include "Src/Actors/Character/ActorWeapon.h"

#include "Src/Actors/Character/CombatStats.h"

namespace Gnar
{
void CActorWeapon::Equip(CActorCharacter* owner, const CDataSheet_Weapon* sheet, const char*, bool flag)
{
    m_pOwner = owner;
    m_pSheet = sheet;
    m_bObjectFlag = flag;
}

void CActorWeapon::SetWeapon(bool, const CDataSheet_Weapon* sheet, const char* boneOverride, bool flag,
                             CCombatStats* stats)
{
    if (sheet == m_pSheet)
        return;
    const CDataSheet_Weapon* previous = m_pSheet;
    ReleaseObject();
    if (!sheet)
        return;
    Equip(m_pOwner, sheet, boneOverride, flag);
    if (stats)
        stats->ApplyWeapon(previous, sheet);
}

void CActorWeapon::ReleaseObject()
{
    m_pSheet = nullptr;
}
} // namespace Gnar

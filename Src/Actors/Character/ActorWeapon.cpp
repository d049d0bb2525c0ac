// A unit's hand slot: equipping and replacing its weapon.
#include "Src/Actors/Character/ActorWeapon.h"

#include "Src/Actors/Character/CombatStats.h"
#include "Src/Gfx/Object.h"

namespace Gnar
{
CActorWeapon::CActorWeapon() = default;
CActorWeapon::~CActorWeapon() = default;

void CActorWeapon::SetObject(std::unique_ptr<Gfx::CObject> object)
{
    m_pObject = std::move(object);
    m_bTrailOn = false;
}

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
    m_pObject.reset();
    m_bTrailOn = false;
}
} // namespace Gnar

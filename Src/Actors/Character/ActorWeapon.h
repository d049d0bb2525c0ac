// CActorWeapon: one hand slot of a unit: the weapon sheet it carries and the flag of the weapon
// object's description. Equipping a new weapon hands the old and the new sheet to the owner's
// combat statistics, which swap the weapon's values and skills. Owned by its unit.
#pragma once

namespace Gnar
{
class CActorCharacter;
class CCombatStats;
class CDataSheet_Weapon;

class CActorWeapon
{
public:
    CActorWeapon() = default;

    // Takes the owner and the sheet the slot shows (the flag is the weapon object's).
    void Equip(CActorCharacter* owner, const CDataSheet_Weapon* sheet, const char* boneOverride, bool flag);
    // Replaces the weapon: nothing for the equipped sheet; a new sheet is equipped and the
    // combat statistics take the old and the new; no sheet leaves the slot empty.
    void SetWeapon(bool dropBone, const CDataSheet_Weapon* sheet, const char* boneOverride, bool flag,
                   CCombatStats* stats);
    // Lets go of the weapon: the slot is empty.
    void ReleaseObject();

    const CDataSheet_Weapon* GetSheet() const { return m_pSheet; }
    CActorCharacter* GetOwner() const { return m_pOwner; }
    bool GetObjectFlag() const { return m_bObjectFlag; }

private:
    const CDataSheet_Weapon* m_pSheet = nullptr;
    CActorCharacter* m_pOwner = nullptr; // not owned
    bool m_bObjectFlag = false;
};
} // namespace Gnar

// CActorWeapon: one hand slot of a unit: the weapon sheet it carries, the flag of the weapon
// object's description, the weapon's render object when one is shown and whether its trail is
// on. Equipping a new weapon hands the old and the new sheet to the owner's combat statistics,
// which swap the weapon's values and skills. Owned by its unit.
#pragma once

#include <memory>

namespace Gnar
{
namespace Gfx
{
class CObject;
}
class CActorCharacter;
class CCombatStats;
class CDataSheet_Weapon;

class CActorWeapon
{
public:
    CActorWeapon();
    ~CActorWeapon();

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
    // The weapon's render object (the slot owns it), or null while none is shown.
    Gfx::CObject* GetObject() const { return m_pObject.get(); }
    void SetObject(std::unique_ptr<Gfx::CObject> object);
    bool IsTrailOn() const { return m_bTrailOn; }
    void SetTrailOn(bool on) { m_bTrailOn = on; }

private:
    const CDataSheet_Weapon* m_pSheet = nullptr;
    CActorCharacter* m_pOwner = nullptr; // not owned
    bool m_bObjectFlag = false;
    std::unique_ptr<Gfx::CObject> m_pObject;
    bool m_bTrailOn = false;
};
} // namespace Gnar

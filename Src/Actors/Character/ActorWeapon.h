// CActorWeapon: one hand slot of a unit. It carries a weapon made from a weapon sheet (its own
// render object on the owner's bones, an optional fx, the weapon's skills in the owner's combat
// statistics), or holds a world object that belongs to someone else: a room's gameplay prop or
// the carried item of a transport order. Holding puts that object under the owner's model;
// dropping gives it back. The first slot is the main weapon; the second starts empty. Owned by
// its unit, which lets go of both slots in its release.
#pragma once

#include <cstdint>
#include <memory>

namespace ZorRenderer
{
class Serializer;
}

namespace Gnar
{
namespace Gfx
{
struct CFx;
class CFxManager;
class CObject;
} // namespace Gfx
class CActorCharacter;
class CDataSheet_Weapon;

class CActorWeapon
{
public:
    // The fade of a removed weapon fx.
    static constexpr float kFxFadeSeconds = 0.5f;
    // Bones of a weapon sheet that names none.
    static constexpr const char* kDefaultBones[2] = {"weapon_01", "weapon_02"};
    // The weapon object's radius multiplier, on a dungeon lord's model and on others.
    static constexpr float kLordRadius = 2.5f;
    static constexpr float kRadius = 1.5f;

    // Empty: no sheet, owner or object, fx -1, dungeon -1, no room, prop or transport order.
    CActorWeapon();
    // Frees the weapon object (the owner lets go of the slot first, ReleaseObject).
    ~CActorWeapon();
    CActorWeapon(const CActorWeapon&) = delete;
    CActorWeapon& operator=(const CActorWeapon&) = delete;

    // Builds what the slot shows from what it stores: the held gameplay prop again, else the
    // held transport item again, else the sheet's weapon object on the owner's bones (the bone
    // override beside them), its trail texture off and its fx on the fx's bone.
    void Equip(CActorCharacter* owner, const CDataSheet_Weapon* sheet, const char* boneOverride, bool flag);
    // Replaces the weapon: nothing for the equipped sheet. Otherwise the object leaves the owner
    // (keeping its world placement with dropBone), the fx and the object go, and a new sheet is
    // equipped and handed with the old one to the owner's combat statistics; no sheet leaves the
    // slot empty and the statistics as they are.
    void SetWeapon(bool dropBone, const CDataSheet_Weapon* sheet, const char* boneOverride, bool flag);
    // Lets go of the object (a weapon object is freed, a held one only leaves the owner), the fx
    // and the sheet.
    void ReleaseObject();
    // With an object: picks it up on the bone ("Must drop world object before picking up another
    // one in the same 'hand'" while holding one; what the hand had is let go). Without: drops
    // what it holds (staying where it stands in the world with dropFlag).
    void HoldObject(bool dropFlag, Gfx::CObject* object, const char* bone);
    // Holds the gameplay prop (group, item) of the room of that id in the dungeon; the room id,
    // 0 when the dungeon has no such room or prop.
    int16_t EquipGameplayProp(int8_t dungeon, int16_t roomId, int32_t group, int32_t item, const char* bone);
    // Holds the item of the player dungeon's transport order of that id (nothing without one).
    void EquipTransportObject(int8_t dungeon, int32_t requestId);
    // Hangs the object on the owner's model at the bone (31 characters, none for null), at the
    // owner's model scale; the fx goes on the owner's object and into the owner's fx ids.
    void Reattach(const char* bone);
    // Takes the fx off its object and the owner's fx ids and fades it out; fx -1.
    void DetachFx();
    // Swaps the weapon's "DIFFUSE" texture: the configured trail texture when on, else the
    // weapon texture of the sheet's rank, each with a blank and the configured suffix.
    void SetTrail(bool on);
    // The object's nodes and the fx hidden or shown.
    void Hide() { SetShown(false); }
    void Show() { SetShown(true); }

    const CDataSheet_Weapon* GetSheet() const { return m_pSheet; }
    CActorCharacter* GetOwner() const { return m_pOwner; }
    bool GetObjectFlag() const { return m_bObjectFlag; }
    // The weapon's render object (the slot's own) or the held world object, or null.
    Gfx::CObject* GetObject() const;
    // Gives the slot a weapon object of its own (its trail off).
    void SetObject(std::unique_ptr<Gfx::CObject> object);
    bool IsHolding() const { return m_bHolding; }
    int32_t GetFxId() const { return m_iFxId; }
    // The id its effect goes by after a load gave the effect its saved id back.
    void SetFxId(int32_t id) { m_iFxId = id; }
    bool IsTrailOn() const { return m_bTrailOn; }
    void SetTrailOn(bool on) { m_bTrailOn = on; }
    int8_t GetDungeon() const { return m_iDungeon; }
    int16_t GetRoomId() const { return m_iRoomId; }
    int32_t GetPropGroup() const { return m_iPropGroup; }
    int32_t GetPropItem() const { return m_iPropItem; }
    int32_t GetTransportRequest() const { return m_iTransportRequest; }

    // The saved slot: the weapon sheet's name in 48 bytes, the owner, holding, trail on, the
    // held prop's dungeon, room id, group and item, the transport order; reading looks the
    // sheet up, and the owner's Equip builds the rest.
    void Serialize(ZorRenderer::Serializer s);

private:
    Gfx::CObject* GetOwnerObject() const;
    Gfx::CFxManager* GetFxManager() const;
    Gfx::CFx* GetFx() const;
    // The weapon object of the sheet on the owner's bones, its fx beside it.
    void MakeWeaponObject(const char* boneOverride, bool flag);
    void AddWeaponFx();
    // The object leaves the owner, keeping its world placement when asked.
    void DetachObject(bool keepPlacement);
    void SetShown(bool shown);
    float GetOwnerScale() const;

    // The members in their order.
    const CDataSheet_Weapon* m_pSheet = nullptr;
    CActorCharacter* m_pOwner = nullptr; // not owned
    std::unique_ptr<Gfx::CObject> m_pWeaponObject;
    Gfx::CObject* m_pHeld = nullptr; // not owned
    bool m_bHolding = false;
    int32_t m_iFxId = -1;
    bool m_bTrailOn = false;
    int8_t m_iDungeon = -1;
    int16_t m_iRoomId = -1;
    int32_t m_iPropGroup = -1;
    int32_t m_iPropItem = -1;
    int32_t m_iTransportRequest = -1;
    // The flag of the weapon object's description (the unit's with-weapon flag).
    bool m_bObjectFlag = false;
};
} // namespace Gnar

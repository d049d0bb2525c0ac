// A unit's hand slot: its weapon object and fx, the world objects it holds, the trail texture.
// The weapon's skills are rules (the combat statistics take them); what the slot shows is the
// frame's and never read back by the rules.
#include "Src/Actors/Character/ActorWeapon.h"

#include <cstdio>
#include <string>

#include "Common/Assert.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Character/CombatStats.h"
#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Room/ActorRoom.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Database/Sheets/DataSheet_Character.h"
#include "Src/Database/Sheets/DataSheet_Config.h"
#include "Src/Database/Sheets/DataSheet_FX.h"
#include "Src/Database/Sheets/DataSheet_Weapon.h"
#include "Src/Gfx/Fx.h"
#include "Src/Gfx/FxManager.h"
#include "Src/Gfx/Object.h"
#include "Src/Gfx/World.h"
#include "Src/Request/Transport/TransportRequest.h"

namespace Gnar
{
// The constructor and destructor are defined here because the header only declares CObject, and
// the unique_ptr member needs the full type to delete it.
CActorWeapon::CActorWeapon() = default;

// A held object takes itself off the owner's model when either goes.
CActorWeapon::~CActorWeapon() = default;

Gfx::CObject* CActorWeapon::GetObject() const
{
    // The holding flag alone decides. While it is set, the slot's own weapon object stays out of
    // sight of every method that goes through here.
    return m_bHolding ? m_pHeld : m_pWeaponObject.get();
}

void CActorWeapon::SetObject(std::unique_ptr<Gfx::CObject> object)
{
    // The move frees the weapon object the slot had before. The sheet and the fx id are left as
    // they are.
    m_pWeaponObject = std::move(object);
    m_bHolding = false;
    m_pHeld = nullptr;
    m_bTrailOn = false;
}

Gfx::CObject* CActorWeapon::GetOwnerObject() const
{
    return m_pOwner ? m_pOwner->GetRenderObject() : nullptr;
}

Gfx::CFxManager* CActorWeapon::GetFxManager() const
{
    // The manager is reached through the owner's session, so a slot without an owner has no fx.
    Gfx::CWorld* world = m_pOwner ? m_pOwner->GetSession().GetHost().GetGraphicsWorld() : nullptr;
    return world ? world->GetFxManager() : nullptr;
}

Gfx::CFx* CActorWeapon::GetFx() const
{
    // The slot keeps an id and not a pointer, so the fx is looked up again at each use.
    Gfx::CFxManager* manager = m_iFxId >= 0 ? GetFxManager() : nullptr;
    return manager ? manager->GetFx(m_iFxId) : nullptr;
}

float CActorWeapon::GetOwnerScale() const
{
    const CDataSheet_Character* sheet = m_pOwner ? m_pOwner->GetSheet() : nullptr;
    return sheet ? sheet->Scale : 1.0f;
}

// What the slot stands for decides in a fixed order: a stored room id first, then a stored
// transport order, and only then the weapon sheet. Both ids must be -1 for a weapon to appear.
void CActorWeapon::Equip(CActorCharacter* owner, const CDataSheet_Weapon* sheet, const char* boneOverride,
                         bool flag)
{
    m_pOwner = owner;
    m_pSheet = sheet;
    m_bObjectFlag = flag;
    if (m_iRoomId >= 0)
    {
        // HoldObject asserts when the hand is already holding, and here the slot only takes up
        // again what it stands for. If the prop is not found, the stored ids stay, so a later
        // Equip tries again.
        m_bHolding = false;
        EquipGameplayProp(m_iDungeon, m_iRoomId, m_iPropGroup, m_iPropItem, nullptr);
        return;
    }
    if (m_iTransportRequest >= 0)
    {
        m_bHolding = false;
        EquipTransportObject(m_iDungeon, m_iTransportRequest);
        return;
    }
    // A sheet without a model file makes no object, and no fx either, since the fx is added at the
    // end of MakeWeaponObject.
    if (sheet && sheet->ModelFile.Get() && *sheet->ModelFile.Get())
        MakeWeaponObject(boneOverride, flag);
}

// Needs m_pSheet with a model file, which Equip checks first.
void CActorWeapon::MakeWeaponObject(const char* boneOverride, bool flag)
{
    Gfx::CObject* ownerObject = GetOwnerObject();
    Gfx::CObjectDesc desc;
    std::snprintf(desc.m_szModelFile, sizeof(desc.m_szModelFile), "%s", m_pSheet->ModelFile.Get());
    desc.m_bAttachable = true;
    desc.m_bBoneUpdate = flag;
    desc.m_pParent = ownerObject;
    if (ownerObject)
    {
        desc.m_iOctree = ownerObject->GetOctreeIndex();
        // The weapon takes the owner's paint colour when the owner's model has that parameter;
        // otherwise the description keeps its own.
        if (const auto* paint = ownerObject->FindMaterialParameter("PAINTCOLOR10"))
            desc.m_paintColor = {paint->m_value.x, paint->m_value.y, paint->m_value.z};
    }
    // None: both weapon bones; one: that bone; more: the first two.
    const int32_t bones = m_pSheet->AttachBones.Count();
    // With a single bone in the sheet, the second trail bone gets an empty name.
    for (int i = 0; i < 2; ++i)
    {
        const char* bone = bones == 0 ? kDefaultBones[i] : (i < bones ? m_pSheet->AttachBones.GetAt(i) : "");
        Gfx::CObjectDesc::SetBone(i == 0 ? desc.m_szTrailBone1 : desc.m_szTrailBone2, bone);
    }
    // The override has a field of its own. It only changes where the object hangs; the two trail
    // bones remain those of the sheet.
    Gfx::CObjectDesc::SetBone(desc.m_szAttachBone, boneOverride);
    const CDataSheet_Character* ownerSheet = m_pOwner ? m_pOwner->GetSheet() : nullptr;
    desc.m_fRadiusMultiplier = ownerSheet && ownerSheet->DungeonLord ? kLordRadius : kRadius;
    m_pWeaponObject = Gfx::CObject::Create(desc);
    m_bHolding = false;
    if (ownerObject)
        m_pWeaponObject->AttachToBone(ownerObject,
                                      desc.m_szAttachBone[0] ? desc.m_szAttachBone : desc.m_szTrailBone1);
    m_pWeaponObject->GetLink().SetScale(GetOwnerScale());
    // SetTrail returns early when the state does not change. Claiming "on" first makes the call
    // below do its work and put the rank's texture on the new object.
    m_bTrailOn = true;
    SetTrail(false);
    AddWeaponFx();
}

void CActorWeapon::AddWeaponFx()
{
    const CDataSheet_FX* fx = m_pSheet ? m_pSheet->Fx.Get() : nullptr;
    Gfx::CFxManager* manager = GetFxManager();
    Gfx::CObject* ownerObject = GetOwnerObject();
    if (!fx || !manager || !ownerObject)
        return;
    Gfx::CFxDesc desc;
    // A sheet that names no fx bone passes the name "NO_BONE".
    std::snprintf(desc.m_szBoneName, sizeof(desc.m_szBoneName), "%s",
                  m_pSheet->FxBone.Get() && *m_pSheet->FxBone.Get() ? m_pSheet->FxBone.Get() : "NO_BONE");
    desc.m_offset = {float(m_pSheet->FxOffsetX), float(m_pSheet->FxOffsetY), float(m_pSheet->FxOffsetZ)};
    desc.m_bAttach = true;
    Gfx::CFx* made = Gfx::AddFx(fx->File.Get(), manager, ownerObject, desc);
    if (!made)
        return;
    m_iFxId = made->m_iId;
    manager->AttachFx(made, ownerObject, desc.m_szBoneName);
    // The id is kept twice: in the slot for DetachFx, and in the owner's list so that RemoveAllFx
    // reaches it too.
    m_pOwner->AddFxId(m_iFxId);
}

void CActorWeapon::DetachObject(bool keepPlacement)
{
    Gfx::CObject* object = GetObject();
    // An object without a parent is left alone, which lets SetWeapon detach first and
    // ReleaseObject ask again.
    if (object && object->GetParent())
        object->DetachFromParent(object->GetParent(), keepPlacement);
}

void CActorWeapon::SetWeapon(bool dropBone, const CDataSheet_Weapon* sheet, const char* boneOverride,
                             bool flag)
{
    if (sheet == m_pSheet)
        return;
    // Saved now because ReleaseObject clears m_pSheet, and the combat statistics need the old
    // sheet beside the new one.
    const CDataSheet_Weapon* previous = m_pSheet;
    // Must come before ReleaseObject, which detaches without keeping the placement and would lose
    // what dropBone asks for.
    DetachObject(dropBone);
    DetachFx();
    ReleaseObject();
    // The hand takes a weapon: it no longer stands for a held prop or item.
    m_iRoomId = -1;
    m_iTransportRequest = -1;
    m_pSheet = sheet;
    if (!sheet)
        return;
    // With both ids cleared, Equip goes on to the sheet's object and does not pick up the old prop
    // or item again.
    Equip(m_pOwner, sheet, boneOverride, flag);
    if (CCombatStats* stats = m_pOwner ? m_pOwner->GetCombatStats() : nullptr)
        stats->ApplyWeapon(previous, sheet);
}

void CActorWeapon::ReleaseObject()
{
    if (GetObject())
    {
        DetachObject(false);
        DetachFx();
        // A held object belongs to its room or transport order, so it is only detached; just the
        // slot's own object is freed.
        if (!m_bHolding)
            m_pWeaponObject.reset();
        m_bHolding = false;
        m_pHeld = nullptr;
    }
    // Repeated for what the block above does not reach: a weapon object hidden behind a held one,
    // and an fx left without an object. The stored room and transport ids are not touched.
    m_pWeaponObject.reset();
    DetachFx();
    m_pSheet = nullptr;
}

void CActorWeapon::HoldObject(bool dropFlag, Gfx::CObject* object, const char* bone)
{
    // Both ids are forgotten on every call, so EquipGameplayProp and EquipTransportObject have to
    // store theirs after calling this.
    m_iRoomId = -1;
    m_iTransportRequest = -1;
    if (object)
    {
        if (m_bHolding)
            Common::ShowAssert("Must drop world object before picking up another one in the same 'hand'");
        ReleaseObject();
        // Set before Reattach, which finds the object through GetObject.
        m_bHolding = true;
        m_pHeld = object;
        Reattach(bone);
        return;
    }
    // Taken before the flag is cleared. Without a held object the drop leaves the slot's own
    // weapon and its fx alone.
    const bool held = m_bHolding && m_pHeld;
    m_bHolding = false;
    if (held)
    {
        m_pHeld->DetachFromParent(m_pHeld->GetParent(), dropFlag);
        DetachFx();
    }
    m_pHeld = nullptr;
}

int16_t CActorWeapon::EquipGameplayProp(int8_t dungeon, int16_t roomId, int32_t group, int32_t item,
                                        const char* bone)
{
    const CActorDungeon* owner = m_pOwner ? m_pOwner->GetSession().GetDungeon(dungeon) : nullptr;
    // The sign is tested before the cast, since -1 would turn into room 65535. A prop that is not
    // found leaves the slot as it was.
    CActorRoom* room =
        owner && owner->GetRooms().Count() > 0 && roomId >= 0 ? owner->GetRoom(uint16_t(roomId)) : nullptr;
    Gfx::CObject* prop = room ? room->GetGameplayProp(group, item) : nullptr;
    if (!prop)
        return 0;
    HoldObject(false, prop, bone);
    // Stored only now because HoldObject resets the room id. Equip uses these four values to find
    // the prop again.
    m_iDungeon = dungeon;
    m_iRoomId = roomId;
    m_iPropGroup = group;
    m_iPropItem = item;
    return roomId;
}

void CActorWeapon::EquipTransportObject(int8_t dungeon, int32_t requestId)
{
    CActorSession* world = m_pOwner ? &m_pOwner->GetSession() : nullptr;
    // By the dungeon's kind, not the player count: a read world knows its count only later.
    auto* player = dynamic_cast<CActorPlayerDungeon*>(world ? world->GetDungeon(dungeon) : nullptr);
    CTransportRequest* request = player ? player->GetTransportRequest(requestId) : nullptr;
    // An order without a bag changes nothing in the hand.
    if (!request || !request->GetBag())
        return;
    HoldObject(false, request->GetBag(), nullptr);
    m_iDungeon = dungeon;
    m_iTransportRequest = requestId;
}

void CActorWeapon::Reattach(const char* bone)
{
    Gfx::CObject* object = GetObject();
    Gfx::CObject* ownerObject = GetOwnerObject();
    if (!object || !ownerObject)
        return;
    char name[Gfx::CObjectDesc::kBoneNameSize];
    Gfx::CObjectDesc::SetBone(name, bone);
    // A world object in a hand hangs on the owner as a weapon does.
    object->SetAttachable(true);
    object->AttachToBone(ownerObject, name);
    object->GetLink().SetScale(GetOwnerScale());
    // Not reached when the call comes from HoldObject, whose ReleaseObject has already dropped the
    // fx. For other callers the fx moves to the owner's object along with the weapon, and AddFxId
    // ignores an id it already has.
    if (Gfx::CFx* fx = GetFx())
    {
        GetFxManager()->AttachFx(fx, ownerObject, fx->m_desc.m_szBoneName);
        m_pOwner->AddFxId(m_iFxId);
    }
    m_pOwner->UpdateOutline();
}

void CActorWeapon::DetachFx()
{
    if (m_iFxId < 0)
        return;
    Gfx::CFxManager* manager = GetFxManager();
    if (Gfx::CFx* fx = GetFx())
        manager->DetachFx(fx, false);
    // Going through the owner also takes the id off its fx list; without an owner only the manager
    // is left to tell.
    if (m_pOwner)
        m_pOwner->RemoveCharacterFx(m_iFxId, kFxFadeSeconds);
    else if (manager)
        manager->RemoveFxById(m_iFxId, kFxFadeSeconds);
    // With -1 stored, a second call returns at once, so callers may overlap.
    m_iFxId = -1;
}

void CActorWeapon::SetTrail(bool on)
{
    Gfx::CObject* object = GetObject();
    if (on == m_bTrailOn || !object)
        return;
    // The flag changes before the texture is looked up, so it follows the request even when there
    // is no configuration or no texture to swap in.
    m_bTrailOn = on;
    const CDataSheet_Config* config = m_pOwner ? m_pOwner->GetSession().GetConfig() : nullptr;
    if (!config)
        return;
    const char* texture = nullptr;
    if (on)
        texture = config->TrailTexture.Get();
    else
    {
        // Rank 1 is the first texture.
        const int32_t rank = m_pSheet ? m_pSheet->Integer1 : 0;
        // With five textures, rank 3 takes index 2, while ranks 0 and 6 leave the object's texture
        // unchanged.
        if (rank >= 1 && rank <= config->TrailTextures.Count())
            texture = config->TrailTextures.GetAt(rank - 1);
    }
    if (!texture || !*texture)
        return;
    const char* suffix = config->TrailSuffix.Get();
    // The blank is written even when there is no suffix.
    object->SetDiffuseTexture((std::string(texture) + " " + (suffix ? suffix : "")).c_str());
}

void CActorWeapon::SetShown(bool shown)
{
    if (Gfx::CObject* object = GetObject())
        object->SetNodesVisible(shown);
    if (Gfx::CFx* fx = GetFx())
    {
        // The fx carries two marks of its own, the link's hidden flag and m_bVisible, and both are
        // kept in step with the object's nodes.
        fx->GetLink().SetHidden(!shown);
        fx->m_bVisible = shown;
    }
}
} // namespace Gnar

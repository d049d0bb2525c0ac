// The saved unit: its 45 fields in their order, the character-data record with the behaviour
// map, the hand slots' records, and what a read rebuilds from them (the body or dungeon-lord
// model, the weapons, the orientation, the room-prop attachment and the skin effects).
#include <cstring>
#include <functional>

#include "Common/Assert.h"
#include "Common/Serialization/OwnedPointer.h"
#include "Common/Serialization/SerializationManager.h"
#include "Common/Serialization/Serializer.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Character/ActorWeapon.h"
#include "Src/Actors/Character/CombatStats.h"
#include "Src/Actors/Character/DungeonLordModel.h"
#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Actors/Room/ActorRoom.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Database/SerializeSheetRef.h"
#include "Src/Database/Sheets/DataSheet_Character.h"
#include "Src/Database/Sheets/DataSheet_Weapon.h"
#include "Src/Gfx/FxManager.h"
#include "Src/Gfx/Object.h"
#include "Src/Gfx/World.h"
#include "Src/Lua/LuaCoroutine.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Navigation/PathFindRequest.h"

namespace Gnar
{
namespace
{
constexpr int32_t kSheetNameSize = 64;
constexpr int32_t kWeaponNameSize = 48;
// More than any rule gives one unit: a count past one of these is a damaged save.
constexpr int32_t kMaxSavedEffects = 1024;
constexpr int32_t kMaxSavedFxIds = 1024;
constexpr int32_t kMaxSavedInterests = 64;
constexpr int32_t kMaxSavedBehaviours = 256;
constexpr int32_t kMaxSkinEffectSlots = 256;
constexpr const char* kAttachableMessage = "You can't attach an object to this. This is an attachable object "
                                           "(weapon...), so its nodes are copied by "
                                           "its parent. Try to attach to the parent instead.";

void SerializeVector(ZorRenderer::Serializer& s, Common::Vector3& v)
{
    s.SerializeFloat(&v.x);
    s.SerializeFloat(&v.y);
    s.SerializeFloat(&v.z);
}

void SerializeFlag(ZorRenderer::Serializer& s, bool& flag)
{
    uint8_t byte = flag ? 1 : 0;
    s.SerializeByte(&byte);
    if (!s.IsReading() || s.HasFailed())
        return;
    if (byte > 1)
        s.Fail("a flag byte is neither 0 nor 1");
    flag = byte != 0;
}

void SerializeIntList(ZorRenderer::Serializer& s, Common::TArray<int32_t>& live,
                      Common::TArray<int32_t>& read, int32_t bound, const char* reason)
{
    if (!s.IsReading())
    {
        s.SerializeIntArray(live);
        return;
    }
    s.SerializeIntArray(read);
    if (s.HasFailed())
        return;
    if (read.Count() > bound)
    {
        s.Fail(reason);
        return;
    }
    live = read;
}
// The effects the rebuild made again (listed after the saved ids) take, in order, the saved ids
// that no live effect holds any more, which leave the list: the unit's effects keep the ids the
// scripts and the save know them by. Effects beyond those keep their own.
void TakeSavedFxIds(Common::TArray<int32_t>& ids, int32_t saved, Gfx::CFxManager* fx,
                    const std::function<void(int32_t made, int32_t savedId)>& renamed)
{
    if (!fx)
        return;
    int32_t made = saved;
    for (int32_t i = 0; i < saved && made < ids.Count(); ++i)
    {
        if (fx->GetFx(ids[i]))
            continue;
        Gfx::CFx* again = fx->GetFx(ids[made]);
        if (!again)
        {
            ++made;
            --i;
            continue;
        }
        renamed(again->m_iId, ids[i]);
        again->m_iId = ids[i];
        ids.RemoveAt(made);
    }
}
} // namespace

void CEffectData::Serialize(ZorRenderer::Serializer s)
{
    s.SerializeVec4(&m_colour);
    s.SerializeFloat(&m_fWeight);
    s.SerializeInt16(&m_iTexture);
}

uint32_t CActorCharacter::STarget::ToKey() const
{
    return (uint32_t(m_eKind) << 16) | m_uId;
}

bool CActorCharacter::STarget::FromKey(uint32_t key, STarget& target)
{
    const uint32_t kind = key >> 16;
    if (kind > Room || (kind == None && (key & 0xFFFFu) != 0))
        return false;
    target.m_eKind = static_cast<EKind>(kind);
    target.m_uId = uint16_t(key & 0xFFFFu);
    return true;
}

CActorCharacter* CActorCharacter::MakeForRead(ZorRenderer::SerializationManager& manager, uint32_t)
{
    return CActorSession::MakeForReadOwner<CActorCharacter>(manager);
}

void CActorCharacter::SerializeCharacterData(ZorRenderer::Serializer& s)
{
    SCharacterData& d = m_kData;
    s.SerializeFloat(&d.m_fSpeed);
    s.SerializeFloat(&d.m_fRadius);
    s.SerializeFloat(&d.m_fSecondTunable);
    s.SerializeFloat(&d.m_fAura);
    s.SerializeFloat(&d.m_fScanRange);
    s.SerializeInteger(&d.m_iHealth);
    s.SerializeInteger(&d.m_iMaxHealth);
    s.SerializeFloat(&d.m_fModelScale);
    s.SerializeFloat(&d.m_fAggressiveness);
    s.SerializeFloat(&d.m_fMaxAggressiveness);
    SerializeFlag(s, d.m_bHasAggressiveness);
    s.SerializeInteger(&d.m_iKind);
    s.SerializeInteger(&d.m_iDeathExperience);
    s.SerializeInteger(&d.m_iExperience);
    s.SerializeInteger(&d.m_iLevel);
    SerializeBehaviours(s);
}

void CActorCharacter::SerializeBehaviours(ZorRenderer::Serializer& s)
{
    // An int32 count, then per element its key and the function name in the engine string form.
    auto& elements = m_kData.m_kBehaviours.Elements();
    int32_t count = elements.Count();
    s.SerializeInteger(&count);
    if (s.HasFailed())
        return;
    if (s.IsReading())
    {
        m_kData.m_kBehaviours.Clear();
        if (count < 0 || count > kMaxSavedBehaviours)
        {
            s.Fail("a unit's behaviour count is out of range");
            return;
        }
    }
    for (int32_t i = 0; i < count && !s.HasFailed(); ++i)
    {
        uint32_t key = s.IsReading() ? 0 : elements[i].key;
        std::string function = s.IsReading() ? std::string() : elements[i].value;
        s.SerializeUInt(&key);
        s.SerializeText(&function);
        if (!s.IsReading() || s.HasFailed())
            continue;
        if (elements.Count() > 0 && !(elements[elements.Count() - 1].key < key))
        {
            s.Fail("a unit's behaviour keys are not in ascending order");
            return;
        }
        m_kData.m_kBehaviours.Set(key, function);
    }
}

void CActorCharacter::SerializeCombatStats(ZorRenderer::Serializer& s)
{
    CCombatStats* field = nullptr;
    ZorRenderer::SerializeOwnedUnique(s, m_pCombatStats, field);
    if (!s.IsReading() || s.HasFailed())
        return;
    if (!m_pCombatStats)
        s.Fail("a unit has no combat statistics");
    else if (!m_pCombatStats->BindReadOwner(*this))
        s.Fail("a unit's combat statistics name another unit");
}

void CActorCharacter::SerializeCell(ZorRenderer::Serializer& s)
{
    const CNavMap* grid = GetGrid();
    int32_t cell = m_pCell && grid ? grid->GetCellIndex(*m_pCell) : -1;
    s.SerializeInteger(&cell);
    if (!s.IsReading() || s.HasFailed())
        return;
    m_pCell = nullptr;
    if (cell == -1)
        return;
    grid = GetGrid();
    if (!grid || cell < 0 || cell >= grid->GetCellCount())
    {
        s.Fail("index out of range");
        return;
    }
    m_pCell = grid->GetCell(cell);
}

void CActorCharacter::SerializeEffects(ZorRenderer::Serializer& s)
{
    // Sleepers count their timers down before the timers are written.
    if (!s.IsReading())
        WakeEffects();
    uint32_t count = uint32_t(m_aEffects.Count());
    s.SerializeUInt(&count);
    if (s.HasFailed())
        return;
    if (s.IsReading())
    {
        if (count > uint32_t(kMaxSavedEffects))
        {
            s.Fail("a unit's effect count is out of range");
            return;
        }
        m_aEffects.RemoveAll();
        // The coroutines come at the read's end: the index is made again at its first use.
        m_bEffectIndexStale = true;
        m_aEffects.Reserve(int32_t(count));
        for (uint32_t i = 0; i < count; ++i)
            m_aEffects.Add({});
    }
    // The coroutine fields stay where they are for the whole run: the array does not grow again.
    for (SEffect& effect : m_aEffects)
    {
        s.SerializeInt16(&effect.m_uSource);
        s.SerializeOwnedPointer(&effect.m_pCoroutine);
    }
}

void CActorCharacter::SerializeAttachment(ZorRenderer::Serializer& s)
{
    SerializeFlag(s, m_bAttachedToRoomProp);
    if (s.HasFailed() || !m_bAttachedToRoomProp)
        return;
    if (s.IsReading())
        m_kRoomPropAttachment = {};
    SRoomPropAttachment& a = m_kRoomPropAttachment;
    s.SerializeByte(&a.m_iDungeon);
    s.SerializeInt16(&a.m_iRoomId);
    s.SerializeInteger(&a.m_iGroup);
    s.SerializeInteger(&a.m_iItem);
    s.SerializeName(a.m_szBone, SRoomPropAttachment::kBoneSize);
}

void CActorCharacter::SerializeHands(ZorRenderer::Serializer& s)
{
    for (int hand = 0; hand < kHands && !s.HasFailed(); ++hand)
    {
        CActorWeapon* field = nullptr;
        ZorRenderer::SerializeOwnedUnique(s, m_apHands[hand], field);
        if (!s.IsReading() || s.HasFailed())
            continue;
        if (!m_apHands[hand])
            m_apHands[hand] = std::make_unique<CActorWeapon>();
        else if (m_apHands[hand]->GetOwner() && m_apHands[hand]->GetOwner() != this)
            s.Fail("a unit's hand names another owner");
    }
}

void CActorCharacter::SerializeSheetName(ZorRenderer::Serializer& s)
{
    Gnar::SerializeSheetName(s, m_session.GetHost().GetSheets(), m_pSheet, kSheetNameSize);
    if (s.IsReading() && !s.HasFailed() && !m_pSheet)
        s.Fail("a unit has no sheet");
}

void CActorCharacter::SerializeLordModel(ZorRenderer::Serializer& s)
{
    if (s.HasFailed() || !m_pSheet || !m_pSheet->DungeonLord)
        return;
    ISessionHost& host = m_session.GetHost();
    if (s.IsReading() || !m_pLordModel)
    {
        Gfx::CWorld* world = host.GetGraphicsWorld();
        m_pLordModel =
            std::make_unique<CDungeonLordModel>(world ? world->GetFxManager() : nullptr, host.GetSheets());
    }
    m_pLordModel->Serialize(this, s);
    if (!s.IsReading() || s.HasFailed())
        return;
    SkinLordModel(m_pLordModel->GetSkinRank());
    if (m_pRenderObject)
        m_pRenderObject->GetLink().Show();
}

void CActorCharacter::Serialize(ZorRenderer::Serializer s)
{
    {
        // Fields 1 to 42; the objects they point to follow them in the stream, so the rebuild
        // below finds the hands and combat statistics read.
        ZorRenderer::Serializer fields = s;
        SerializeFields(fields);
    }
    if (s.HasFailed())
        return;
    if (s.IsReading())
        m_pCombatStats->SetSheet(m_pSheet);
    SerializeLordModel(s);
    SerializeFlag(s, m_bAvailable);
    // Read before the model is made: a saved animation waits for the object to load.
    m_kAnim.Serialize(this, s);
    if (s.IsReading() && !s.HasFailed())
        RebuildAfterRead();
}

void CActorCharacter::SerializeFields(ZorRenderer::Serializer& s)
{
    s.SerializeInt16(&m_uId);
    s.SerializeUInt(&m_uStatus);
    s.SerializeByte(&m_iParentDungeon);
    s.SerializeByte(&m_iCurrentDungeon);
    s.SerializeByte(&m_iTeam);
    s.SerializeInt16(&m_iZone);
    SerializeCharacterData(s);
    SerializeCombatStats(s);
    s.SerializeInteger(&m_iWeaponLevel);
    s.SerializeInteger(&m_iArmorLevel);
    SerializeCell(s);
    s.SerializeFixedVec3(&m_renderPosition);
    s.SerializeFixedVec3(&m_position);
    SerializeVector(s, m_renderVelocity);
    SerializeVector(s, m_wantedDirection);
    SerializeVector(s, m_stepVelocity);
    SerializeVector(s, m_facing);
    s.SerializeFloat(&m_fTurnAngle);
    s.SerializeFloat(&m_fRemainingTurn);
    s.SerializeInteger(&m_iTargetCell);
    uint32_t target = m_kCombatTarget.ToKey();
    s.SerializeUInt(&target);
    if (s.IsReading() && !s.HasFailed() && !STarget::FromKey(target, m_kCombatTarget))
        s.Fail("a unit's combat target has an unknown kind");
    SerializeFlag(s, m_bGainingExperience);
    SerializeFlag(s, m_bLevellingUp);
    s.SerializeOwnedPointer(&m_pAction);
    s.SerializeOwnedPointer(&m_pMove);
    s.SerializeOwnedPointer(&m_pAI);
    SerializeFlag(s, m_bAIRunning);
    SerializeEffects(s);
    s.SerializeInt16(&m_iCurrentSquadId);
    // A read goes through the unit's own read forms; a write needs none.
    const bool reading = s.IsReading();
    SerializeIntList(s, m_aFxIds, reading ? m_kReadLists.m_aFxIds : m_aFxIds, kMaxSavedFxIds,
                     "a unit's fx id count is out of range");
    s.SerializeOwnedPointer(&m_pPathRequest);
    SerializeIntList(s, m_aInterests, reading ? m_kReadLists.m_aInterests : m_aInterests, kMaxSavedInterests,
                     "a unit's interest count is out of range");
    s.Serialize(m_kSkinEffects);
    if (s.IsReading() && !s.HasFailed() && m_kSkinEffects.Capacity() > kMaxSkinEffectSlots)
        s.Fail("a unit's skin-effect bag is out of range");
    SerializeFlag(s, m_bInLimbo);
    s.SerializeInteger(&m_iDefaultInterest);
    s.SerializeInteger(&m_iLeaveValue);
    s.SerializeInteger(&m_iPatrolCell);
    SerializeFlag(s, m_bSleeping);
    SerializeAttachment(s);
    SerializeHands(s);
    SerializeSheetName(s);
}

void CActorCharacter::RebuildAfterRead()
{
    const int32_t savedFx = m_aFxIds.Count();
    // 1. The body: the dungeon-lord model was read with its state; any other unit makes its own.
    if (!m_pLordModel)
        CreateModel(m_position);
    GetRenderLink().SetPosition(m_renderPosition);
    // 2. Both hands again: the weapon, the held room prop or the carried item.
    for (auto& hand : m_apHands)
        hand->Equip(this, hand->GetSheet(), nullptr, true);
    // 3. The facing as saved: normalizing a unit vector again can move it by an ulp.
    ApplyFacing();
    // 4. The room prop the unit hangs on, then the skin effects in every case.
    AttachToReadRoomProp();
    ApplySkinEffects();
    m_iReadFxCount = savedFx;
    // Read with a world, whose kept effects come after its units, the ids wait for them.
    const Gfx::CWorld* world = m_session.GetHost().GetGraphicsWorld();
    const Gfx::CFxManager* fx = world ? world->GetFxManager() : nullptr;
    if (!fx || !fx->IsRestoring())
        TakeBackSavedFxIds();
}

void CActorCharacter::TakeBackSavedFxIds()
{
    const int32_t saved = m_iReadFxCount;
    m_iReadFxCount = -1;
    Gfx::CWorld* world = m_session.GetHost().GetGraphicsWorld();
    if (saved < 0 || !world)
        return;
    TakeSavedFxIds(m_aFxIds, saved, world->GetFxManager(),
                   [this](int32_t made, int32_t savedId)
                   {
                       for (auto& hand : m_apHands)
                           if (hand->GetFxId() == made)
                               hand->SetFxId(savedId);
                   });
}

void CActorCharacter::AttachToReadRoomProp()
{
    if (!m_bAttachedToRoomProp)
        return;
    const SRoomPropAttachment& a = m_kRoomPropAttachment;
    const CActorDungeon* dungeon = m_session.GetDungeon(a.m_iDungeon);
    if (!dungeon)
    {
        Common::ShowAssert("TArray Index out of range");
        return;
    }
    const CActorRoom* room = a.m_iRoomId >= 0 ? dungeon->GetRoom(uint16_t(a.m_iRoomId)) : nullptr;
    if (!room)
    {
        Common::ShowAssert("TMap Index Out of range");
        return;
    }
    Gfx::CObject* prop = room->GetGameplayProp(a.m_iGroup, a.m_iItem);
    if (!prop)
        return;
    if (prop->IsAttachable())
    {
        Common::ShowAssert(kAttachableMessage);
        return;
    }
    // Bones are not followed in this build: the unit stands at the prop's place, unturned.
    ZorRenderer::Link& link = GetRenderLink();
    link.SetRotation(Common::Quaternion::Identity());
    link.SetPosition(prop->GetLink().GetPosition());
}

// The hand slot's record.

void CActorWeapon::Serialize(ZorRenderer::Serializer s)
{
    DataSheetManager* sheets = nullptr;
    if (m_pOwner)
        sheets = m_pOwner->GetSession().GetHost().GetSheets();
    else if (CActorSession* session = CActorSession::GetReadOwner(s.GetManager()))
        sheets = session->GetHost().GetSheets();
    SerializeSheetName(s, sheets, m_pSheet, kWeaponNameSize);
    s.SerializePointer(&m_pOwner);
    s.SerializeBool(&m_bHolding);
    s.SerializeBool(&m_bTrailOn);
    s.SerializeByte(&m_iDungeon);
    s.SerializeInt16(&m_iRoomId);
    s.SerializeInteger(&m_iPropGroup);
    s.SerializeInteger(&m_iPropItem);
    s.SerializeInteger(&m_iTransportRequest);
}
} // namespace Gnar

// A unit's body: the render object made from its model sheet, the fx hung on it, the outline of
// hovered and selected units and their mates, the skin effects skills put on it, the swap of
// the body when the armour changes and the sound attached to it. Presentation only: nothing
// here feeds the rules or draws from the synchronised generator.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "Common/Assert.h"
#include "Common/Crc32.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Character/ActorWeapon.h"
#include "Src/Actors/Character/DungeonLordModel.h"
#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Dungeon/DungeonAchievements.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Actors/Squad/ActorSquad.h"
#include "Src/Database/GetSheet.h"
#include "Src/Database/Sheets/DataSheet_Animations.h"
#include "Src/Database/Sheets/DataSheet_Character.h"
#include "Src/Database/Sheets/DataSheet_DungeonLord.h"
#include "Src/Database/Sheets/DataSheet_FX.h"
#include "Src/Database/Sheets/DataSheet_Model.h"
#include "Src/Game/GameNotice.h"
#include "Src/Game/Profile.h"
#include "Src/Gfx/Fx.h"
#include "Src/Gfx/FxManager.h"
#include "Src/Gfx/Object.h"
#include "Src/Gfx/ObjectDesc.h"
#include "Src/Gfx/Renderer.h"
#include "Src/Gfx/World.h"
#include "Src/Lua/LuaCoroutine.h"
#include "Src/Net/PlayerSetup.h"

namespace Gnar
{
namespace
{
// Builds a unit's body either as one render object it owns or as a dungeon-lord model of several
// parts, and keeps m_pRenderObject as a plain pointer to the body in use. ChangeModel detaches
// what hangs on the old body, builds a new one through CreateModel and hangs everything back, so
// its order of steps matters. Highlights gather as bits in m_uHighlight, and UpdateOutline turns
// them into one colour for the body, the hands and the lord's parts. Skin effects sit in numbered
// slots, of which the body shows one at a time.
constexpr uint8_t kPointing = 1 | 4;
// These masks are requests: SetHighlight stores 1 or 4 for pointing depending on the team, and
// just 2 for selecting. Squad mates get 16 or 32 for pointing and 64 for selecting.
constexpr uint8_t kSelecting = 2 | 8;
constexpr float kOutlineWidth = 4.0f;
constexpr const char* kDenAction = "MonsterDenUse";

using EShaderName = Gfx::CRenderer::EShaderName;
constexpr EShaderName kOutlineMaterials[] = {EShaderName::ArmyPainter, EShaderName::UnifiedShaderAttach,
                                             EShaderName::PropsPainter, EShaderName::TreeBillboardActiv};
constexpr EShaderName kSkinEffectMaterials[] = {EShaderName::ArmyPainter, EShaderName::UnifiedShaderAttach,
                                                EShaderName::PropsPainterActiv,
                                                EShaderName::TreeBillboardActiv};

struct SOutlineRow
{
    uint8_t m_uBit;
    Common::Vector3 m_colour;
};
// First match wins: selection before pointing, own team before the others, then the mates.
constexpr SOutlineRow kOutlineRows[] = {
    {0x02, {0.0f, 1.0f, 0.0f}},  {0x01, {0.0f, 1.0f, 1.0f}},    {0x08, {1.0f, 0.0f, 0.0f}},
    {0x04, {1.0f, 0.0f, 1.0f}},  {0x40, {0.4f, 0.77f, 0.33f}},  {0x80, {0.96f, 0.59f, 0.12f}},
    {0x10, {0.25f, 0.6f, 0.6f}}, {0x20, {0.96f, 0.51f, 0.71f}},
};

// Null when the host has no graphics world; callers then leave the fx out.
Gfx::CFxManager* FxManagerOf(ISessionHost& host)
{
    Gfx::CWorld* world = host.GetGraphicsWorld();
    return world ? world->GetFxManager() : nullptr;
}

// Each pattern's call gets the bit in one of its two masks and zero in the other, so the remaining
// step flags are not named in the call.
template <size_t N>
void ChangeMaterialBits(Gfx::CObject& object, const EShaderName (&patterns)[N], uint32_t bit, bool on)
{
    for (const EShaderName pattern : patterns)
        object.SetRenderStepFlags(Gfx::CRenderer::ShaderName(pattern), on ? bit : 0, on ? 0 : bit);
}
} // namespace

// A sheet with a DungeonLord takes its own path, on which modelOverride has no say. The early
// returns leave the body pointer as it was, which is null when ChangeModel calls.
void CActorCharacter::CreateModel(const Common::FixedVector3& position, const char* modelOverride)
{
    if (!m_pSheet)
    {
        Common::ShowAssert("Can't init character without DataSheet or model!");
        return;
    }
    NoticeParams notice;
    notice.m_iValue = m_iParentDungeon;
    notice.m_iId = static_cast<int16_t>(m_uId);
    // The interface hears of a unit once: not again when a save is read.
    const bool tell = !m_session.GetHost().IsLoadingSave();
    if (m_pSheet->DungeonLord)
    {
        if (tell)
            m_session.GetHost().DeliverNotice(NoticeAvatarCreated, notice);
        CreateLordModel();
        if (m_pRenderObject)
        {
            m_pRenderObject->GetLink().SetPosition(position);
            m_pRenderObject->GetLink().Show();
        }
        m_push = {};
        return;
    }
    const int32_t models = m_pSheet->Armours.Count();
    if (models == 0)
    {
        Common::ShowAssert("Can't init character without model!");
        return;
    }
    if (GetKind() == ECharacterType::Worker && m_iParentDungeon == m_session.GetLocalDungeonIndex() && tell)
        m_session.GetHost().DeliverNotice(NoticeWorkerCreated, notice);
    // The rules never read the model.
    const CDataSheet_Model* model = GetBodyEntry();
    // A null or empty override keeps the sheet's choice. If the named sheet is not found, an
    // object is still created, but without file names, animations or fx.
    if (modelOverride && *modelOverride)
        model = Gnar::GetSheet<CDataSheet_Model>(m_session.GetHost().GetSheets(), modelOverride);
    Gfx::CObjectDesc desc;
    std::snprintf(desc.m_szName, sizeof(desc.m_szName), "%d", m_uId);
    if (model)
    {
        std::snprintf(desc.m_szModelFile, sizeof(desc.m_szModelFile), "%s",
                      model->ModelFile.Get() ? model->ModelFile.Get() : "");
        std::snprintf(desc.m_szSkeletonFile, sizeof(desc.m_szSkeletonFile), "%s",
                      model->AnimationSet.Get() ? model->AnimationSet.Get() : "");
        desc.m_bAnimated = desc.m_szSkeletonFile[0] != '\0';
    }
    desc.m_position = position;
    desc.m_bTeamPainter = true;
    // The parent dungeon gives the colour and the current dungeon the octree, so a unit standing
    // in another player's dungeon keeps its own colour but is placed in that dungeon's octree.
    if (const CActorDungeon* parent = m_session.GetDungeon(m_iParentDungeon))
        desc.m_paintColor = parent->GetColour();
    const CActorDungeon* current = m_session.GetDungeon(m_iCurrentDungeon);
    desc.m_iOctree = current ? current->GetOctreeIndex() : 0;
    SetOwnObject(Gfx::CObject::Create(desc));
    m_pRenderObject->GetLink().SetScale(m_pSheet->Scale);
    m_pRenderObject->GetLink().SetPosition(position);
    m_pRenderObject->GetLink().Show();
    for (int i = 0; model && i < model->Animations.Count(); ++i)
        if (const CDataSheet_Animations* animation = model->Animations.GetAt(i))
            m_pRenderObject->LoadAnimation(animation->File.Get(), animation->Name.Get());
    // Has to follow SetOwnObject: without a render object AddSheetFx does nothing.
    AddSheetFx(model);
    CountAnimations(model);
    m_push = {};
}

void CActorCharacter::CreateLordModel()
{
    const CDataSheet_DungeonLord* lord = m_pSheet ? m_pSheet->DungeonLord.Get() : nullptr;
    if (!lord)
        return;
    ISessionHost& host = m_session.GetHost();
    const CActorDungeon* parent = m_session.GetDungeon(m_iParentDungeon);
    const CActorDungeon* current = m_session.GetDungeon(m_iCurrentDungeon);
    const int32_t octree = current ? current->GetOctreeIndex() : 0;
    // Destroying the own object would leave m_pRenderObject dangling, so it is cleared at once. A
    // body found there afterwards was set during the calls below, Create having been given this
    // unit.
    m_pOwnObject.reset();
    m_pRenderObject = nullptr;
    m_pLordModel = std::make_unique<CDungeonLordModel>(FxManagerOf(host), host.GetSheets());
    m_pLordModel->Create(parent ? parent->GetColour() : Common::Vector3{}, this, lord->Parts, octree);
    SkinLordModel(m_pLordModel->GetSkinRank());
    if (m_pRenderObject && m_pRenderObject->GetOctreeIndex() != octree)
        Common::ShowAssert("Object is in a different octree than the character");
}

void CActorCharacter::SkinLordModel(int32_t skinRank)
{
    if (!m_pLordModel)
        return;
    // The skin set of the lord colour the parent player chose.
    m_pLordModel->SetSkin(CDungeonLordModel::SetupColourIndex(m_session.GetHost(), m_iParentDungeon),
                          skinRank);
}

// Everyone but workers of a player dungeon of style 1 gets the model sheet from GetModelSheet, and
// so does a sheet without armours.
const CDataSheet_Model* CActorCharacter::GetBodyEntry() const
{
    const int32_t models = m_pSheet ? m_pSheet->Armours.Count() : 0;
    const CActorPlayerDungeon* parent = GetParentPlayerDungeon();
    if (models == 0 || GetKind() != ECharacterType::Worker || !parent || parent->GetStyle() != 1)
        return GetModelSheet();
    // The second style's workers wear the second entry.
    const int32_t entry = std::min(1, models - 1);
    // The entry is limited to what the sheet has: one armour gives entry 0, three give entry 1.
    // With a profile, the profile decides which model stands for that entry.
    const CProfile* profile = m_session.GetHost().GetProfile();
    return profile ? profile->GetCharacterEntry(m_pSheet, entry) : m_pSheet->Armours.GetAt(entry);
}

// The id is kept in m_iSheetFxId because this fx belongs to the model: ChangeModel removes it with
// the old body, and ReattachFx skips it since the new model brings its own.
void CActorCharacter::AddSheetFx(const CDataSheet_Model* model)
{
    Gfx::CFxManager* manager = FxManagerOf(m_session.GetHost());
    const CDataSheet_FX* fx = model ? model->Fx.Get() : nullptr;
    if (!fx || !manager || !m_pRenderObject)
        return;
    Gfx::CFxDesc desc;
    desc.m_bAttach = true;
    std::snprintf(desc.m_szBoneName, sizeof(desc.m_szBoneName), "%s",
                  model->FxBone.Get() && *model->FxBone.Get() ? model->FxBone.Get() : "NO_BONE");
    desc.m_offset = {float(model->FxOffsetX), float(model->FxOffsetY), float(model->FxOffsetZ)};
    const Gfx::CFx* made = Gfx::AddFx(fx->File.Get(), manager, m_pRenderObject, desc);
    if (!made)
        return;
    m_iSheetFxId = made->m_iId;
    // The fx is fetched again by id because made is held as const.
    manager->AttachFx(manager->GetFx(made->m_iId), m_pRenderObject, desc.m_szBoneName);
}

// Takes no ownership: the object must outlive its use here or be replaced by another call.
void CActorCharacter::SetObject(Gfx::CObject* object)
{
    m_pRenderObject = object;
}

void CActorCharacter::SetOwnObject(std::unique_ptr<Gfx::CObject> object)
{
    // The assignment destroys the former own object, so the plain pointer must be renewed right
    // after it.
    m_pOwnObject = std::move(object);
    m_pRenderObject = m_pOwnObject.get();
}

void CActorCharacter::SetFxVisible(bool visible)
{
    // The flag is stored for any unit, but passed on here only to a dungeon-lord body.
    m_bFxVisible = visible;
    if (m_pLordModel)
        m_pLordModel->SetFxVisible(visible);
}

void CActorCharacter::DetachFxLinks()
{
    Gfx::CFxManager* manager = FxManagerOf(m_session.GetHost());
    if (!manager)
        return;
    // The ids stay in m_aFxIds, since ReattachFx walks the same list to hang the fx on the new
    // body. Fx that hang on nothing are passed over.
    for (const int32_t id : m_aFxIds)
    {
        Gfx::CFx* fx = manager->GetFx(id);
        if (fx && fx->m_pObject && fx->m_pObject->GetParent())
            manager->DetachFx(fx, false);
    }
}

void CActorCharacter::ReattachFx()
{
    Gfx::CFxManager* manager = FxManagerOf(m_session.GetHost());
    if (!manager || !m_pRenderObject)
        return;
    // The bone name comes from the fx's own description, so each fx returns to the bone it was
    // made for, on the new body.
    for (const int32_t id : m_aFxIds)
        if (id != m_iSheetFxId)
            if (Gfx::CFx* fx = manager->GetFx(id))
                manager->AttachFx(fx, m_pRenderObject, fx->m_desc.m_szBoneName);
    // A new body starts without the outline bits, so a highlighted unit would lose its outline
    // until the next UpdateOutline.
    if (m_bOutlineOn)
        SetOutlineOnObject(*m_pRenderObject);
}

void CActorCharacter::RemoveFxId(int32_t id)
{
    const int32_t at = m_aFxIds.Find(id);
    if (at >= 0)
        m_aFxIds.RemoveSwap(at);
}

void CActorCharacter::MarkOutline(Gfx::CObject& object, bool on)
{
    // Nothing is done when the state is already right. An object without painter steps is refused
    // and stays unmarked, so a later call tries again; switching off has no such condition.
    if (object.IsOutlined() == on || (on && !object.HasPainterSteps()))
        return;
    if (on)
        Gfx::CObject::SetMaterialFloat(&object, kOutlineWidth, "OUTLINE_WIDTH");
    ChangeMaterialBits(object, kOutlineMaterials, Gfx::CObject::kOutlineStepBit, on);
    object.ChangeNodeRenderStepBits(on ? Gfx::CObject::kOutlineStepBit : 0,
                                    on ? 0 : Gfx::CObject::kOutlineStepBit);
    object.SetOutlined(on);
}

void CActorCharacter::MarkSkinEffect(Gfx::CObject& object, bool on)
{
    // The mark spares repeated work when several effects are added in turn, as only the first one
    // has to change the materials.
    if (object.IsSkinEffectMarked() == on || (on && !object.HasPainterSteps()))
        return;
    ChangeMaterialBits(object, kSkinEffectMaterials, Gfx::CObject::kPainterStepBit, on);
    object.SetSkinEffectMarked(on);
}

void CActorCharacter::SetOutlineOnObject(Gfx::CObject& object)
{
    // The colour is set outside MarkOutline, which returns early for an object already outlined;
    // this way a change from pointing to selecting still recolours it.
    Gfx::CObject::SetMaterialVec3(&object, m_outlineColour, "OUTLINE_COLOR");
    MarkOutline(object, true);
}

void CActorCharacter::UpdateOutline()
{
    const SOutlineRow* row = nullptr;
    // With 0x42, selected and also the mate of a selected unit, the row of 0x02 comes first and
    // the outline is green.
    for (const SOutlineRow& candidate : kOutlineRows)
        if (m_uHighlight & candidate.m_uBit)
        {
            row = &candidate;
            break;
        }
    // The body, the objects in the hands and the other parts of a dungeon-lord body.
    constexpr int kLordParts = CDungeonLordModel::kPartKinds;
    // Slots not filled below stay null and are skipped, among them the one of the lord's legs.
    Gfx::CObject* objects[1 + kHands + kLordParts] = {m_pRenderObject};
    for (int i = 0; i < kHands; ++i)
        objects[1 + i] = m_apHands[i] ? m_apHands[i]->GetObject() : nullptr;
    for (int kind = 0; m_pLordModel && kind < kLordParts; ++kind)
        if (kind != CDungeonLordModel::kLegs)
            objects[1 + kHands + kind] = m_pLordModel->GetPart(kind);
    if (!row)
    {
        // Switching off runs once, while switching on runs at every call, so that an object newly
        // taken in hand is outlined too.
        if (!m_bOutlineOn)
            return;
        m_bOutlineOn = false;
        for (Gfx::CObject* object : objects)
            if (object)
                MarkOutline(*object, false);
        return;
    }
    // Kept in a member because ReattachFx needs it for a body made later.
    m_outlineColour = row->m_colour;
    m_bOutlineOn = true;
    for (Gfx::CObject* object : objects)
        if (object)
            SetOutlineOnObject(*object);
}

void CActorCharacter::SetHighlight(uint8_t bits, bool on, bool propagate)
{
    if (!on)
    {
        // Both variants are cleared without asking for the team: pointing clears 16 and 32 on the
        // mates, selecting 64 and 128. Mates are called with propagate false, which ends the chain
        // after one step.
        if (propagate && (bits & kSelecting))
            HighlightSquadMates(64 | 128, false);
        if (propagate && (bits & kPointing))
            HighlightSquadMates(16 | 32, false);
        m_uHighlight = static_cast<uint8_t>(m_uHighlight & ~bits);
        return;
    }
    const bool local = m_iTeam == m_session.GetLocalTeam();
    // For the local team, 5 is stored as 1 and the mates get 16; for another team it becomes 4 and
    // 32. The mates' single bits match neither mask, so they fall through to the last line and
    // spread no further.
    if (bits == kPointing)
    {
        m_uHighlight |= local ? 1 : 4;
        HighlightSquadMates(local ? 16 : 32, true);
        return;
    }
    if (bits == kSelecting)
    {
        // Units of other teams are not marked by a selection request, nor are their mates.
        if (!local)
            return;
        m_uHighlight |= 2;
        HighlightSquadMates(64, true);
        // A dungeon lord's whole body lights up at once.
        if (m_pLordModel)
            UpdateOutline();
        return;
    }
    m_uHighlight |= bits;
}

void CActorCharacter::HighlightSquadMates(uint8_t bits, bool on)
{
    const CActorSquad* squad = GetSquad();
    if (!squad)
        return;
    // The unit itself is left out, and so are ids that no longer lead to a character.
    for (const uint16_t id : squad->GetMemberIds())
        if (CActorCharacter* mate = id != m_uId ? m_session.GetCharacterById(id) : nullptr)
            mate->SetHighlight(bits, on, false);
}

int32_t CActorCharacter::AddSkinEffect(float r, float g, float b, float a, int16_t texture, float weight)
{
    CEffectData effect;
    effect.m_colour = {r, g, b, a};
    effect.m_fWeight = weight;
    effect.m_iTexture = texture;
    // The slot number is what RemoveSkinEffect needs later. It is handed out even without a body,
    // in which case the effect is only stored.
    const int32_t id = m_kSkinEffects.Add(effect);
    if (m_pRenderObject)
    {
        m_pRenderObject->SetSkinEffect(effect.m_colour, texture, weight);
        MarkSkinEffect(*m_pRenderObject, true);
    }
    return id;
}

void CActorCharacter::RemoveSkinEffect(int32_t id)
{
    if (id < 0)
    {
        Common::ShowAssert("Wrong Effect Id");
        return;
    }
    if (id >= m_kSkinEffects.Capacity())
    {
        Common::ShowAssert("Effect Id out of range");
        return;
    }
    // A slot within range but already free is no error: the body is merely refreshed from what
    // remains.
    if (m_kSkinEffects.IsUsed(id))
        m_kSkinEffects.Remove(id);
    ApplySkinEffects();
}

void CActorCharacter::ApplySkinEffects()
{
    if (!m_pRenderObject)
        return;
    int32_t shown = -1;
    // The highest used slot wins: with 0 and 2 in use, 2 is shown, and once 2 is removed, 0 comes
    // back.
    for (int32_t slot = m_kSkinEffects.Capacity() - 1; slot >= 0 && shown < 0; --slot)
        shown = m_kSkinEffects.IsUsed(slot) ? slot : -1;
    if (shown < 0)
    {
        m_pRenderObject->ClearSkinEffect();
        MarkSkinEffect(*m_pRenderObject, false);
        return;
    }
    const CEffectData& effect = m_kSkinEffects.Get(shown);
    m_pRenderObject->SetSkinEffect(effect.m_colour, effect.m_iTexture, effect.m_fWeight);
    MarkSkinEffect(*m_pRenderObject, true);
}

void CActorCharacter::ChangeModel(const char* modelName, bool noEvent, bool cancelAction)
{
    // A unit using the den keeps its action even when cancelAction is set. The name is compared
    // before anything is cancelled.
    const bool denUse = m_pAction && std::strcmp(m_pAction->GetName(), kDenAction) == 0;
    if (!denUse && cancelAction)
        CancelCurrentAction();
    // Taken as a copy before ResetPlaying, to be started again on the new body at the end.
    const SAnimRecord playing = m_kAnim.GetCurrent();
    // The body changes; what scripts chose to idle and walk with stays.
    m_kAnim.ResetPlaying();
    const Gfx::CObject* held = m_apHands[0] ? m_apHands[0]->GetObject() : nullptr;
    char bone[Gfx::CObjectDesc::kBoneNameSize] = {};
    // The bone name is copied into a local buffer before the held object is detached, so that
    // Reattach gets the name as it was.
    std::snprintf(bone, sizeof(bone), "%s", held ? held->GetBone() : "");
    if (m_apHands[0])
        m_apHands[0]->DetachFx();
    if (m_iSheetFxId >= 0)
    {
        if (Gfx::CFxManager* manager = FxManagerOf(m_session.GetHost()))
            manager->RemoveFxById(m_iSheetFxId, 0.0f);
        m_iSheetFxId = -1;
    }
    // Must run while the old body still exists, since it looks at the objects the fx hang on.
    DetachFxLinks();
    // The old body stays until the new one has copied its effects.
    std::unique_ptr<Gfx::CObject> oldObject = std::move(m_pOwnObject);
    // Moved into locals because CreateModel replaces both members, which would destroy the old
    // body while the pointer below still refers to it.
    std::unique_ptr<CDungeonLordModel> oldLord = std::move(m_pLordModel);
    const Gfx::CObject* old = m_pRenderObject;
    m_pRenderObject = nullptr;
    CreateModel(m_position, modelName);
    // Either body may be missing: the unit may have had none before, or CreateModel may have given
    // up.
    if (old && m_pRenderObject)
        m_pRenderObject->CopyEffectsFrom(*old);
    if (oldLord)
        oldLord->Release(true);
    oldLord.reset();
    oldObject.reset();
    // The event carries the checksum of the character sheet's name, not of the model's, and a null
    // name when there is no sheet.
    if (!noEvent)
        RecordGameEvent(m_session, 0, EquipArmor, m_iParentDungeon, 1,
                        Common::Crc32Strings(m_pSheet ? m_pSheet->Name.Get() : nullptr, nullptr, 0xFFFFFFFFu),
                        0);
    // The fx, the held object and the animation follow only now, because all of them need the new
    // body in place.
    ReattachFx();
    if (held)
        m_apHands[0]->Reattach(bone);
    // An animation id of zero means that nothing was playing, so nothing is resumed.
    if (playing.m_uAnimationId != 0)
        m_kAnim.Play(playing.m_uAnimationId, playing.m_iFlags, playing.m_fSpeed, 0.0f);
    UpdateOrientation();
}

void CActorCharacter::PlayAttachedSound(const char* name)
{
    ISessionHost& host = m_session.GetHost();
    // A unit has one attached sound at a time: the previous one is stopped before its id is
    // overwritten, after which it could no longer be reached from here.
    if (m_iAttachedSoundId >= 0)
        host.StopSound(m_iAttachedSoundId);
    const CActorDungeon* dungeon = m_session.GetDungeon(m_iCurrentDungeon);
    // Without a current dungeon the octree is -1, unlike the 0 used for bodies. The position is
    // passed by address, taken from the render link.
    m_iAttachedSoundId = host.PlayAttachedSound(name, dungeon ? dungeon->GetOctreeIndex() : -1,
                                                &GetRenderLink().GetPosition());
}
} // namespace Gnar

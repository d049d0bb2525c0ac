// CDungeonLordModel: building the lord's body from its parts, swapping parts for upgrades, skins,
// team colour, the parts' fx, the saved body and the voice lines.
#include "Src/Actors/Character/DungeonLordModel.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "Common/Assert.h"
#include "Common/Clock.h"
#include "Common/Random.h"
#include "Common/Serialization/SerializationManager.h"
#include "Common/Serialization/Serializer.h"
#include "Common/Utils/StringBuffer.h"
#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Character/ActorWeapon.h"
#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Session/SessionHost.h"
#include "Src/Database/GetSheet.h"
#include "Src/Database/Sheets/DataSheet_Animations.h"
#include "Src/Database/Sheets/DataSheet_DLTexture.h"
#include "Src/Database/Sheets/DataSheet_DungeonLordPart.h"
#include "Src/Database/Sheets/DataSheet_DungeonLordUpgrade.h"
#include "Src/Database/Sheets/DataSheet_FX.h"
#include "Src/Database/Sheets/DataSheet_FXAttached.h"
#include "Src/Database/Sheets/DataSheet_Model.h"
#include "Src/Database/Sheets/DataSheet_Weapon.h"
#include "Src/Gfx/Fx.h"
#include "Src/Gfx/FxManager.h"
#include "Src/Gfx/Object.h"
#include "Src/Gfx/ObjectDesc.h"
#include "Src/Net/PlayerSetup.h"

namespace Gnar
{
namespace
{
constexpr const char* kLegsFirst = "Legs must always be first element";
constexpr int kFxNameSize = 256;

// A voice file prefix and how many numbered variants it has.
struct SVoiceLine
{
    const char* m_szPrefix;
    uint32_t m_uVariants;
};
// PlayVoice indexes this table with the EDLVoice value, so the order here must follow that enum.
constexpr SVoiceLine kVoiceLines[] = {
    {"dl_move_", 4},   {"dl_click_self_", 4}, {"dl_grab_", 5}, {"dl_activate_", 3},
    {"dl_spells_", 5}, {"dl_teleport_", 4},   {"dl_kill_", 5}, {"dl_rezz_", 3},
};

// Null and empty text are treated alike, so with a non-null fallback the result can be copied
// without a further check.
const char* TextOr(const char* text, const char* fallback)
{
    return text && *text ? text : fallback;
}

bool IsKind(int32_t kind)
{
    return kind >= 0 && kind < CDungeonLordModel::kPartKinds;
}

// The file an fx was made from (AddFx keeps it as the fx object's model file).
const char* FxFileOf(const Gfx::CFx& fx)
{
    // An fx without an object gives empty text, so comparing names needs no null check.
    return fx.m_pObject ? fx.m_pObject->GetDesc().m_szModelFile : "";
}
} // namespace

// Both managers are borrowed, not owned. The fx manager may be null, in which case the methods
// skip their fx work.
CDungeonLordModel::CDungeonLordModel(Gfx::CFxManager* fxManager, DataSheetManager* sheets)
    : m_pFxManager(fxManager), m_pSheets(sheets)
{
}

CDungeonLordModel::~CDungeonLordModel() = default;

// Milliseconds since the first call, on one base shared by all models. The 32-bit result wraps
// after about 49.7 days.
uint32_t CDungeonLordModel::GetVoiceClock()
{
    static const uint64_t s_baseMs = Common::GetTimeMs();
    return static_cast<uint32_t>(Common::GetTimeMs() - s_baseMs);
}

// A kind out of range gives null, the same as a part that is not there.
Gfx::CObject* CDungeonLordModel::GetPart(int kind) const
{
    return IsKind(kind) ? m_apParts[kind].get() : nullptr;
}

const CDataSheet_DungeonLordPart* CDungeonLordModel::GetPartSheet(int kind) const
{
    return IsKind(kind) ? m_apPartSheets[kind] : nullptr;
}

// The legs' sheet stands for the whole body, so without legs there is no body sheet.
const CDataSheet_Model* CDungeonLordModel::GetBodySheet() const
{
    const CDataSheet_DungeonLordPart* legs = m_apPartSheets[kLegs];
    return legs ? legs->Model.Get() : nullptr;
}

// Only remembers the values for parts built later. Parts that already exist are changed by
// SetTeamColor and ChangeOctree.
void CDungeonLordModel::SetColourAndOctree(const Common::Vector3& teamColour, int32_t octree)
{
    m_teamColour = Common::FixedVector3::FromVector3(teamColour);
    m_iOctree = octree;
}

// Starts from a fresh description, so nothing from an earlier object carries over. The colour is
// read back from its fixed-point form, the same value that Serialize stores.
void CDungeonLordModel::FillDesc(Gfx::CObjectDesc& desc) const
{
    desc = Gfx::CObjectDesc();
    desc.m_paintColor = m_teamColour.ToVector3();
    desc.m_bTeamPainter = true;
    desc.m_iOctree = m_iOctree;
}

// Makes one part's object, puts it in its slot and adds its fx. The legs have to be built before
// the other parts, which attach to them. Fx of a former part in the slot are not removed here;
// callers do that first.
void CDungeonLordModel::BuildPart(Gfx::CObjectDesc& desc, const CDataSheet_DungeonLordPart& part)
{
    const int32_t kind = part.Slot;
    if (!IsKind(kind))
        return;
    const CDataSheet_Model* model = part.Model.Get();
    if (kind == kLegs)
    {
        // The legs set the body kind and variant that ApplyUpgrade checks parts against, so
        // building new legs changes which parts fit.
        m_iBodyKind = part.BodyKind;
        m_iVariant = part.ModelVariant;
        // The legs take their files from the model sheet, while other parts name their model file
        // themselves. A missing model leaves both names empty.
        Common::CopyBounded(desc.m_szModelFile, model ? TextOr(model->ModelFile.Get(), "") : "");
        Common::CopyBounded(desc.m_szSkeletonFile, model ? TextOr(model->AnimationSet.Get(), "") : "");
        // Only legs with a skeleton file are animated; the other parts hang on their bones.
        desc.m_bAnimated = desc.m_szSkeletonFile[0] != '\0';
        desc.m_bAttachable = false;
        desc.m_pParent = nullptr;
    }
    else
    {
        Common::CopyBounded(desc.m_szModelFile, TextOr(part.ModelFile.Get(), ""));
        desc.m_szSkeletonFile[0] = '\0';
        desc.m_bAnimated = false;
        desc.m_bAttachable = true;
        desc.m_fRadiusMultiplier = kPartRadius;
        // Null while there are no legs, and the part is then made without being attached.
        desc.m_pParent = GetLegs();
        desc.SetAttachBone1(kLeftPalm);
        desc.SetAttachBone2(kRightPalm);
    }
    std::unique_ptr<Gfx::CObject> object = Gfx::CObject::Create(desc);
    if (desc.m_pParent)
        object->AttachToBone(desc.m_pParent, desc.m_szTrailBone1);
    if (kind == kLegs)
        for (int i = 0; model && i < model->Animations.Count(); ++i)
            if (const CDataSheet_Animations* animation = model->Animations.GetAt(i))
                object->LoadAnimation(animation->File.Get(), animation->Name.Get());
    // A former object in this slot is freed by the move, so anything still pointing to it must be
    // cleared beforehand.
    m_apParts[kind] = std::move(object);
    m_apPartSheets[kind] = &part;
    if (kind == kLegs && m_pOwner)
    {
        // The unit gets a bare pointer while the model keeps ownership. DestroyObject takes it
        // back before the legs are freed.
        m_pOwner->SetObject(m_apParts[kind].get());
        m_pOwner->CountAnimations(model);
    }
    // Every part's fx hangs on the legs.
    Gfx::CObject* legs = GetLegs();
    for (int i = 0; m_pFxManager && legs && i < part.AttachedFx.Count(); ++i)
    {
        const CDataSheet_FXAttached* entry = part.AttachedFx.GetAt(i);
        const CDataSheet_FX* fx = entry ? entry->Fx.Get() : nullptr;
        if (!fx)
            continue;
        Gfx::CFxDesc fxDesc;
        fxDesc.m_bAttach = true;
        Common::CopyBounded(fxDesc.m_szBoneName, TextOr(entry->Bone.Get(), "NO_BONE"));
        Gfx::CFx* made = Gfx::AddFx(fx->File.Get(), m_pFxManager, legs, fxDesc);
        if (!made)
            continue;
        m_pFxManager->AttachFx(made, legs, fxDesc.m_szBoneName);
        // The id is kept, not the pointer, so later calls ask the manager and can cope with an fx
        // that is already gone.
        m_aFxIds.Add(made->m_iId);
    }
}

// Builds the parts in list order, so the legs must come first for the others to have something to
// attach to. The assert only reports a wrong order and building goes on. Empty entries are
// skipped.
void CDungeonLordModel::Create(const Common::Vector3& teamColour, CActorCharacter* owner,
                               const TSheetRefs<CDataSheet_DungeonLordPart>& parts, int32_t octree)
{
    SetColourAndOctree(teamColour, octree);
    m_pOwner = owner;
    Gfx::CObjectDesc desc;
    FillDesc(desc);
    for (int i = 0; i < parts.Count(); ++i)
    {
        const CDataSheet_DungeonLordPart* part = parts.GetAt(i);
        if (!part)
            continue;
        if (part->Slot == kLegs && i != 0)
            Common::ShowAssert(kLegsFirst);
        BuildPart(desc, *part);
    }
}

// Builds a second body from the sheets of another one, with that body's colour index and skin rank
// but its own team colour and octree. It has no owner, so PlayVoice stays silent and ApplyUpgrade
// shows the weapon itself.
void CDungeonLordModel::CreateFromModel(const Common::Vector3& teamColour, const CDungeonLordModel& source,
                                        int32_t octree)
{
    SetColourAndOctree(teamColour, octree);
    m_pOwner = nullptr;
    // Both skin values must be set before the loop, because ApplySkin reads them for each part.
    m_iColourIndex = source.m_iColourIndex;
    m_iSkinRank = source.m_iSkinRank;
    Gfx::CObjectDesc desc;
    FillDesc(desc);
    for (int kind = 1; kind < kPartKinds; ++kind)
    {
        const CDataSheet_DungeonLordPart* part = source.m_apPartSheets[kind];
        if (!part)
            continue;
        if (part->Slot == kLegs && kind != kLegs)
            Common::ShowAssert(kLegsFirst);
        BuildPart(desc, *part);
        ApplySkin(part->Slot);
    }
}

// The colour index picks the set and the skin rank picks the texture within it. Colour 2 with rank
// 1 uses SkinTextures entry 2 and, from that set, entry 1 of each texture list.
void CDungeonLordModel::ApplySkin(int kind)
{
    const CDataSheet_DungeonLordPart* part = GetPartSheet(kind);
    Gfx::CObject* object = GetPart(kind);
    // A part has skin textures when it lists skin sets; a set or rank it lacks leaves it as it is.
    if (!part || !object || m_iColourIndex < 0 || m_iColourIndex >= part->SkinTextures.Count())
        return;
    const CDataSheet_DLTexture* set = part->SkinTextures.GetAt(m_iColourIndex);
    if (!set || m_iSkinRank < 0)
        return;
    // Each list is checked by its own length. With three diffuse textures and one specular, rank 1
    // changes the diffuse texture and leaves the specular one.
    if (m_iSkinRank < set->DiffuseTextures.Count())
        object->SetDiffuseTexture(set->DiffuseTextures.GetAt(m_iSkinRank));
    if (m_iSkinRank < set->SpecularTextures.Count())
        object->SetSpecularTexture(set->SpecularTextures.GetAt(m_iSkinRank));
    if (m_iSkinRank < set->NormalTextures.Count())
        object->SetNormalTexture(set->NormalTextures.GetAt(m_iSkinRank));
}

// The values are kept as well as applied, so a part put on later by SetPart gets the same skin.
void CDungeonLordModel::SetSkin(int32_t colourIndex, int32_t skinRank)
{
    m_iColourIndex = colourIndex;
    m_iSkinRank = skinRank;
    for (int kind = 1; kind < kPartKinds; ++kind)
        ApplySkin(kind);
}

// Dungeon indices count from 1 and setup slots from 0: dungeon 3 reads slot 2. An index outside 1
// to 4 gives colour 0.
int32_t CDungeonLordModel::SetupColourIndex(ISessionHost& host, int32_t dungeonIndex)
{
    const int slot = dungeonIndex - 1;
    return slot >= 0 && slot < 4 ? host.GetPlayerSetup(slot).m_uLordColour : 0;
}

// The caller must pass at least as many words as m_aColourWords holds, since the size is taken
// from the member and not checked.
void CDungeonLordModel::SetColourWords(const int32_t* words)
{
    std::memcpy(m_aColourWords, words, sizeof(m_aColourWords));
}

void CDungeonLordModel::SetTeamColor(const Common::Vector3& colour)
{
    m_teamColour = Common::FixedVector3::FromVector3(colour);
    // Painted from the fixed-point value and not from the argument, so existing parts match those
    // that FillDesc colours later.
    const Common::Vector3 paint = m_teamColour.ToVector3();
    for (int kind = 1; kind < kPartKinds; ++kind)
        Gfx::CObject::SetMaterialVec3(m_apParts[kind].get(), paint, "PAINTCOLOR10");
}

void CDungeonLordModel::SetFxVisible(bool visible)
{
    for (const int32_t id : m_aFxIds)
    {
        Gfx::CFx* fx = m_pFxManager ? m_pFxManager->GetFx(id) : nullptr;
        // Skips fx the manager no longer has and those already in the wanted state, so the nodes
        // are touched only on a change.
        if (!fx || fx->m_bVisible == visible)
            continue;
        fx->m_bVisible = visible;
        if (fx->m_pObject)
            fx->m_pObject->SetNodesVisible(visible);
    }
}

void CDungeonLordModel::ChangeOctree(int32_t from, int32_t to)
{
    // Stored first so that parts and weapons made later go into the new octree too.
    m_iOctree = to;
    for (std::unique_ptr<Gfx::CObject>& part : m_apParts)
        if (part)
            part->ChangeOctree(from, to);
    // The weapon has its own pointer outside the parts array, so the loop above does not reach it.
    if (m_pWeapon)
        m_pWeapon->ChangeOctree(from, to);
    for (const int32_t id : m_aFxIds)
        if (Gfx::CFx* fx = m_pFxManager ? m_pFxManager->GetFx(id) : nullptr; fx && fx->m_pObject)
            fx->m_pObject->ChangeOctree(from, to);
}

// Slots without an object do not count, so a body with no parts is reported as loaded. The weapon
// is not asked.
bool CDungeonLordModel::IsLoaded() const
{
    for (const std::unique_ptr<Gfx::CObject>& part : m_apParts)
        if (part && !part->IsLoaded())
            return false;
    return true;
}

void CDungeonLordModel::UpdateLoading()
{
    for (std::unique_ptr<Gfx::CObject>& part : m_apParts)
        if (part)
            part->Update();
}

// Takes the owning pointer by reference and leaves it empty, so a second call does nothing. Every
// link to the object has to be cut before the reset at the end.
void CDungeonLordModel::DestroyObject(std::unique_ptr<Gfx::CObject>& object, bool detach)
{
    if (!object)
        return;
    if (detach && object->IsAttachable())
        object->DetachFromParent(GetLegs(), false);
    // The owner's render object goes with the legs it was given.
    if (m_pOwner && m_pOwner->GetRenderObject() == object.get())
        m_pOwner->SetObject(nullptr);
    object.reset();
}

void CDungeonLordModel::DestroyWeapon()
{
    DestroyObject(m_pWeapon, true);
}

// Takes the body down: animation, fx, weapon, then parts. With destroyLegs false the legs' object
// and all part sheets stay, and ReplaceLegs relies on those sheets to rebuild the body.
void CDungeonLordModel::Release(bool destroyLegs)
{
    if (m_pOwner)
        m_pOwner->GetAnim().StopAll();
    // The fx go before the parts, because they hang on the legs.
    for (const int32_t id : m_aFxIds)
        if (m_pFxManager)
            m_pFxManager->RemoveFxById(id, kFadeSeconds);
    m_aFxIds.Clear();
    if (m_iWeaponFxId >= 0 && m_pFxManager)
        m_pFxManager->RemoveFx(m_pFxManager->GetFx(m_iWeaponFxId), kFadeSeconds);
    // A value of -1 means there is no weapon fx, so a second Release does not ask for it again.
    m_iWeaponFxId = -1;
    DestroyWeapon();
    // When only the legs are being replaced the weapon sheet stays, and ShowUpgradeWeapon uses it
    // to make the weapon again on the new legs.
    if (destroyLegs)
        m_pWeaponSheet = nullptr;
    DestroyParts(destroyLegs);
}

void CDungeonLordModel::DestroyParts(bool destroyLegs)
{
    // Counts down so that the parts above the legs can be detached while the legs still exist.
    for (int kind = kPartKinds - 1; kind >= 0; --kind)
    {
        if (!m_apParts[kind] || (kind == kLegs && !destroyLegs))
            continue;
        DestroyObject(m_apParts[kind], kind != kLegs);
        // The sheets are forgotten only in a full release. Otherwise they are the record of which
        // parts to build again.
        if (destroyLegs)
            m_apPartSheets[kind] = nullptr;
    }
}

// Returns the sheet that was replaced. Null means that the slot was empty, that the same sheet was
// already on, or that the kind is out of range.
const CDataSheet_DungeonLordPart* CDungeonLordModel::SetPart(const CDataSheet_DungeonLordPart& part)
{
    const int32_t kind = part.Slot;
    if (!IsKind(kind))
        return nullptr;
    const CDataSheet_DungeonLordPart* before = m_apPartSheets[kind];
    if (before != &part)
    {
        if (kind == kLegs)
            ReplaceLegs(part);
        else
            ReplacePart(part);
    }
    // Applied even if the sheet did not change. A newly built object has only its own textures and
    // needs the skin put on.
    ApplySkin(kind);
    return before == &part ? nullptr : before;
}

// New legs mean a new body, since every other part and its fx hang on them. What the unit was
// doing is saved first, the parts are rebuilt from their sheets, and the saved state is put back.
void CDungeonLordModel::ReplaceLegs(const CDataSheet_DungeonLordPart& part)
{
    SAnimRecord playing;
    Common::Quaternion rotation = Common::Quaternion::Identity();
    CActorWeapon* hand = m_pOwner ? m_pOwner->GetHand(0) : nullptr;
    char bone[Gfx::CObjectDesc::kBoneNameSize] = {};
    if (m_pOwner)
    {
        // Animation and rotation must be read before Release, which stops all animations, and
        // before the old legs lose their place as render object.
        playing = m_pOwner->GetAnim().GetCurrent();
        rotation = m_pOwner->GetRenderLink().GetRotation();
        m_pOwner->DetachFxLinks();
        // The bone name is copied out, as it is needed at the end to put the held object back
        // where it was.
        if (const Gfx::CObject* held = hand ? hand->GetObject() : nullptr)
            Common::CopyBounded(bone, held->GetBone());
    }
    // Taken out of the slot and kept alive, because the new legs copy their effects from them
    // during the rebuild.
    std::unique_ptr<Gfx::CObject> oldLegs = std::move(m_apParts[kLegs]);
    Release(false);
    // Set after Release and before the loop, so the new legs are built in the same pass as the
    // parts that were kept.
    m_apPartSheets[kLegs] = &part;
    Gfx::CObjectDesc desc;
    FillDesc(desc);
    for (int kind = 1; kind < kPartKinds; ++kind)
    {
        if (!m_apPartSheets[kind])
            continue;
        BuildPart(desc, *m_apPartSheets[kind]);
        if (kind == kLegs && oldLegs && m_apParts[kLegs])
            m_apParts[kLegs]->CopyEffectsFrom(*oldLegs);
    }
    // Freed only now: the effects have been copied, and building the new legs gave the owner its
    // new render object.
    oldLegs.reset();
    if (!m_pOwner)
        return;
    m_pOwner->GetRenderLink().SetRotation(rotation);
    // Only a looping animation is started again; one that plays once is not repeated on the new
    // body.
    if (playing.m_uAnimationId != 0 && (playing.m_iFlags & SAnimPlayerState::kLoop))
        m_pOwner->GetAnim().Play(playing.m_uAnimationId, playing.m_iFlags, playing.m_fSpeed, 0.0f);
    // The unit's own fx go back on the new body too, and so does what its hand holds.
    m_pOwner->ReattachFx();
    if (hand && hand->GetObject())
        hand->Reattach(bone);
}

// For every kind but the legs. The old object and its fx go first, then the new part is built on
// the existing legs.
void CDungeonLordModel::ReplacePart(const CDataSheet_DungeonLordPart& part)
{
    const int32_t kind = part.Slot;
    DestroyObject(m_apParts[kind], true);
    // The fx the kind's former sheet made go, one per entry.
    const CDataSheet_DungeonLordPart* before = m_apPartSheets[kind];
    for (int i = 0; before && m_pFxManager && i < before->AttachedFx.Count(); ++i)
    {
        const CDataSheet_FXAttached* entry = before->AttachedFx.GetAt(i);
        const CDataSheet_FX* sheet = entry ? entry->Fx.Get() : nullptr;
        const char* file = sheet ? TextOr(sheet->File.Get(), "") : "";
        // The stored ids do not tell which part made an fx, so it is found by its file name. Only
        // one goes per entry: if two parts use the same file and the ids are 5 and 9, one entry
        // removes 5 and leaves 9.
        for (int32_t at = 0; sheet && at < m_aFxIds.Count(); ++at)
        {
            Gfx::CFx* fx = m_pFxManager->GetFx(m_aFxIds[at]);
            if (!fx || std::strncmp(FxFileOf(*fx), file, kFxNameSize - 1) != 0)
                continue;
            m_pFxManager->RemoveFx(fx, kFadeSeconds);
            m_aFxIds.RemoveAt(at);
            break;
        }
    }
    m_apPartSheets[kind] = &part;
    Gfx::CObjectDesc desc;
    FillDesc(desc);
    BuildPart(desc, part);
}

// Looks for a part of the same slot in the applied upgrades that suits the candidate's body kind
// or has body kind 2. The break leaves only the inner loop, so a later upgrade overrides an
// earlier one. Without a match the candidate itself is returned.
const CDataSheet_DungeonLordPart*
CDungeonLordModel::ReplaceByApplied(const CDataSheet_DungeonLordPart& candidate) const
{
    const CDataSheet_DungeonLordPart* chosen = &candidate;
    for (const CDataSheet_DungeonLordUpgrade* applied : m_aUpgrades)
        for (int i = 0; applied && i < applied->Parts.Count(); ++i)
        {
            const CDataSheet_DungeonLordPart* part = applied->Parts.GetAt(i);
            if (part && part->Slot == candidate.Slot &&
                (part->BodyKind == candidate.BodyKind || part->BodyKind == 2))
            {
                chosen = part;
                break;
            }
        }
    return chosen;
}

// Puts on the parts of the upgrade that fit this body, records it, and then brings scale and
// weapon into line with the result.
void CDungeonLordModel::ApplyUpgrade(const CDataSheet_DungeonLordUpgrade& upgrade)
{
    const int32_t kind = upgrade.UpgradeKind;
    // Kinds 7 to 9 ignore the body kind and use the small scale; from 10 on the full scale
    // returns. Lower kinds leave the scale alone.
    const bool anyBody = kind >= 7 && kind <= 9;
    const float scaleBefore = m_fScale;
    if (anyBody)
        m_fScale = kSmallScale;
    else if (kind >= 10)
        m_fScale = kFullScale;
    // Legs and variant are remembered because SetPart may replace the legs in the loop, and the
    // steps after it depend on whether that happened.
    const Gfx::CObject* legsBefore = GetLegs();
    const int32_t variantBefore = m_iVariant;
    for (int i = 0; i < upgrade.Parts.Count(); ++i)
    {
        const CDataSheet_DungeonLordPart* part = upgrade.Parts.GetAt(i);
        if (!part)
            continue;
        // These kinds take the version of the part that an applied upgrade already brought, so
        // earlier upgrades are not undone.
        if (anyBody)
            part = ReplaceByApplied(*part);
        // A part with body kind 2 fits every body except kind 1. Body kind 0 thus takes parts of
        // kind 0 and 2, and body kind 1 only those of kind 1. Both checks read the current
        // members, so parts listed after new legs are tested against the new body.
        const bool bodyFits =
            anyBody || part->BodyKind == m_iBodyKind || (part->BodyKind == 2 && m_iBodyKind != 1);
        const bool variantFits = part->Variant == 1 || part->Variant == m_iVariant;
        if (bodyFits && variantFits)
            SetPart(*part);
    }
    // Each upgrade is recorded once, even if applied again. It is added before the next step so
    // that its own parts are searched as well.
    if (m_aUpgrades.Find(&upgrade) < 0)
        m_aUpgrades.Add(&upgrade);
    // New legs of another variant need the matching slot 9 part. Every applied upgrade is
    // searched, the first match in each is put on, and the latest upgrade has the last word.
    if (m_iVariant != variantBefore)
        for (const CDataSheet_DungeonLordUpgrade* applied : m_aUpgrades)
            for (int i = 0; i < applied->Parts.Count(); ++i)
            {
                const CDataSheet_DungeonLordPart* part = applied->Parts.GetAt(i);
                if (part && part->Slot == 9 && part->Variant == m_iVariant)
                {
                    SetPart(*part);
                    break;
                }
            }
    // New legs take the scale as well: they are made at 1.0.
    Gfx::CObject* legs = GetLegs();
    if (legs && (m_fScale != scaleBefore || legs != legsBefore))
        legs->GetLink().SetScale(m_fScale);
    // Only a body without an owner makes its weapon here. This follows the scaling, because
    // MakeWeapon copies the scale of the legs.
    if (!m_pOwner)
        ShowUpgradeWeapon(upgrade, legsBefore);
}

// Makes the weapon when the upgrade brings a different one, or when the legs changed under a
// weapon already chosen. An upgrade without a weapon keeps the current sheet.
void CDungeonLordModel::ShowUpgradeWeapon(const CDataSheet_DungeonLordUpgrade& upgrade,
                                          const Gfx::CObject* oldLegs)
{
    const CDataSheet_Weapon* weapon = upgrade.Weapon.Get();
    const bool sameWeapon = !weapon || weapon == m_pWeaponSheet;
    const bool sameBody = !m_pWeaponSheet || GetLegs() == oldLegs;
    if (sameWeapon && sameBody)
        return;
    // If only the body changed, replacing the legs has already destroyed the weapon and the stored
    // sheet is enough to make it again.
    if (weapon)
    {
        DestroyWeapon();
        m_pWeaponSheet = weapon;
    }
    MakeWeapon();
}

// Does nothing without a weapon sheet or legs, so it can be called for a body that has neither.
void CDungeonLordModel::MakeWeapon()
{
    Gfx::CObject* legs = GetLegs();
    if (!m_pWeaponSheet || !legs)
        return;
    Gfx::CObjectDesc desc;
    desc.m_fRadiusMultiplier = kPartRadius;
    desc.m_bAttachable = true;
    desc.m_pParent = legs;
    desc.m_paintColor = legs->GetPaintColor();
    desc.m_iOctree = m_iOctree;
    Common::CopyBounded(desc.m_szModelFile, TextOr(m_pWeaponSheet->ModelFile.Get(), ""));
    // No bones listed: the two weapon bones; one: that bone; more: the first two.
    const int32_t bones = m_pWeaponSheet->AttachBones.Count();
    desc.SetAttachBone1(bones == 0 ? CActorWeapon::kDefaultBones[0] : m_pWeaponSheet->AttachBones.GetAt(0));
    desc.SetAttachBone2(bones == 0   ? CActorWeapon::kDefaultBones[1]
                        : bones == 1 ? ""
                                     : m_pWeaponSheet->AttachBones.GetAt(1));
    if (m_pWeapon)
    {
        Common::ShowAssert("already have a weapon");
        DestroyWeapon();
    }
    m_pWeapon = Gfx::CObject::Create(desc);
    m_pWeapon->AttachToBone(legs, desc.m_szTrailBone1);
    // The weapon is its own object and would otherwise keep its own size on a scaled body.
    m_pWeapon->GetLink().SetScale(legs->GetLink().GetScale());
    const CDataSheet_FX* fx = m_pWeaponSheet->Fx.Get();
    if (!fx || !m_pFxManager)
        return;
    Gfx::CFxDesc fxDesc;
    fxDesc.m_offset = {float(m_pWeaponSheet->FxOffsetX), float(m_pWeaponSheet->FxOffsetY),
                       float(m_pWeaponSheet->FxOffsetZ)};
    fxDesc.m_bAttach = m_pWeaponSheet->FxBoneValue != 0;
    Common::CopyBounded(fxDesc.m_szBoneName, TextOr(m_pWeaponSheet->FxBone.Get(), "NO_BONE"));
    if (Gfx::CFx* made = Gfx::AddFx(fx->File.Get(), m_pFxManager, m_pWeapon.get(), fxDesc))
        m_iWeaponFxId = made->m_iId;
}

// Speaks one line at a time: a request that comes before the last line and its gap are over is
// dropped, not queued. A kind outside the table or a body without an owner is silent too.
void CDungeonLordModel::PlayVoice(EDLVoice kind)
{
    const uint32_t clock = GetVoiceClock();
    // The first request of a run (clock and next time both 0) speaks at once.
    if (clock < m_uNextVoiceMs || kind < 0 || kind >= EDLVoice(std::size(kVoiceLines)) || !m_pOwner)
        return;
    ISessionHost& host = m_pOwner->GetSession().GetHost();
    const SVoiceLine& line = kVoiceLines[kind];
    const uint32_t variant = host.GetCosmeticRandom().Rand32Range(line.m_uVariants, 1);
    char name[32];
    // The variant is written with two digits, so "dl_grab_" with 5 gives "dl_grab_05". The longest
    // prefix has 14 characters, which leaves ample room in the 32 bytes.
    std::snprintf(name, sizeof(name), "%s%02u", line.m_szPrefix, variant);
    const CActorDungeon* dungeon = m_pOwner->GetSession().GetDungeon(m_pOwner->GetCurrentDungeon());
    const uint32_t length = host.Play3DVoice(name, dungeon ? dungeon->GetOctreeIndex() : -1,
                                             m_pOwner->GetPosition(), 1.0f, 250.0f, 10000.0f);
    // The length returned by the host is added to a clock in milliseconds. A line of 1500 started
    // at 12000 blocks others until 13500 plus the gap.
    m_uNextVoiceMs = clock + length + kVoiceGapMs;
}

// Writes and reads through the same calls, so their order is the saved format and must stay the
// same for both. Sheets are stored as ids and objects are not stored at all; after reading they
// are built anew.
void CDungeonLordModel::Serialize(CActorCharacter* owner, ZorRenderer::Serializer& s)
{
    ZorRenderer::SerializationManager& manager = s.GetManager();
    // The owner by its object id; reading takes the unit that reads the body.
    int64_t ownerId =
        s.IsReading()
            ? 0
            : manager.GetObjectId(owner, ZorRenderer::SerializationManager::TypeTag<CActorCharacter>());
    s.SerializeInt64(&ownerId);
    s.SerializeFixedVec3(&m_teamColour);
    s.SerializeInteger(&m_iBodyKind);
    s.SerializeInteger(&m_iVariant);
    s.SerializeInteger(&m_iColourIndex);
    s.SerializeInteger(&m_iSkinRank);
    s.SerializeInteger(&m_iOctree);
    uint32_t upgrades = static_cast<uint32_t>(m_aUpgrades.Count());
    s.SerializeUInt(&upgrades);
    if (s.HasFailed())
        return;
    // The count comes from the data, so it is checked before it drives the loop and before the
    // existing body is released.
    if (s.IsReading() && (upgrades > kMaxSavedUpgrades || !manager.CheckCount(upgrades, 4, 4)))
    {
        s.Fail("a dungeon lord's upgrade count is out of range");
        return;
    }
    if (s.IsReading())
    {
        // Release has to run while the former owner is still set, because it stops that unit's
        // animations and clears its render object.
        Release(true);
        m_pOwner = owner;
        m_aUpgrades.Clear();
    }
    for (uint32_t i = 0; i < upgrades && !s.HasFailed(); ++i)
    {
        const CDataSheet_DungeonLordUpgrade* upgrade = s.IsReading() ? nullptr : m_aUpgrades[int32_t(i)];
        // An id of 0 stands for no sheet, and is also written when there is no sheet manager.
        int32_t id = upgrade && m_pSheets ? m_pSheets->SheetNameToId(upgrade->GetName()) : 0;
        s.SerializeInteger(&id);
        if (!s.IsReading())
            continue;
        // An id that names no upgrade reads as none.
        upgrade = Gnar::GetSheetById<CDataSheet_DungeonLordUpgrade>(m_pSheets, id);
        // Repeated ids are taken once, so ids 12, 12, 15 give two upgrades and not three.
        if (upgrade && m_aUpgrades.Find(upgrade) < 0)
            m_aUpgrades.Add(upgrade);
    }
    // The parts are taken only once all of them are read: a body cut short keeps none it has
    // no object for.
    const CDataSheet_DungeonLordPart* read[kPartKinds] = {};
    // One id is stored for every kind, empty slots included, so the position alone tells the kind
    // and no count is needed.
    for (int kind = 1; kind < kPartKinds && !s.HasFailed(); ++kind)
    {
        const CDataSheet_DungeonLordPart* part = m_apPartSheets[kind];
        int32_t id = part && m_pSheets ? m_pSheets->SheetNameToId(part->GetName()) : 0;
        s.SerializeInteger(&id);
        if (!s.IsReading())
            continue;
        // A part that names no sheet, or a sheet of another kind, reads as no part.
        part = id != 0 ? Gnar::GetSheetById<CDataSheet_DungeonLordPart>(m_pSheets, id) : nullptr;
        read[kind] = part && part->Slot == kind ? part : nullptr;
    }
    if (s.HasFailed())
        return;
    if (!s.IsReading())
    {
        SetSkin(m_iColourIndex, m_iSkinRank);
        return;
    }
    for (int kind = 1; kind < kPartKinds; ++kind)
        m_apPartSheets[kind] = read[kind];
    BuildSavedParts();
}

// Builds in order of kind, for which the sheets must already be in place. Building the legs sets
// body kind and variant from their sheet again and hands the new object to the owner.
void CDungeonLordModel::BuildSavedParts()
{
    for (int kind = 1; kind < kPartKinds; ++kind)
    {
        if (!m_apPartSheets[kind])
            continue;
        Gfx::CObjectDesc desc;
        FillDesc(desc);
        BuildPart(desc, *m_apPartSheets[kind]);
    }
}
} // namespace Gnar

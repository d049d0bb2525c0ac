// CFxManager: launching, finding, stopping and removing effects.
#include "Src/Gfx/FxManager.h"

#include <algorithm>

#include "Common/Assert.h"
#include "Common/Logger.h"
#include "Common/Serialization/Serializer.h"
#include "Common/Utils/StringBuffer.h"
#include "ZorRenderer/RenderThread.h"

namespace Gnar::Gfx
{
namespace
{
// The rotation an effect keeps for its orientation mode (x, y, z, w).
Common::Quaternion OrientationRotation(int32_t mode)
{
    switch (mode)
    {
    case 2:
        return {0.5f, 0.5f, 0.5f, 0.5f};
    case 3:
        return {0.5f, 0.5f, 0.5f, -0.5f};
    case 4:
        return {0.0f, 0.0f, 0.0f, 1.0f};
    case 5:
        return {0.5f, 0.5f, -0.5f, -0.5f};
    case 6:
        return {0.5f, -0.5f, 0.5f, 0.5f};
    case 7:
        return {1.0f, 0.0f, 0.0f, 0.0f};
    // Mode 1, which a CFxDesc starts with, has no case and lands here. The all-zero quaternion has
    // length 0 and is no rotation, unlike the identity that mode 4 gives.
    default:
        return {0.0f, 0.0f, 0.0f, 0.0f};
    }
}
// The bytes of one saved effect: file 256, id 4, owner 2, place 24 + 16, scale 4, and the
// description's octree 4, offset 12, mode 4, fade 4, five flags and its bone 32.
constexpr uint64_t kSavedFxBytes = 256 + 4 + 2 + 24 + 16 + 4 + 4 + 12 + 4 + 4 + 5 + CFxDesc::kBoneNameSize;
constexpr int32_t kFileSize = 256;

// Sets a flag for as long as it lives, then puts back what it held.
class CFlagScope
{
public:
    // m_bBefore copies the flag in the initialiser list, before the body overwrites it. A flag
    // that was already true therefore stays true after the scope ends.
    CFlagScope(bool& flag, bool value) : m_rFlag(flag), m_bBefore(flag) { m_rFlag = value; }
    ~CFlagScope() { m_rFlag = m_bBefore; }
    CFlagScope(const CFlagScope&) = delete;
    CFlagScope& operator=(const CFlagScope&) = delete;

private:
    bool& m_rFlag;
    bool m_bBefore;
};
} // namespace

// The staging copy of one effect for both directions: filled from a live effect to write it, or
// read whole before Restore puts anything in the list.
struct CFxManager::SSavedFx
{
    char m_szFile[kFileSize] = {};
    int32_t m_iId = 0;
    uint16_t m_uOwner = 0;
    Common::FixedVector3 m_position;
    Common::Quaternion m_rotation;
    float m_fScale = 1.0f;
    CFxDesc m_desc;
};

CFxManager::CFxManager(int capacity)
{
    // A negative capacity counts as 0, since cast to size_t it would be a huge number and reserve
    // would throw. The list still grows past the reserved room.
    m_fx.reserve(size_t(std::max(capacity, 0)));
}

CFxManager::~CFxManager() = default;

CFx* CFxManager::GetFx(int32_t id) const
{
    // A linear search that dereferences each entry without a null check; it relies on
    // RemoveFinishedFx closing its gaps before it returns.
    for (const std::unique_ptr<CFx>& fx : m_fx)
        if (fx->m_iId == id)
            return fx.get();
    return nullptr;
}

void CFxManager::RemoveFxById(int32_t id, float fadeTime)
{
    if (CFx* fx = GetFx(id))
        RemoveFx(fx, fadeTime);
}

void CFxManager::RemoveFx(CFx* fx, float fadeTime)
{
    if (!fx)
        return;
    // Cleared ahead of the state check, so an effect that is already fading is also left out of
    // the next save.
    fx->m_desc.m_bPersistent = false;
    // A non-zero own time replaces the caller's, even a caller's 0: with 2.0 in the description, a
    // call with 0 still fades over 2.0. A negative own time fails the test for a fade below and
    // removes the effect without one.
    if (fx->m_desc.m_fFadeTime != 0.0f)
        fadeTime = fx->m_desc.m_fFadeTime;
    // An effect already fading or marked for removal keeps its state, so a second call cannot
    // restart its fade.
    if (fx->m_iState != CFx::STATE_PLAYING && fx->m_iState != CFx::STATE_ENDED)
        return;
    const bool listed =
        std::any_of(m_fx.begin(), m_fx.end(), [fx](const auto& held) { return held.get() == fx; });
    if (!listed)
    {
        Common::ShowAssert("FX already removed! (maybe you try to remove a fx you already fade out ?");
        return;
    }
    if (fadeTime > 0.0f && fx->m_pObject)
    {
        fx->m_fFadeOut = fadeTime;
        fx->m_iState = CFx::STATE_FADING;
        return;
    }
    fx->m_iState = CFx::STATE_REMOVE;
}

void CFxManager::RemoveFinishedFx()
{
    // Each pass moves an effect one step at most: a fading one is marked in the first pass and
    // deleted in the second, while one already in STATE_REMOVE is deleted at once. Entries in
    // other states stay.
    for (std::unique_ptr<CFx>& fx : m_fx)
    {
        if (fx->m_iState == CFx::STATE_FADING)
            fx->m_iState = CFx::STATE_REMOVE; // no particles to wait for
        else if (fx->m_iState == CFx::STATE_REMOVE)
            fx.reset();
    }
    // Close the gaps by moving the last effect into each, as the list always has.
    for (size_t i = 0; i < m_fx.size();)
    {
        if (m_fx[i])
        {
            ++i;
            continue;
        }
        // The index does not advance here, because the entry moved in may itself be empty. With A,
        // null, C, null the gap at 1 first takes the last null, then C, leaving A, C. The order of
        // the list is not kept.
        m_fx[i] = std::move(m_fx.back());
        m_fx.pop_back();
    }
}

void CFxManager::Clear()
{
    m_fx.clear();
}

CFx* CFxManager::Append(std::unique_ptr<CFx> fx)
{
    // While restoring, ids run 2147483647, 2147483646 and so on, and m_iNextFxId does not move.
    // Restore then overwrites the id of each effect it makes with the saved one.
    fx->m_iId = m_bRestoring ? m_iRestoredFxId-- : m_iNextFxId++;
    m_fx.push_back(std::move(fx));
    return m_fx.back().get();
}

bool CFxManager::AttachFx(CFx* fx, CObject* object, const char* bone)
{
    if (!fx || !fx->m_pObject || !object)
        return false;
    CObject& own = *fx->m_pObject;
    // Attaching again to the present parent passes this test; a different parent has to be left
    // through DetachFx first.
    if (own.GetParent() && own.GetParent() != object)
    {
        Common::ShowAssert("fx already have a different parent");
        return false;
    }
    own.SetAttachable(true);
    // In the world the carrier's child list holds the fx's link at the bone and offset.
    CObject::SBonePlacement placement;
    placement.m_offset = fx->m_desc.m_offset;
    placement.m_uMode = 3;
    placement.m_bLocalPosition = fx->m_desc.m_bLocalPosition;
    placement.m_bGlobalScale = fx->m_desc.m_bGlobalScale;
    own.AttachToBone(object, bone, placement);
    return true;
}

uint16_t CFxManager::DetachFx(CFx* fx, bool dropFromOwner)
{
    if (!fx)
        return 0;
    if (fx->m_pObject && fx->m_pObject->GetParent())
        fx->m_pObject->DetachFromParent(fx->m_pObject->GetParent(), true);
    fx->m_desc.m_bAttach = false;
    // A return of 0 does not prove that there is no owner: without dropFromOwner the effect keeps
    // m_uOwner and 0 comes back all the same.
    if (!dropFromOwner)
        return 0;
    const uint16_t owner = fx->m_uOwner;
    fx->m_uOwner = 0;
    return owner;
}

void CFxManager::HideFx(int32_t id)
{
    CFx* fx = GetFx(id);
    if (!fx || !fx->m_bVisible)
        return;
    fx->m_bVisible = false;
    if (fx->m_pObject)
        fx->m_pObject->SetNodesVisible(false);
}

void CFxManager::ShowFx(int32_t id)
{
    CFx* fx = GetFx(id);
    if (!fx || fx->m_bVisible)
        return;
    fx->m_bVisible = true;
    if (fx->m_pObject)
        fx->m_pObject->SetNodesVisible(true);
}

void CFxManager::SetFxColor(int32_t id, const Common::Vector3& colour)
{
    if (CFx* fx = GetFx(id))
        fx->m_colour = colour;
}

void CFxManager::SetFxRadius(int32_t id, float radius)
{
    CFx* fx = GetFx(id);
    if (!fx)
        return;
    fx->m_fRadius = radius;
    ZorRenderer::RenderThread* thread = ZorRenderer::RenderThread::GetInstance();
    // The radius is stored in any case, but without an object or a running render thread the link
    // is not changed.
    if (fx->m_pObject && thread && thread->IsRunning())
        thread->ChangeLinkRadius(&fx->GetLink(), radius);
}

void CFxManager::Serialize(ZorRenderer::Serializer& s, const CarrierLookup& carrierOf)
{
    // Restore refuses ids that are not below m_iNextFxId, so with the initial -1 every saved
    // effect would be skipped. The assertion only reports; the run goes on.
    if (m_iNextFxId < 1)
        Common::ShowAssert("NextFxId must be set before serialization");
    const bool reading = s.IsReading();
    uint32_t count = 0;
    // This must count by the same test as the writing loop below, since the reader takes exactly
    // this many entries.
    if (!reading)
        for (const std::unique_ptr<CFx>& fx : m_fx)
            count += fx->m_desc.m_bPersistent ? 1 : 0;
    s.SerializeUInt(&count);
    if (s.HasFailed())
        return;
    if (!reading)
    {
        for (const std::unique_ptr<CFx>& fx : m_fx)
        {
            if (!fx->m_desc.m_bPersistent)
                continue;
            SSavedFx saved;
            Common::CopyBounded(saved.m_szFile, fx->m_pObject->GetDesc().m_szModelFile);
            saved.m_iId = fx->m_iId;
            saved.m_uOwner = fx->m_uOwner;
            // The place comes from the link, not from m_position and m_rotation, which AddFx fills
            // at launch.
            saved.m_position = fx->GetLink().GetPosition();
            saved.m_rotation = fx->GetLink().GetRotation();
            saved.m_fScale = fx->m_fScale;
            saved.m_desc = fx->m_desc;
            SerializeSaved(s, saved);
        }
        return;
    }
    // The count just read is checked at 367 bytes per effect before the loop relies on it. A field
    // added to SerializeSaved has to be added to kSavedFxBytes too.
    if (!s.GetManager().CheckCount(count, kSavedFxBytes, sizeof(CFx)))
        return;
    // Makes Append hand out the descending ids inside Restore, so reading leaves the next id as it
    // was; the flag goes back on every way out.
    const CFlagScope restoring(m_bRestoring, true);
    for (uint32_t i = 0; i < count && !s.HasFailed(); ++i)
    {
        SSavedFx saved;
        SerializeSaved(s, saved);
        if (!s.HasFailed())
            Restore(saved, carrierOf);
    }
}

void CFxManager::SerializeSaved(ZorRenderer::Serializer& s, SSavedFx& saved)
{
    // One sequence serves reading and writing, so the order and widths of these calls are the
    // saved format.
    s.SerializeName(saved.m_szFile, kFileSize);
    s.SerializeInteger(&saved.m_iId);
    s.SerializeInt16(&saved.m_uOwner);
    s.SerializeFixedVec3(&saved.m_position);
    s.SerializeVec4(&saved.m_rotation);
    s.SerializeFloat(&saved.m_fScale);
    CFxDesc& desc = saved.m_desc;
    s.SerializeInteger(&desc.m_iOctree);
    s.SerializeVec3(&desc.m_offset);
    s.SerializeInteger(&desc.m_iOrientationMode);
    s.SerializeFloat(&desc.m_fFadeTime);
    s.SerializeBool(&desc.m_bLocalPosition);
    s.SerializeBool(&desc.m_bUpdateUnattached);
    s.SerializeBool(&desc.m_bAttach);
    s.SerializeBool(&desc.m_bGlobalScale);
    s.SerializeBool(&desc.m_bPersistent);
    s.SerializeName(desc.m_szBoneName, CFxDesc::kBoneNameSize);
}

void CFxManager::Restore(const SSavedFx& saved, const CarrierLookup& carrierOf)
{
    // With a next id of 10, a saved 9 is accepted and a saved 10 refused, as Append would later
    // give 10 to another effect.
    if (saved.m_iId >= m_iNextFxId)
    {
        Common::ShowAssert("A fx id greater than NextFxId has been read.");
        return;
    }
    // Ids start at 1 and are never given twice.
    if (saved.m_iId < 1 || GetFx(saved.m_iId))
    {
        LogMessage(LOG_POS, "Saved fx %d skipped: its id is not free", static_cast<int>(saved.m_iId));
        return;
    }
    // AddFx would assert on an effect with neither owner nor octree, so it is dropped quietly
    // here.
    if (!saved.m_uOwner && saved.m_desc.m_iOctree < 0)
        return;
    // Calling an empty std::function throws, hence the test of carrierOf. A null carrier makes
    // AddCharacterFx return null, and the effect is skipped below.
    CObject* carrier = saved.m_uOwner && carrierOf ? carrierOf(saved.m_uOwner) : nullptr;
    CFx* fx = saved.m_uOwner ? AddCharacterFx(saved.m_desc, this, saved.m_szFile, carrier, saved.m_uOwner)
                             : AddFx(saved.m_szFile, this, nullptr, saved.m_desc);
    if (!fx)
    {
        Common::ShowAssert("Could not create fx in serialization");
        return;
    }
    fx->m_iId = saved.m_iId;
    // AddCharacterFx records the owner only with the attach flag; an effect saved detached but
    // still owned gets its owner back here.
    fx->m_uOwner = saved.m_uOwner;
    // Only an effect without an owner returns to its saved place; an owned one stays where its
    // carrier put it.
    if (!saved.m_uOwner)
    {
        fx->GetLink().SetPosition(saved.m_position);
        fx->GetLink().SetRotation(saved.m_rotation);
    }
    if (!saved.m_desc.m_bAttach || !saved.m_uOwner)
        fx->m_fScale = saved.m_fScale;
}

CFx* AddFx(const char* fileName, CFxManager* manager, CObject* carrier, const CFxDesc& desc)
{
    if (!fileName || !*fileName || !manager)
        return nullptr;
    Common::Vector3 position = desc.m_offset;
    // The offset is added without turning it by the carrier's rotation: a carrier at (100, 0, 50)
    // and an offset of (0, 20, 0) give (100, 20, 50).
    if (carrier)
        position = position.Plus(carrier->GetLink().GetPosition().ToVector3());
    const int32_t octree = carrier ? carrier->GetDesc().m_iOctree : desc.m_iOctree;
    if (octree < 0)
    {
        Common::ShowAssert(
            "Octree has not been set in AddFx. Unless the parent object is not null, you have to "
            "specified an octree index.");
        return nullptr;
    }
    CObjectDesc objectDesc;
    Common::CopyBounded(objectDesc.m_szModelFile, fileName);
    objectDesc.m_position = Common::FixedVector3::FromVector3(position);
    objectDesc.m_iOctree = octree;

    auto fx = std::make_unique<CFx>();
    fx->m_desc = desc;
    // Keeps the octree really used, so an effect launched on a carrier but without an owner can be
    // restored later with no carrier.
    fx->m_desc.m_iOctree = octree;
    fx->m_pObject = CObject::Create(objectDesc);
    fx->m_pObject->GetLink().SetRotation(Common::Quaternion::Identity());
    fx->m_position = objectDesc.m_position;
    fx->m_rotation = OrientationRotation(desc.m_iOrientationMode);
    return manager->Append(std::move(fx));
}

CFx* AddCharacterFx(const CFxDesc& desc, CFxManager* manager, const char* fileName, CObject* carrier,
                    uint16_t character)
{
    if (!carrier)
        return nullptr;
    CFx* fx = AddFx(fileName, manager, carrier, desc);
    // Without the attach flag the effect is only placed at the carrier: it gets no owner and does
    // not hang on a bone.
    if (!fx || !desc.m_bAttach)
        return fx;
    fx->m_uOwner = character;
    manager->AttachFx(fx, carrier, desc.m_szBoneName);
    return fx;
}
} // namespace Gnar::Gfx

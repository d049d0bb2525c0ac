// CObject: making render objects, their motion actors and animations; the loading list.
#include "Src/Gfx/Object.h"

#include <algorithm>
#include <cstdio>

#include "Common/Assert.h"
#include "Common/Logger.h"
#include "Src/Game/Game.h"
#include "Src/Gfx/World.h"
#include "ZorRenderer/AnimManager.h"
#include "ZorRenderer/CHavokChildListModifier.h"
#include "ZorRenderer/DrawGeometry.h"
#include "ZorRenderer/MotionActor.h"
#include "ZorRenderer/RenderThread.h"
#include "ZorRenderer/SkeletonAnimSet.h"

namespace Gnar::Gfx
{
namespace
{
// The objects still loading, newest first.
std::vector<CObject*>& LoadingObjects()
{
    static std::vector<CObject*> s_loading;
    return s_loading;
}

// The render thread that loads for the manager: the running one it is registered with.
ZorRenderer::RenderThread* LoadingThreadOf(const ZorRenderer::CAnimManager& manager)
{
    ZorRenderer::RenderThread* thread = ZorRenderer::RenderThread::GetInstance();
    return thread && thread->GetAnimManager() == &manager && thread->IsRunning() ? thread : nullptr;
}

// The objects whose link a world octree holds.
std::vector<CObject*>& WorldObjects()
{
    static std::vector<CObject*> s_objects;
    return s_objects;
}

void LeaveLoadingList(const CObject* object)
{
    std::vector<CObject*>& loading = LoadingObjects();
    const auto found = std::find(loading.begin(), loading.end(), object);
    if (found != loading.end())
        loading.erase(found);
}
} // namespace

CObject::CObject(const CObjectDesc& desc)
    : m_desc(desc), m_iOctree(desc.m_iOctree), m_bPainterSteps(desc.m_bTeamColour)
{
    const bool animated = desc.m_bAnimated && desc.m_szAnimationFile[0] != '\0';
    TakeWorldLink();
    m_pLink->SetPosition(desc.m_position);
    CheckRadiusMultiplier();
    if (m_pOctree)
        m_pLink->SetRotation(Common::Quaternion::Identity());
    if (!animated)
    {
        m_bLoaded = IsLinkReady();
        return;
    }
    m_pMotionActor = std::make_unique<ZorRenderer::CMotionActor>(m_pLink);
    ZorRenderer::CAnimManager& manager = ZorRenderer::CAnimManager::GetInstance();
    m_uAnimationKey = manager
                          .RetrieveSkeletonAnimSet(LoadingThreadOf(manager), desc.m_szAnimationFile, m_pLink,
                                                   m_pMotionActor.get(), &m_readyQuery)
                          ->GetKey();
}

void CObject::CheckRadiusMultiplier()
{
    const float factor = m_desc.m_fRadiusMultiplier;
    if (factor <= 0.1f)
        Common::ShowAssert("Radius multiplier is suspiciously small");
    if (factor >= 20.0f)
        Common::ShowAssert("Radius multiplier is suspiciously big");
}

void CObject::TakeWorldLink()
{
    const CWorld* world = CGame::GetInstance().GetWorld();
    ZorRenderer::LOctreeRoot* octree = world ? world->GetOctree(m_iOctree) : nullptr;
    ZorRenderer::Bucket* bucket = world ? world->GetBucket() : nullptr;
    // A game without a device (its thread sees no render thread) keeps its own links.
    if (!octree || !bucket || !ZorRenderer::RenderThread::GetInstance())
        return;
    // An animated object's nodes are its own: its child list and skin go on them alone.
    const int32_t cloneMode = m_desc.m_bAnimated ? ZorRenderer::DrawGeometry::CLONE_COPY
                                                 : ZorRenderer::DrawGeometry::CLONE_SHARE_UNLESS_UNIQUE;
    ZorRenderer::Link* link =
        m_desc.m_szModelFile[0] != '\0'
            ? octree->LoadLink(bucket, m_desc.m_szModelFile, m_modelQuery, 0xFFFFFFFFu, nullptr, cloneMode)
            : octree->NewLink();
    if (!link)
        return;
    m_pLink = link;
    m_pWorld = world;
    m_pOctree = octree;
    WorldObjects().push_back(this);
}

bool CObject::IsLinkReady()
{
    if (m_modelQuery && m_modelQuery->GetStatus() != ZorRenderer::QueryBase::STATUS_DONE)
        return false;
    // A model that could not be read never readies the link: the object is done loading all
    // the same, and draws nothing.
    if (m_modelQuery && m_modelQuery->HasFailed())
    {
        LogMessage(LOG_POS, "Model %s could not be loaded", m_desc.m_szModelFile);
        m_bModelFailed = true;
    }
    m_modelQuery = ZorRenderer::spQuery();
    return m_bModelFailed || (m_pLink->GetFlags() & ZorRenderer::Link::LINK_NOT_READY) == 0;
}

void CObject::LeaveWorld(const CWorld* world)
{
    std::vector<CObject*>& objects = WorldObjects();
    for (auto it = objects.begin(); it != objects.end();)
    {
        CObject* object = *it;
        if (object->m_pWorld != world)
        {
            ++it;
            continue;
        }
        const ZorRenderer::Link& link = *object->m_pLink;
        object->m_ownLink.SetPosition(link.GetPosition());
        object->m_ownLink.SetRotation(link.GetRotation());
        object->m_ownLink.SetScale(link.GetScale());
        object->m_ownLink.SetHidden(link.IsHidden());
        object->m_ownLink.SetInstanceHandle(link.GetInstanceHandle());
        object->m_pLink = &object->m_ownLink;
        object->m_pWorld = nullptr;
        object->m_pOctree = nullptr;
        object->m_modelQuery = ZorRenderer::spQuery();
        it = objects.erase(it);
    }
}

CObject::~CObject()
{
    LeaveLoadingList(this);
    if (m_pChildList)
        m_pChildList->Release();
    // Off its carrier's child list before the link goes back to its library.
    if (m_pParent)
    {
        LeaveParentChildList();
        std::erase(m_pParent->m_children, this);
    }
    // Its child list goes with it.
    for (CObject* child : m_children)
    {
        child->m_pParent = nullptr;
        child->m_bOnChildList = false;
    }
    if (m_pOctree)
        m_pLink->Hide();
    // The actor goes before the link: the render thread drops it with the manager's removal.
    ReleaseMotionActor();
    if (m_pOctree)
    {
        std::erase(WorldObjects(), this);
        m_pOctree->RemoveLink(m_pLink, m_pWorld->GetBucket());
    }
}

void CObject::ReleaseMotionActor()
{
    ZorRenderer::SkeletonAnimSet* set = GetSkeletonAnimSet();
    const int32_t slot = set && m_pMotionActor ? set->FindMotionActor(m_pMotionActor.get()) : -1;
    if (slot < 0)
        return;
    ZorRenderer::CAnimManager& manager = ZorRenderer::CAnimManager::GetInstance();
    const ZorRenderer::InstanceHandle handle{set->GetKey(), slot};
    if (ZorRenderer::RenderThread* thread = LoadingThreadOf(manager))
        thread->RemoveActor(handle);
    else
        manager.RemoveMotionActor(handle);
    (void)m_pMotionActor.release();
}

std::unique_ptr<CObject> CObject::Create(const CObjectDesc& desc)
{
    std::unique_ptr<CObject> object(new CObject(desc));
    if (!object->m_bLoaded)
        LoadingObjects().insert(LoadingObjects().begin(), object.get());
    return object;
}

ZorRenderer::SkeletonAnimSet* CObject::GetSkeletonAnimSet() const
{
    return m_pMotionActor ? ZorRenderer::CAnimManager::GetInstance().FindSkeletonAnimSet(m_uAnimationKey)
                          : nullptr;
}

float CObject::GetClipDuration(uint32_t id) const
{
    const ZorRenderer::SkeletonAnimSet* set = GetSkeletonAnimSet();
    return set ? set->GetClipDuration(id) : 0.0f;
}

void CObject::Update()
{
    if (m_bLoaded || !IsLinkReady())
        return;
    if (m_pMotionActor && !m_pMotionActor->IsInitialised())
    {
        ZorRenderer::SkeletonAnimSet* set = GetSkeletonAnimSet();
        if (!set || !m_pMotionActor->Init(*set, set->FindMotionActor(m_pMotionActor.get())))
            return;
    }
    m_bLoaded = true;
    LeaveLoadingList(this);
}

void CObject::ChangeOctree(int32_t from, int32_t to)
{
    if (from == to)
        return;
    ZorRenderer::LOctreeRoot* target = m_pWorld ? m_pWorld->GetOctree(to) : nullptr;
    if (m_pOctree && target)
    {
        m_pOctree->DetachLink(m_pLink);
        target->AdoptLink(m_pWorld->GetBucket(), m_pLink);
        m_pOctree = target;
        // The adopted link's key is the octree's; the actor's set is found by the skeleton's.
        if (m_pMotionActor)
            ZorRenderer::CAnimManager::SetLinkInstanceKey(
                *m_pLink, ZorRenderer::CAnimManager::KeyOf(m_desc.m_szAnimationFile));
    }
    m_iOctree = to;
    m_desc.m_iOctree = to;
}

bool CObject::LoadAnimation(const char* path, const char* name)
{
    const std::string key = name ? name : "";
    if (std::find(m_animationNames.begin(), m_animationNames.end(), key) != m_animationNames.end())
        return false;
    m_animationNames.push_back(key);
    m_animationFiles.push_back(path ? path : "");
    if (ZorRenderer::SkeletonAnimSet* set = GetSkeletonAnimSet())
        set->LoadAnimation(path, name, LoadingThreadOf(ZorRenderer::CAnimManager::GetInstance()), nullptr);
    return true;
}

void CObject::SetMaterialVec3(CObject* object, const Common::Vector3& value, const char* name)
{
    if (object)
        object->SetMaterialParameter(name, {value.x, value.y, value.z, 0.0f}, 3);
}

void CObject::SetMaterialFloat(CObject* object, float value, const char* name)
{
    if (object)
        object->SetMaterialParameter(name, {value, 0.0f, 0.0f, 0.0f}, 1);
}

void CObject::SetMaterialVec4(CObject* object, const Common::Vector4& value, const char* name)
{
    if (object)
        object->SetMaterialParameter(name, value, 4);
}

void CObject::SetMaterialParameter(const char* name, const Common::Vector4& value, int count)
{
    const std::string key = name ? name : "";
    for (SMaterialParameter& parameter : m_materialParameters)
        if (parameter.m_name == key)
        {
            parameter.m_value = value;
            parameter.m_iCount = count;
            return;
        }
    m_materialParameters.push_back({key, value, count});
}

const CObject::SMaterialParameter* CObject::FindMaterialParameter(const char* name) const
{
    const std::string key = name ? name : "";
    for (const SMaterialParameter& parameter : m_materialParameters)
        if (parameter.m_name == key)
            return &parameter;
    return nullptr;
}

void CObject::SetRenderStepFlags(const char* pattern, uint32_t set, uint32_t clear)
{
    m_renderStepChanges.push_back({pattern ? pattern : "", set, clear});
}

uint32_t CObject::GetRenderStepBits(const char* pattern) const
{
    const std::string key = pattern ? pattern : "";
    uint32_t bits = 0;
    for (const SRenderStepChange& change : m_renderStepChanges)
        if (change.m_pattern == key)
            bits = (bits | change.m_uSet) & ~change.m_uClear;
    return bits;
}

void CObject::AttachToBone(CObject* parent, const char* bone)
{
    AttachToBone(parent, bone, SBonePlacement());
}

void CObject::AttachToBone(CObject* parent, const char* bone, const SBonePlacement& placement)
{
    if (!IsAttachable())
    {
        Common::ShowAssert("Trying to attach a non-attachable object");
        return;
    }
    if (m_pParent)
    {
        LeaveParentChildList();
        std::erase(m_pParent->m_children, this);
    }
    else
    {
        m_ownPosition = m_pLink->GetPosition();
        m_ownRotation = m_pLink->GetRotation();
    }
    m_pParent = parent;
    std::snprintf(m_szBone, sizeof(m_szBone), "%s", bone ? bone : "");
    if (!parent)
        return;
    parent->m_children.push_back(this);
    ZorRenderer::CHavokChildListModifier* children =
        m_pOctree && parent->m_pOctree ? parent->GetChildListModifier() : nullptr;
    if (children)
    {
        children->AttachLink(placement.m_offset, placement.m_bLocalPosition, m_pLink,
                             m_szBone[0] ? m_szBone : ZorRenderer::CHavokChildListModifier::kNoBone,
                             placement.m_uMode, Common::Quaternion::Identity(), placement.m_bGlobalScale,
                             false);
        m_bOnChildList = true;
        return;
    }
    m_pLink->SetPosition(parent->GetLink().GetPosition());
    m_pLink->SetRotation(parent->GetLink().GetRotation());
}

void CObject::LeaveParentChildList()
{
    if (!m_bOnChildList)
        return;
    m_bOnChildList = false;
    if (m_pParent && m_pParent->m_pChildList)
        m_pParent->m_pChildList->DetachLink(m_pLink);
    // Hung on a bone it was hidden until the bone was found.
    m_pLink->Show();
}

void CObject::PlaceChildren(const Common::FixedVector3& position, const Common::Quaternion& rotation)
{
    for (CObject* child : m_children)
    {
        // The child list places those it carries.
        if (child->m_bOnChildList)
            continue;
        child->m_pLink->SetPosition(position);
        child->m_pLink->SetRotation(rotation);
        child->PlaceChildren(position, rotation);
    }
}

void CObject::DetachFrom(CObject* object, CObject* parent, bool keepPlacement)
{
    if (!object)
        return;
    if (!object->IsAttachable())
    {
        Common::ShowAssert("Trying to attach a non-attachable object");
        return;
    }
    if (!object->m_pParent)
        return;
    if (parent && parent != object->m_pParent)
        return;
    object->LeaveParentChildList();
    std::erase(object->m_pParent->m_children, object);
    object->m_pParent = nullptr;
    object->m_szBone[0] = '\0';
    object->ChangeNodeRenderStepBits(0, kOutlineStepBit | kPainterStepBit);
    if (keepPlacement)
        return;
    object->m_pLink->SetPosition(object->m_ownPosition);
    object->m_pLink->SetRotation(object->m_ownRotation);
}

ZorRenderer::CHavokChildListModifier* CObject::GetChildListModifier()
{
    if (IsAttachable())
        return nullptr;
    if (m_pChildList)
        return m_pChildList;
    m_pChildList =
        static_cast<ZorRenderer::CHavokChildListModifier*>(ZorRenderer::CHavokChildListModifier::Create(-1));
    m_pChildList->AddRef();
    m_pChildList->SetAnimManager(&ZorRenderer::CAnimManager::GetInstance());
    m_pChildList->SetCarrier(m_pLink);
    ZorRenderer::RenderThread* thread = ZorRenderer::RenderThread::GetInstance();
    if (m_pOctree && thread && thread->IsRunning())
        thread->AttachLinkPropertyModifier(m_pLink, m_pChildList, m_pWorld->GetBucket(), nullptr, false,
                                           false, nullptr);
    return m_pChildList;
}

void CObject::RemoveFromChildList(const ZorRenderer::Link* link)
{
    if (!m_pChildList)
    {
        Common::ShowAssert("Can not remove a link from a null attach mod");
        return;
    }
    m_pChildList->DetachLink(link);
}

void CObject::SetDiffuseTexture(const char* name)
{
    m_diffuseTexture = name ? name : "";
}

void CObject::SetPainterActive(bool on)
{
    m_bPainterActive = on;
    for (const char* pattern :
         {"army_painter", "unifiedshaderattach", "props_painter_activ", "tree_billboard_activ"})
        SetRenderStepFlags(pattern, on ? kPainterStepBit : 0, on ? 0 : kPainterStepBit);
}

void CObject::CopyEffectsFrom(const CObject& other)
{
    m_skinEffect = other.m_skinEffect;
    m_bSkinEffectMarked = other.m_bSkinEffectMarked;
    m_renderStepChanges = other.m_renderStepChanges;
}

void CObject::SetNodesVisible(bool visible)
{
    m_bNodesVisible = visible;
    ZorRenderer::RenderThread* thread = ZorRenderer::RenderThread::GetInstance();
    if (thread && thread->IsRunning())
        thread->SetAllNodesVisibility(m_pLink, visible);
}

void UpdateLoadingObjects()
{
    // From a copy: a loaded object leaves the list during its update.
    const std::vector<CObject*> loading = LoadingObjects();
    for (CObject* object : loading)
        if (std::find(LoadingObjects().begin(), LoadingObjects().end(), object) != LoadingObjects().end())
            object->Update();
}

size_t CountLoadingObjects()
{
    return LoadingObjects().size();
}

const std::vector<CObject*>& GetWorldObjects()
{
    return WorldObjects();
}
} // namespace Gnar::Gfx

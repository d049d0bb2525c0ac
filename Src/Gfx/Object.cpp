// CObject: making render objects, their motion actors and animations; the loading list.
#include "Src/Gfx/Object.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <utility>

#include "Common/Assert.h"
#include "Common/Logger.h"
#include "Common/ScopeLock.h"
#include "Src/Game/Game.h"
#include "Src/Gfx/World.h"
#include "ZorRenderer/AnimManager.h"
#include "ZorRenderer/BufferReference.h"
#include "ZorRenderer/CHavokChildListModifier.h"
#include "ZorRenderer/CTrailModifier.h"
#include "ZorRenderer/DrawGeometry.h"
#include "ZorRenderer/Geometry.h"
#include "ZorRenderer/Material.h"
#include "ZorRenderer/MotionActor.h"
#include "ZorRenderer/OctreeRoot.h"
#include "ZorRenderer/RenderThread.h"
#include "ZorRenderer/SkeletonAnimSet.h"

namespace Gnar::Gfx
{
namespace
{
// The head of the objects still loading, newest first.
CObject* s_pLoadingHead = nullptr;
// Counts every object made; the low 24 bits go into its link's id.
uint32_t s_uSerialCounter = 0;
// The upper 8 bits of an id are left for the octree's library id. The counter wraps to 0 after
// 16,777,215.
constexpr uint32_t kSerialMask = (1u << 24) - 1;

// The render thread that loads for the manager: the running one it is registered with.
ZorRenderer::RenderThread* LoadingThreadOf(const ZorRenderer::CAnimManager& manager)
{
    // Null means the caller works with the manager directly. A thread registered with another
    // manager counts as none.
    ZorRenderer::RenderThread* thread = ZorRenderer::RenderThread::GetInstance();
    return thread && thread->GetAnimManager() == &manager && thread->IsRunning() ? thread : nullptr;
}

// The objects whose link a world octree holds.
std::vector<CObject*>& WorldObjects()
{
    static std::vector<CObject*> s_objects;
    return s_objects;
}

// The colours of debug shapes by preset; others take the first.
Common::Vector4 ShapeColor(int32_t preset)
{
    static const Common::Vector4 kColors[] = {{1, 1, 0, 0}, {1, 0, 1, 0}, {1, 0, 0, 1}, {1, 1, 1, 0},
                                              {1, 1, 0, 1}, {1, 1, 1, 1}, {1, 0, 0, 0}};
    return preset >= 0 && preset < int32_t(std::size(kColors)) ? kColors[preset] : kColors[0];
}

void CopyBounded(char* to, size_t size, const char* from)
{
    // snprintf cuts a long text to size - 1 characters and ends it with a zero; a null source
    // gives an empty text.
    std::snprintf(to, size, "%s", from ? from : "");
}

// The box of the link's nodes in its own frame: each node's geometry box, or the cube of its
// draw's radius, around the node's place; scaled as the link is.
Common::BoundingBox NodeBounds(const ZorRenderer::Link& link)
{
    // Stays unset when no node has geometry, and is then returned as it is, before any scaling.
    // Callers test for Finite.
    Common::BoundingBox box;
    for (const ZorRenderer::Node& node : link.GetNodes())
    {
        const ZorRenderer::DrawGeometry* draw = node.drawGeometry;
        const ZorRenderer::Geometry* geometry = draw ? draw->GetGeometry() : nullptr;
        if (!geometry)
            continue;
        const Common::Vector3 at = node.position + node.offset;
        const Common::BoundingBox& own = geometry->GetBoundingBox();
        if (own.GetState() == Common::BoundingBox::Finite)
        {
            box.AddPoint(at + own.GetMin());
            box.AddPoint(at + own.GetMax());
            continue;
        }
        // Geometry without a finite box still counts: radius 2 at (1, 0, 0) spans -1 to 3 on x.
        const float r = geometry->GetBoundingRadius();
        box.AddPoint(at - Common::Vector3{r, r, r});
        box.AddPoint(at + Common::Vector3{r, r, r});
    }
    if (box.GetState() != Common::BoundingBox::Finite)
        return box;
    const Common::Vector3& axis = link.GetAxisScale();
    const Common::Vector3 scale = axis * link.GetScale();
    const auto scaled = [&](const Common::Vector3& v) {
        return Common::Vector3{v.x * scale.x, v.y * scale.y, v.z * scale.z};
    };
    // Both scaled corners go in through AddPoint rather than straight into min and max, because a
    // negative scale swaps them.
    Common::BoundingBox result;
    result.AddPoint(scaled(box.GetMin()));
    result.AddPoint(scaled(box.GetMax()));
    return result;
}

// The ray in the link's turned frame around its position.
Common::Ray RayInLink(const ZorRenderer::Link& link, const Common::Ray& ray)
{
    // For a unit rotation the conjugate is the inverse. The ray is moved and turned but not
    // scaled: the callers scale the box or the triangles instead, so the distance along the ray
    // keeps its world length.
    const Common::Quaternion back = link.GetRotation().Conjugate();
    return {back.RotateVector(ray.origin - link.GetPosition().ToVector3()), back.RotateVector(ray.direction)};
}

// The stream read back from the device through the render thread, 10 ms at a time.
std::vector<unsigned char> ReadBack(ZorRenderer::RenderThread& thread, ZorRenderer::BufferReference* stream)
{
    // A missing stream, or no block for it, gives an empty vector, which the triangle test reads
    // as no vertices or no indices.
    ZorRenderer::BufferUpdatePtr block = stream ? ZorRenderer::AllocateBufferUpdate(stream, 0) : nullptr;
    if (!block)
        return {};
    ZorRenderer::RetrieveContents(thread, *block, std::chrono::milliseconds(10));
    return std::vector<unsigned char>(block->data, block->data + block->length);
}
} // namespace

CObjectDesc::CObjectDesc(const char* name)
{
    CopyBounded(m_szName, sizeof(m_szName), name);
}

CObjectDesc::CObjectDesc(const CObjectDesc& other)
{
    *this = other;
}

CObjectDesc& CObjectDesc::operator=(const CObjectDesc& other)
{
    if (this == &other)
        return *this;
    float bounds[6];
    // Saved first because the raw copy below overwrites the bounds together with everything else.
    // They are put back when the other description gives none.
    std::copy(std::begin(m_afBounds), std::end(m_afBounds), bounds);
    // The raw copy holds only while the description is plain data, such as its character arrays: a
    // member that owns memory would end up owned by both descriptions.
    std::memcpy(static_cast<void*>(this), &other, sizeof(CObjectDesc));
    // Bounds not given stay this description's own; any other mode is a given one.
    if (other.m_iBoundsMode == BOUNDS_NONE || other.m_iBoundsMode == BOUNDS_DEFAULT)
        std::copy(std::begin(bounds), std::end(bounds), m_afBounds);
    else
        m_iBoundsMode = BOUNDS_GIVEN;
    return *this;
}

CObject::CObject(const CObjectDesc& desc)
    : m_desc(desc), m_iOctree(desc.m_iOctree), m_bPainterSteps(desc.m_bTeamPainter)
{
}

// Builds what the description asks for: the link first, since shape, actor and modifiers all hang
// on it, then either a shape or a model's actor, trails and look. Loading may still be under way
// at the end; Create then puts the object on the loading list and Update finishes it.
void CObject::Load(const CObjectDesc& desc)
{
    if (m_pOctree)
        Common::ShowAssert("Object already initiated");
    m_desc = desc;
    // The parent is the one an attach gives: then both keep track of each other.
    m_desc.m_pParent = nullptr;
    m_shapeColor = ShapeColor(desc.m_iColorPreset);
    m_iOctree = desc.m_iOctree;
    // Must come before TakeWorldLink, which builds the link's id from it.
    m_uSerial = ++s_uSerialCounter & kSerialMask;
    TakeWorldLink();
    // Adds the library id above the 24 serial bits: serial 5 in library 2 becomes 33554437.
    // Masking with kSerialMask gives the 5 back.
    if (m_pOctree)
        m_uSerial += m_pOctree->GetLibraryId() << 24;
    m_pLink->SetPosition(desc.m_position);
    if (m_pOctree)
        m_pLink->SetRotation(Common::Quaternion::Identity());
    // Shapes end here: they get no actor, no trails and no radius check.
    if (desc.m_iKind != CObjectDesc::KIND_MODEL)
    {
        m_pLink->SetScale(desc.m_iKind == CObjectDesc::KIND_LIT_SPHERE ? desc.m_fShapeRadius : 1.0f);
        BuildShape();
        return;
    }
    if (desc.m_bAnimated && desc.m_szSkeletonFile[0] != '\0')
    {
        // The actor must exist before the request, which hands it to the skeleton's set;
        // ReleaseMotionActor and Update later find its slot there by its pointer. The kept key
        // finds the set again, and m_skeletonQuery tells when the load is over.
        m_pMotionActor = std::make_unique<ZorRenderer::CMotionActor>(m_pLink);
        ZorRenderer::CAnimManager& manager = ZorRenderer::CAnimManager::GetInstance();
        m_uAnimationKey = manager
                              .RetrieveSkeletonAnimSet(LoadingThreadOf(manager), desc.m_szSkeletonFile,
                                                       m_pLink, m_pMotionActor.get(), &m_skeletonQuery)
                              ->GetKey();
    }
    if (desc.m_bAttachable)
        MakeTrails();
    GiveLook();
    CheckRadiusMultiplier();
}

void CObject::MakeTrails()
{
    const char* bones[2] = {m_desc.m_szTrailBone1, m_desc.m_szTrailBone2};
    for (int i = 0; i < 2; ++i)
    {
        // The reference taken on each trail is held until Release gives it back.
        m_pTrails[i] = static_cast<ZorRenderer::CTrailModifier*>(ZorRenderer::CTrailModifier::Create(-1));
        m_pTrails[i]->AddRef();
        m_pTrails[i]->SetBone(bones[i], &ZorRenderer::CAnimManager::GetInstance());
        m_pTrails[i]->m_fOpacity = 1.0f;
    }
}

void CObject::CheckRadiusMultiplier()
{
    // The limits only report; a factor outside them is still applied below.
    const float factor = m_desc.m_fRadiusMultiplier;
    if (factor <= 0.1f)
        Common::ShowAssert("Radius multiplier is suspiciously small");
    if (factor >= 20.0f)
        Common::ShowAssert("Radius multiplier is suspiciously big");
    // Links of one model share their draws unless the nodes are their own: the factor would
    // reach every link of the model, once per object.
    ZorRenderer::RenderThread* thread = ZorRenderer::RenderThread::GetInstance();
    if (factor != 1.0f && m_pOctree && OwnsNodes() && thread && thread->IsRunning())
        thread->MultiplyLinkRadius(m_pLink, factor);
}

// Decides two things that must agree: whether TakeWorldLink copies the model's draws, and whether
// CheckRadiusMultiplier may change them. A shared draw that got multiplied would grow with every
// object made from the model.
bool CObject::OwnsNodes() const
{
    return m_desc.m_bAnimated || m_desc.m_bPropsPainter;
}

void CObject::TakeWorldLink()
{
    // Every early return here leaves m_pOctree null, which the rest of the class reads as "the
    // object uses its own link, outside any world".
    const CWorld* world = CGame::GetInstance().GetWorld();
    ZorRenderer::LOctreeRoot* octree = world ? world->GetOctree(m_iOctree) : nullptr;
    ZorRenderer::Bucket* bucket = world ? world->GetBucket() : nullptr;
    // A game without a device (its thread sees no render thread) keeps its own links.
    if (!octree || !bucket || !ZorRenderer::RenderThread::GetInstance())
        return;
    // An animated or props-painted object's nodes are its own: its child list and skin go on
    // them alone.
    const int32_t cloneMode = OwnsNodes() ? ZorRenderer::DrawGeometry::CLONE_COPY
                                          : ZorRenderer::DrawGeometry::CLONE_SHARE_UNLESS_UNIQUE;
    const uint32_t id = (m_uSerial & kSerialMask) + (octree->GetLibraryId() << 24);
    // A shape, or a model without a file name, takes an empty new link. Its m_modelQuery stays
    // null, so IsLinkReady has no read to wait for.
    ZorRenderer::Link* link =
        m_desc.m_iKind == CObjectDesc::KIND_MODEL && m_desc.m_szModelFile[0] != '\0'
            ? octree->LoadLink(bucket, m_desc.m_szModelFile, m_modelQuery, id, nullptr, cloneMode)
            : octree->NewLink();
    if (!link)
        return;
    // These three and the list entry are set together and cleared together in Release and
    // LeaveWorld. Code that finds m_pOctree set uses m_pWorld without testing it.
    m_pLink = link;
    m_pWorld = world;
    m_pOctree = octree;
    WorldObjects().push_back(this);
}

// More than a test: a finished query is consumed here. A pending read returns false; a failed one
// counts as ready, so that the object can leave the loading list.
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
    // With the query gone, later calls skip both tests above, so a failure is logged once and
    // m_bModelFailed remembers it.
    m_modelQuery = ZorRenderer::spQuery();
    return m_bModelFailed || !m_pLink->IsLoading();
}

// Moves every object of the given world onto its own link and clears its world pointers, so that a
// later Release no longer reaches the octree or the bucket. The world's links themselves are not
// removed here.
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
        // The placement is read from the world link before m_pLink is turned to the object's own
        // link; afterwards there would be nothing to copy from.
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
        // Erase returns the next entry, so this branch must not advance the iterator as well.
        it = objects.erase(it);
    }
}

CObject::~CObject()
{
    // Off its carrier's child list before the link goes back to its library.
    if (CObject* parent = m_desc.m_pParent)
    {
        // Needs m_pParent still set, because it reaches the child list through the parent.
        LeaveParentChildList();
        std::erase(parent->m_children, this);
    }
    // Its child list goes with it.
    for (CObject* child : m_children)
    {
        // Children are not owned. Clearing the pointer keeps their own destructors from reaching
        // into this object once it is gone.
        child->m_desc.m_pParent = nullptr;
        child->m_bOnChildList = false;
    }
    Release();
}

// Gives everything back in dependency order: modifiers and material, then the actor, then the link
// they worked on. Each pointer is cleared as it goes, so a second call finds nothing to give back.
void CObject::Release()
{
    for (ZorRenderer::CTrailModifier*& trail : m_pTrails)
        if (trail)
            std::exchange(trail, nullptr)->Release();
    if (m_pChildList)
        std::exchange(m_pChildList, nullptr)->Release();
    if (m_pOwnMaterial)
        std::exchange(m_pOwnMaterial, nullptr)->Release();
    if (m_pOctree)
        m_pLink->Hide();
    // The actor goes before the link: the render thread drops it with the manager's removal.
    ReleaseMotionActor();
    if (m_pOctree)
    {
        std::erase(WorldObjects(), this);
        // RemoveLink needs the world's bucket, so m_pWorld is cleared after it.
        m_pOctree->RemoveLink(m_pLink, m_pWorld->GetBucket());
        m_pOctree = nullptr;
        m_pWorld = nullptr;
    }
    m_pLink = &m_ownLink;
    m_modelQuery = ZorRenderer::spQuery();
    m_skeletonQuery = ZorRenderer::spQuery();
    LeaveLoadingList();
}

// Takes the actor out of its skeleton set. Once the slot is removed, the unique_ptr lets go
// without deleting, as the actor is then left to the removal.
void CObject::ReleaseMotionActor()
{
    ZorRenderer::SkeletonAnimSet* set = GetSkeletonAnimSet();
    const int32_t slot = set && m_pMotionActor ? set->FindMotionActor(m_pMotionActor.get()) : -1;
    if (set && m_pMotionActor && slot < 0)
        Common::ShowAssert("Motion Actor not found");
    // An actor without a slot stays in the unique_ptr and is destroyed with the object.
    if (slot < 0)
        return;
    ZorRenderer::CAnimManager& manager = ZorRenderer::CAnimManager::GetInstance();
    const ZorRenderer::InstanceHandle handle{set->GetKey(), slot};
    // While the loading thread runs, the removal goes through it instead of changing the manager
    // from here.
    if (ZorRenderer::RenderThread* thread = LoadingThreadOf(manager))
        thread->RemoveActor(handle);
    else
        manager.RemoveMotionActor(handle);
    (void)m_pMotionActor.release();
}

std::unique_ptr<CObject> CObject::Create(const CObjectDesc& desc)
{
    std::unique_ptr<CObject> object(new CObject(desc));
    object->Load(desc);
    // What is ready at once (a link of its own, no actor to bind) is loaded at once.
    if (object->m_pMotionActor || !object->IsLinkReady())
        object->EnterLoadingList();
    return object;
}

// New objects go in at the head. One created during UpdateLoadingObjects therefore lies behind the
// walk and gets its first update in the next pass.
void CObject::EnterLoadingList()
{
    m_pPrevLoading = nullptr;
    m_pNextLoading = s_pLoadingHead;
    if (s_pLoadingHead)
        s_pLoadingHead->m_pPrevLoading = this;
    s_pLoadingHead = this;
    m_bInLoadingList = true;
}

void CObject::LeaveLoadingList()
{
    // Makes the call harmless for an object that is not listed, so Release can call it after
    // Update already has.
    if (!m_bInLoadingList)
        return;
    // With A at the head and B next, removing A makes B the head, and the steps below set B's
    // previous pointer to null.
    if (s_pLoadingHead == this)
    {
        if (m_pNextLoading && m_pNextLoading->m_pPrevLoading != this)
            Common::ShowAssert("Invalid Linked list");
        s_pLoadingHead = m_pNextLoading;
    }
    if (m_pPrevLoading)
        m_pPrevLoading->m_pNextLoading = m_pNextLoading;
    if (m_pNextLoading)
        m_pNextLoading->m_pPrevLoading = m_pPrevLoading;
    m_pPrevLoading = nullptr;
    m_pNextLoading = nullptr;
    m_bInLoadingList = false;
}

// Looks the set up by key on each call and keeps no pointer to it, so callers get null when the
// manager has no such set.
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

bool CObject::DropFinishedQueries()
{
    // The model's query goes with the link's readiness (a failed read is logged there). A
    // cancelled skeleton load waits no longer: the binding then tells.
    const int32_t status = m_skeletonQuery ? m_skeletonQuery->GetStatus() : 0;
    if (status == ZorRenderer::QueryBase::STATUS_DONE || status == ZorRenderer::QueryBase::STATUS_CANCELLED)
        m_skeletonQuery = ZorRenderer::spQuery();
    // IsLinkReady stands first so that it runs on every call: a finished model query is dropped
    // even while the skeleton is still pending.
    return IsLinkReady() && !m_skeletonQuery;
}

// One loading step a frame. Each early return leaves the object on the list, so the same step is
// tried again next time; the object leaves once its queries are done and its actor, if it has one,
// is bound.
void CObject::Update()
{
    if (!m_bInLoadingList || !DropFinishedQueries())
        return;
    // The actor can be bound only after the skeleton query has ended, which the test above has
    // made sure of. Init needs the set and the actor's slot in it.
    if (m_pMotionActor && !m_pMotionActor->IsInitialised())
    {
        ZorRenderer::SkeletonAnimSet* set = GetSkeletonAnimSet();
        const int32_t slot = set ? set->FindMotionActor(m_pMotionActor.get()) : -1;
        if (set && slot < 0)
            Common::ShowAssert("Motion Actor not found");
        if (!set || slot < 0 || !m_pMotionActor->Init(*set, slot))
            return;
    }
    // Trails are sized this late because the vertex and element counts come from the loaded nodes.
    // Testing the first trail is enough, as MakeTrails makes both.
    if (m_pTrails[0] && m_pOctree && !m_bModelFailed)
        SizeTrails();
    LeaveLoadingList();
}

bool CObject::IsLoaded() const
{
    if (m_bInLoadingList)
        return false;
    if (m_bModelFailed || !m_pOctree)
        return true;
    // The loading flag and the modifier count are read under one lock so that they belong to the
    // same moment. A link that still carries modifiers counts as not loaded.
    const Common::MT::CScopeLock<Common::CMutex> lock(m_pOctree->GetLock());
    return !m_pLink->IsLoading() && m_pLink->GetModifierCount() == 0;
}

// Recovers the longer side of a vertex grid from its counts. A grid of a by b vertices has v = ab
// and 2(a-1)(b-1) elements, so f is -(a+b), and a and b are the roots of g² + fg + v = 0. For 4 by
// 3: v = 12, 12 elements, f = 6 - 12 - 1 = -7, root = 1, g = (1 + 7) / 2 = 4.
uint32_t TrailSubdivisionCount(uint32_t vertexCount, uint32_t elementCount)
{
    const int64_t v = vertexCount;
    // Signed, because f is negative for a grid; unsigned arithmetic would wrap.
    const int64_t f = int64_t(elementCount) / 2 - v - 1;
    // Counts that fit no grid can make the term negative; it is then taken as 0 so that the root
    // stays a number.
    const double root = std::sqrt(std::max(0.0, double(f * f - 4 * v)));
    const auto g = uint32_t(int64_t((root - double(f)) / 2.0));
    // The result is capped at 19: a 20 by 2 grid (v = 40, 38 elements) gives g = 20 and returns
    // 19. A negative result wraps to a large unsigned value and returns 19 too.
    return g > 18 ? 19 : g;
}

void CObject::SizeTrails()
{
    const Common::MT::CScopeLock<Common::CMutex> lock(m_pOctree->GetLock());
    for (const ZorRenderer::Node& node : m_pLink->GetNodes())
    {
        const char* name = node.name ? node.name : "";
        // The node's name picks the trail: "Plane01" sizes the first and "Plane02" the second.
        // Other nodes are skipped, and a trail without its node keeps its subdivision count.
        const int trail = std::strcmp(name, "Plane01") == 0 ? 0 : std::strcmp(name, "Plane02") == 0 ? 1 : -1;
        const ZorRenderer::DrawGeometry* draw = node.drawGeometry;
        if (trail < 0 || !draw || !draw->GetGeometry())
            continue;
        m_pTrails[trail]->m_uSubdivisionCount =
            TrailSubdivisionCount(draw->GetGeometry()->GetVertexCount(), draw->m_count);
    }
}

void CObject::ChangeOctree(int32_t from, int32_t to)
{
    if (from == to)
        return;
    ZorRenderer::LOctreeRoot* target = m_pWorld ? m_pWorld->GetOctree(to) : nullptr;
    if (m_pOctree && target)
    {
        // The link leaves the old octree before the new one adopts it. It stays the same link, so
        // m_pLink needs no change.
        m_pOctree->DetachLink(m_pLink);
        target->AdoptLink(m_pWorld->GetBucket(), m_pLink);
        m_pOctree = target;
        // The adopted link's key is the octree's; the actor's set is found by the skeleton's.
        if (m_pMotionActor)
            ZorRenderer::CAnimManager::SetLinkInstanceKey(
                *m_pLink, ZorRenderer::CAnimManager::KeyOf(m_desc.m_szSkeletonFile));
    }
    // The number is recorded in both places even when the object has no world link to move.
    m_iOctree = to;
    m_desc.m_iOctree = to;
}

bool CObject::PlayAnimation(uint32_t id, float easeInSeconds, float speed)
{
    return PlayAnimationEx(true, id, easeInSeconds, speed) != nullptr;
}

Skeleton::AnimationControl* CObject::PlayAnimationEx(bool loop, uint32_t id, float easeInSeconds, float speed)
{
    // Until Update has bound the actor, a request returns null and is not kept for later.
    if (!m_pMotionActor || !m_pMotionActor->IsInitialised())
        return nullptr;
    return m_pMotionActor->PlayAnimation(id, loop, easeInSeconds, speed, false, true);
}

void CObject::SetYaw(float radians)
{
    // Replaces the whole rotation, so any tilt the link had is lost.
    m_pLink->SetRotation(Common::Quaternion::FromAxisAngle(radians, {0.0f, 0.0f, 1.0f}));
}

Common::HitResult CObject::RayHitBounds(const Common::Ray& ray) const
{
    if (m_pLink->IsLoading() || m_pLink->IsHidden())
        return {};
    const Common::BoundingBox bounds = NodeBounds(*m_pLink);
    if (bounds.GetState() != Common::BoundingBox::Finite)
        return {};
    // The sphere test comes first because it needs no turned ray: the sphere lies around the
    // link's position, whatever the rotation. A ray that misses it skips the box test.
    const float radius = std::max(bounds.GetMin().Length(), bounds.GetMax().Length());
    if (!Common::RaySphereIntersect(m_pLink->GetPosition().ToVector3(), ray, radius).hit)
        return {};
    return Common::RayBoxIntersect(RayInLink(*m_pLink, ray), bounds);
}

// Tests the triangles of the first node alone and returns the first one hit in stream order. The
// vertices and indices are read back from the device on every call, so this costs far more than
// RayHitBounds.
Common::HitResult CObject::RayHitTriangles(const Common::Ray& ray) const
{
    ZorRenderer::RenderThread* thread = ZorRenderer::RenderThread::GetInstance();
    if (m_pLink->IsLoading() || m_pLink->IsHidden() || !thread || m_pLink->GetNodes().Count() == 0)
        return {};
    const ZorRenderer::Node& node = m_pLink->GetNodes()[0];
    const ZorRenderer::Geometry* geometry = node.drawGeometry ? node.drawGeometry->GetGeometry() : nullptr;
    if (!geometry || geometry->m_topology != ZorRenderer::TOPOLOGY_TRIANGLELIST)
        return {};
    ZorRenderer::BufferReference* vertices = nullptr;
    ZorRenderer::BufferReference* indices = nullptr;
    for (ZorRenderer::BufferReference* stream : geometry->m_pDatas)
        (stream && (stream->m_flags & ZorRenderer::BBF_RESOURCE_INDEXBUFFER) ? indices : vertices) = stream;
    uint32_t offset = 0;
    uint32_t size = 0;
    if (vertices)
        vertices->GetOffsetAndSize("POSITION", offset, size);
    const uint32_t stride = vertices ? vertices->GetStride() : 0;
    // Positions are read as three floats, so a smaller element cannot be used. The stride test
    // also guards the division below.
    if (size < 3 * sizeof(float) || stride == 0)
        return {};
    const std::vector<unsigned char> vertexBytes = ReadBack(*thread, vertices);
    const std::vector<unsigned char> indexBytes = ReadBack(*thread, indices);
    // Counts whole vertices only: 100 bytes at stride 32 give 3. An empty read-back gives 0, and
    // every triangle is then skipped.
    const uint32_t vertexCount = uint32_t(vertexBytes.size()) / stride;
    const auto position = [&](uint32_t i)
    {
        float xyz[3];
        // Copied bytewise because a float at stride plus offset need not be aligned within the
        // byte vector.
        std::memcpy(xyz, vertexBytes.data() + size_t(i) * stride + offset, sizeof(xyz));
        return node.rotation.RotateVector({xyz[0], xyz[1], xyz[2]}) + node.position + node.offset;
    };
    const auto index = [&](size_t k) -> uint32_t
    {
        // Without an index stream, corner k is simply vertex k.
        if (!indices)
            return uint32_t(k);
        // A corner past the end of the indices keeps 0xFFFF, which the range test in the loop
        // rejects for meshes of up to 65535 vertices.
        uint16_t value = 0xFFFF;
        if ((k + 1) * sizeof(uint16_t) <= indexBytes.size())
            std::memcpy(&value, indexBytes.data() + k * sizeof(uint16_t), sizeof(value));
        return value;
    };
    const size_t corners = indices ? indexBytes.size() / sizeof(uint16_t) : vertexCount;
    const Common::Ray local = RayInLink(*m_pLink, ray);
    const Common::Vector3 scale = m_pLink->GetAxisScale() * m_pLink->GetScale();
    const auto scaled = [&](const Common::Vector3& v) {
        return Common::Vector3{v.x * scale.x, v.y * scale.y, v.z * scale.z};
    };
    // Written as k + 2 < corners so that an incomplete last triangle is left out and an empty
    // stream does not wrap: 7 corners give the triangles at 0 and 3.
    for (size_t k = 0; k + 2 < corners; k += 3)
    {
        const uint32_t a = index(k), b = index(k + 1), c = index(k + 2);
        // Must come before position(), which reads the vertex bytes without a check of its own.
        if (a >= vertexCount || b >= vertexCount || c >= vertexCount)
            continue;
        const Common::HitResult hit = Common::RayTriangleIntersect(scaled(position(a)), scaled(position(b)),
                                                                   scaled(position(c)), local);
        if (hit.hit)
            return hit;
    }
    return {};
}

bool CompareHitDistance(const Common::HitResult& a, const Common::HitResult& b)
{
    // True when b is nearer than a. Given to std::sort, this puts the farthest hit first: for
    // distances 2 and 5, the 5 leads.
    return b.distance < a.distance;
}

bool CObject::LoadAnimation(const char* path, const char* name)
{
    const std::string key = name ? name : "";
    // The name alone decides: a second file under a known name is refused. A null name counts as
    // the empty one.
    if (std::find(m_animationNames.begin(), m_animationNames.end(), key) != m_animationNames.end())
        return false;
    // Names and files are added in pairs, so one index serves both lists.
    m_animationNames.push_back(key);
    m_animationFiles.push_back(path ? path : "");
    // Without a skeleton set the animation is only noted in the two lists, and the call still
    // returns true.
    if (ZorRenderer::SkeletonAnimSet* set = GetSkeletonAnimSet())
        set->LoadAnimation(path, name, LoadingThreadOf(ZorRenderer::CAnimManager::GetInstance()), nullptr);
    return true;
}

void CObject::AttachToBone(CObject* parent, const char* bone)
{
    AttachToBone(parent, bone, SBonePlacement());
}

// Hangs the object on a parent in one of two ways: through the parent's child list, which then
// places the link, or by copying the parent's placement once. A null parent leaves the previous
// one and stops there.
void CObject::AttachToBone(CObject* parent, const char* bone, const SBonePlacement& placement)
{
    if (!IsAttachable())
    {
        Common::ShowAssert("Trying to attach a non-attachable object");
        return;
    }
    // The object's own placement is saved only when it had no parent. On a move between parents
    // the link stands where the old parent put it, and saving that would lose the placement
    // DetachFromParent restores.
    if (CObject* previous = m_desc.m_pParent)
    {
        LeaveParentChildList();
        std::erase(previous->m_children, this);
    }
    else
    {
        m_ownPosition = m_pLink->GetPosition();
        m_ownRotation = m_pLink->GetRotation();
    }
    m_desc.m_pParent = parent;
    CObjectDesc::SetBone(m_desc.m_szAttachBone, bone);
    if (!parent)
        return;
    parent->m_children.push_back(this);
    // The child list needs both objects in a world. It is also null when the parent is itself
    // attachable, and the plain copy at the end is used then.
    ZorRenderer::CHavokChildListModifier* children =
        m_pOctree && parent->m_pOctree ? parent->GetChildListModifier() : nullptr;
    if (children)
    {
        const char* name = m_desc.m_szAttachBone;
        children->AttachLink(placement.m_offset, placement.m_bLocalPosition, m_pLink,
                             name[0] ? name : ZorRenderer::CHavokChildListModifier::kNoBone,
                             placement.m_uMode, Common::Quaternion::Identity(), placement.m_bGlobalScale,
                             false);
        // Tells LeaveParentChildList and DetachFromParent that the list holds this link.
        m_bOnChildList = true;
        return;
    }
    // The offset and modes in placement have no part here; this copy does not follow the parent
    // when it moves later.
    m_pLink->SetPosition(parent->GetLink().GetPosition());
    m_pLink->SetRotation(parent->GetLink().GetRotation());
}

void CObject::LeaveParentChildList()
{
    // An object placed by copy was not hidden by a child list, so it returns here and its
    // visibility is left alone.
    if (!m_bOnChildList)
        return;
    m_bOnChildList = false;
    if (m_desc.m_pParent && m_desc.m_pParent->m_pChildList)
        m_desc.m_pParent->m_pChildList->DetachLink(m_pLink);
    // Hung on a bone it was hidden until the bone was found.
    m_pLink->Show();
}

// Undoes AttachToBone. A null parent stands for whichever one the object has; a parent that is not
// its own changes nothing.
void CObject::DetachFromParent(CObject* parent, bool keepPlacement)
{
    if (!IsAttachable())
    {
        Common::ShowAssert("Trying to attach a non-attachable object");
        return;
    }
    CObject* own = m_desc.m_pParent;
    if (!own || (parent && parent != own))
        return;
    // Read before LeaveParentChildList, which clears the flag.
    const bool carried = m_bOnChildList;
    LeaveParentChildList();
    std::erase(own->m_children, this);
    m_desc.m_pParent = nullptr;
    m_desc.m_szAttachBone[0] = '\0';
    ChangeNodeRenderStepBits(0, kOutlineStepBit | kPainterStepBit);
    // The child list left it where the bone held it; otherwise it stands where its parent does.
    if (keepPlacement && !carried)
    {
        m_pLink->SetPosition(own->GetLink().GetPosition());
        m_pLink->SetRotation(own->GetLink().GetRotation());
    }
    if (keepPlacement)
        return;
    // Back to the placement saved when the object was first attached.
    m_pLink->SetPosition(m_ownPosition);
    m_pLink->SetRotation(m_ownRotation);
}

// Makes the list on first use and returns the same one afterwards. Attachable objects get none, so
// a carried object cannot carry others through a child list.
ZorRenderer::CHavokChildListModifier* CObject::GetChildListModifier()
{
    if (IsAttachable())
        return nullptr;
    if (m_pChildList)
        return m_pChildList;
    m_pChildList =
        static_cast<ZorRenderer::CHavokChildListModifier*>(ZorRenderer::CHavokChildListModifier::Create(-1));
    // This reference keeps the list alive for m_pChildList until Release.
    m_pChildList->AddRef();
    m_pChildList->SetAnimManager(&ZorRenderer::CAnimManager::GetInstance());
    m_pChildList->SetCarrier(m_pLink);
    ZorRenderer::RenderThread* thread = ZorRenderer::RenderThread::GetInstance();
    // Without a world link or a running thread the list is made but not put on the link here.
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
    // Only the list entry goes: the child's parent pointer, its m_bOnChildList and m_children stay
    // as they are. DetachFromParent is the call that ends the whole bond.
    m_pChildList->DetachLink(link);
}

void UpdateLoadingObjects()
{
    // The next one is read first: a loaded object leaves the list during its update.
    for (CObject* object = s_pLoadingHead; object;)
    {
        CObject* next = object->m_pNextLoading;
        object->Update();
        object = next;
    }
}

size_t CountLoadingObjects()
{
    size_t count = 0;
    for (const CObject* object = s_pLoadingHead; object; object = object->m_pNextLoading)
        ++count;
    return count;
}

const std::vector<CObject*>& GetWorldObjects()
{
    // This is the live list, not a copy. Creating or releasing a world object, or LeaveWorld,
    // changes it and can invalidate iterators held across the call.
    return WorldObjects();
}
} // namespace Gnar::Gfx

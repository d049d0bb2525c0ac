// The render thread's link works: what each copies when it is queued.
#include "Common/Assert.h"
#include "Common/ScopeLock.h"
#include "ZorRenderer/AnimManager.h"
#include "ZorRenderer/Bucket.h"
#include "ZorRenderer/LinkState.h"
#include "ZorRenderer/LinkWorker.h"
#include "ZorRenderer/LoadingThread.h"
#include "ZorRenderer/OctreeRoot.h"
#include "ZorRenderer/RenderThread.h"

namespace ZorRenderer
{
// Most methods here wrap their arguments in a new work object and pass it to AddWork, so the
// change itself is left to that work and not made during the call. What the work depends on is
// settled first, on the calling thread: a default bucket filled in, a parent's modifier count
// raised, or a node list copied under a lock. Three of the methods pass their bucket through this
// check, which asserts on the default bucket but doesn't stop them from queuing. The two skeleton
// set calls queue nothing themselves and ask the animation manager directly.
void RenderThread::ReportDefaultOrphanBucket(const Bucket* bucket) const
{
    // A null bucket also matches while no default bucket is set.
    if (bucket == m_pDefaultBucket)
        ENGINE_ASSERT(false, "Bucket of orphan property modifiers can't be the default one");
}

void RenderThread::ChangeLinkRadius(Link* link, float radius)
{
    AddWork(new ChangeLinkRadiusWorker(link, radius, false));
}

void RenderThread::MultiplyLinkRadius(Link* link, float factor)
{
    AddWork(new MultiplyLinkRadiusWorker(link, factor, true));
}

void RenderThread::ScaleNodeOffset(Link* link, float factor)
{
    AddWork(new ScaleNodeOffsetWorker(link, factor));
}

void RenderThread::SetAllNodesVisibility(Link* link, bool visible)
{
    AddWork(new SetAllNodesVisibilityWorker(link, visible));
}

void RenderThread::SetNodeLinkVisibility(const Link* source, Link* target, bool visible)
{
    AddWork(new SetNodeLinkVisibilityWorker(source, target, visible));
}

void RenderThread::AttachLinkPropertyModifier(Link* link, PropertyModifier* modifier, Bucket* bucket,
                                              const char* nodeName, bool painter, bool detach,
                                              const char* excludedPrefix)
{
    // The fallback is resolved at queue time, so the work keeps the bucket that was the default
    // when the call was made.
    AddWork(new AttachLinkPropertyModifierWorker(link, modifier, bucket ? bucket : m_pDefaultBucket, nodeName,
                                                 painter, detach, excludedPrefix));
}

void RenderThread::AttachPropertyModifier(Property* property, PropertyModifier* modifier, Bucket* bucket,
                                          bool detach)
{
    // Unlike the link variant above, a null bucket is passed on as null and not replaced by the
    // default.
    AddWork(new AttachPropertyModifierWorker(property, modifier, bucket, detach));
}

void RenderThread::ChangeTexture(Link* link, Link* secondLink, Texture* texture, const char* textureName)
{
    AddWork(new ChangeTextureWorker(link, secondLink, texture, textureName));
}

void RenderThread::ChangeTextureProperty(Property* property, Texture* texture, const char* textureName)
{
    AddWork(new ChangeTexturePropertyWorker(property, texture, textureName));
}

void RenderThread::DecRefPropertyModifier(PropertyModifier* modifier, Bucket* bucket)
{
    // The bucket serves only this check; the work gets the modifier alone.
    ReportDefaultOrphanBucket(bucket);
    AddWork(new DecRefCountPropertyModifierWorker(modifier));
}

void RenderThread::AttachLinkToLink(const AttachLinkToLinkDesc& desc)
{
    // The descriptor is const, so the default bucket goes into a copy and the caller's own stays
    // unchanged.
    AttachLinkToLinkDesc copy = desc;
    if (!copy.bucket)
        copy.bucket = m_pDefaultBucket;
    // Counted before AddWork, so the parent's count already includes this attachment while the
    // work is still waiting.
    if (copy.parent)
        copy.parent->IncrementModifierCount();
    AddWork(new AttachLinkToLinkWorker(copy));
}

void RenderThread::RemoveLinkFromLink(Common::CMutex* octreeLock, const Link* child, Link* parent,
                                      Bucket* bucket)
{
    ReportDefaultOrphanBucket(bucket);
    // As when attaching, the parent is counted before the work can run; the child is not counted.
    if (parent)
        parent->IncrementModifierCount();
    AddWork(new RemoveLinkFromLinkWorker(octreeLock, child, parent, bucket));
}

void RenderThread::RemoveActor(const InstanceHandle& handle)
{
    AddWork(new RemoveActorWorker(m_pAnimManager, handle));
}

void RenderThread::DeleteOctree(LOctreeRoot* octree, Bucket* bucket, const std::vector<Link*>* links,
                                bool wait)
{
    if (!octree)
        return;
    // The vector is copied, so the caller may change or drop its own list afterwards; the links it
    // points to are not copied. No list becomes an empty one.
    auto* work = new DeleteOctreeWorker(octree, bucket, links ? *links : std::vector<Link*>());
    // The same work goes either to the loading thread to be delayed or straight to this thread's
    // queue, never to both.
    if (wait)
        m_pLoadingThread->DelayRenderWork(work, 0);
    else
        AddWork(work);
}

void RenderThread::DestroyOrphanPropertyModifiers(Common::CMutex* octreeLock, const Link* link,
                                                  Bucket* bucket)
{
    ReportDefaultOrphanBucket(bucket);
    Common::TArray<Node> nodes;
    if (link)
    {
        // The lock covers only the copying of the nodes and is released at the end of this block,
        // before the work is queued.
        Common::MT::CScopeLock<Common::CMutex> lock(octreeLock);
        nodes = LinkState(*link).nodes;
    }
    // The work owns the copied nodes and gets no pointer to the link. A null link still queues a
    // work, with an empty list.
    AddWork(new DestroyOrphanPropertyModifierWorker(std::move(nodes)));
}
SkeletonAnimSet* RenderThread::CreateSkeletonAnimSet(const char* fileName, spQuery* outQuery)
{
    // Without an animation manager the result is null and outQuery is left untouched.
    return m_pAnimManager ? m_pAnimManager->GetSkeletonAnimSet(this, fileName, outQuery) : nullptr;
}

SkeletonAnimSet* RenderThread::RetrieveSkeletonAnimSet(const char* fileName, Link* link, CMotionActor* actor,
                                                       spQuery* outQuery)
{
    return m_pAnimManager ? m_pAnimManager->RetrieveSkeletonAnimSet(this, fileName, link, actor, outQuery)
                          : nullptr;
}
} // namespace ZorRenderer

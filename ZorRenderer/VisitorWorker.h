// VisitorWorker: applies a copy of a property visitor to one modifier on the render thread, in
// the render queue; VisitorLinkWorker applies it to the draw geometries of every node of a
// scene link, in the update queue, once the link has loaded (a link recycled meanwhile is left
// alone). A timed visitor (remaining time above 0) keeps the work in the queue: each frame the
// thread moves the visitor on by the frame's seconds and the work applies it again, until its
// time is up. The owner key (a bucket, a value of the caller's, or the link's) lets the owner's
// deletion cancel it.
#pragma once

#include <cstdint>

#include <vector>

#include "ZorRenderer/Bucket.h"
#include "ZorRenderer/DrawGeometry.h"
#include "ZorRenderer/LinkWorker.h"
#include "ZorRenderer/PropertyModifier.h"
#include "ZorRenderer/RenderWorker.h"

namespace ZorRenderer
{
template <typename V, typename Target = PropertyModifier>
class VisitorWorker : public PooledWorker<VisitorWorker<V, Target>, Renderer>
{
public:
    VisitorWorker(Target* target, const V& visitor, uint64_t ownerKey)
        : m_pTarget(target), m_visitor(visitor), m_ownerKey(ownerKey)
    {
        this->SetDelay(m_visitor.GetRemainingTime());
    }
    int GetQueue() const override { return RenderWorkerBase::QUEUE_RENDER; }
    uint64_t GetOwnerKey() const override { return m_ownerKey; }
    // The visit's answer is not the thread's: a visitor that stops its walk must not stop the
    // render loop.
    bool DoWork(Renderer&) override
    {
        if (m_pTarget)
            m_pTarget->Accept(m_visitor);
        return true;
    }
    void Update(float dt) override { m_visitor.Advance(dt); }
    const V& GetVisitor() const { return m_visitor; }

private:
    Target* m_pTarget;
    V m_visitor;
    uint64_t m_ownerKey;
};

template <typename V> class VisitorLinkWorker : public PooledWorker<VisitorLinkWorker<V>, Renderer>
{
public:
    VisitorLinkWorker(Link* link, const V& visitor)
        : m_pLink(link), m_recycleId(link ? link->GetRecycleId() : 0), m_visitor(visitor)
    {
        this->SetDelay(m_visitor.GetRemainingTime());
    }
    uint64_t GetOwnerKey() const override { return m_pLink ? m_pLink->GetOwnerKey() : 0; }
    bool DoWork(Renderer&) override
    {
        if (!LinkWorker::Guard(*this, m_pLink, m_recycleId))
            return true;
        m_visitor.Prepare();
        const Common::TArray<Node> nodes = m_pLink->GetNodes();
        for (const Node& node : nodes)
            if (node.drawGeometry)
                node.drawGeometry->Accept(m_visitor);
        this->SetDelay(m_visitor.GetRemainingTime());
        return true;
    }
    void Update(float dt) override { m_visitor.Advance(dt); }
    const V& GetVisitor() const { return m_visitor; }

private:
    Link* m_pLink;
    uint32_t m_recycleId;
    V m_visitor;
};

template <typename V> void RenderThread::AddVisitorLinkWork(Link* link, const V& visitor)
{
    AddWork(new VisitorLinkWorker<V>(link, visitor));
}

template <typename V>
void RenderThread::AddVisitorWork(PropertyModifier* target, const V& visitor, uint64_t ownerKey)
{
    AddWork(new VisitorWorker<V>(target, visitor, ownerKey));
}

template <typename V>
void RenderThread::AddVisitorWork(PropertyModifier* target, const V& visitor, const Bucket* bucket)
{
    AddVisitorWork(target, visitor, bucket ? bucket->GetOwnerKey() : uint64_t(0));
}
} // namespace ZorRenderer

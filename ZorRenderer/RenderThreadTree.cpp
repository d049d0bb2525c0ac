// The render thread's tree and immediate drawing: culling on the calling thread into a list of
// the culling helper, then the draw queued with copies of the step, the camera and the shared
// property.
#include <chrono>
#include <thread>

#include "Common/Assert.h"
#include "Common/Logger.h"
#include "ZorRenderer/CullingHelper.h"
#include "ZorRenderer/LinkUpdateObject.h"
#include "ZorRenderer/OctreeRoot.h"
#include "ZorRenderer/RenderThread.h"
#include "ZorRenderer/TreeWorker.h"

namespace ZorRenderer
{
namespace
{
// Turns a request to draw octrees into a culling list filled by the caller and a draw work for the
// render thread. AddRenderTreeWork runs the path in order: AcquireCullingList locks the roots and
// culls, the roots are unlocked, then QueueDrawTree collects into a copy of the step and queues
// the work. Lists are borrowed from the culling helper; one culled by a step that both uses and
// produces the culler is also kept in m_mainCullers, where later steps share the newest until
// ClearMainDefaultCullers.
std::vector<LOctreeRoot*> RootsOf(LOctreeRoot* const* octrees)
{
    std::vector<LOctreeRoot*> roots;
    for (LOctreeRoot* const* root = octrees; root && *root; ++root)
        roots.push_back(*root);
    return roots;
}

void LockRoots(const std::vector<LOctreeRoot*>& roots)
{
    for (LOctreeRoot* root : roots)
        root->Lock();
}

void UnlockRoots(const std::vector<LOctreeRoot*>& roots)
{
    for (LOctreeRoot* root : roots)
        root->Unlock();
}
} // namespace

// Polls the helper until a list is free. Null means that none can come back, so callers must test
// the result.
CullingList* RenderThread::TakeCullingList()
{
    for (;;)
    {
        if (CullingList* list = m_pCullingHelper->Take())
            return list;
        // Lists come back from draws run after their frame ended: waiting for one held by the
        // frame being built would wait for ever.
        if (!m_pCullingHelper->IsListComingBack(m_producerFrame.load()))
        {
            LogMessage(LOG_POS, "No free culling list: every one is held by a frame not yet ended");
            return nullptr;
        }
        // Sleeping between polls gives up the processor instead of spinning: 1 ms once m_started
        // is set, 20 ms before that.
        std::this_thread::sleep_for(std::chrono::milliseconds(m_started.load() ? 1 : 20));
    }
}

// On success the roots are left locked, for a reused list as well as for a new one, and the caller
// must unlock them. Both null returns come before LockRoots, so a failed call leaves nothing to
// unlock.
CullingList* RenderThread::AcquireCullingList(LOctreeRoot* const* octrees, Camera* camera,
                                              const CameraModifier& cameraModifier, const RenderStep& step,
                                              bool updateAnimations, uint8_t cullNodes,
                                              const CullingList::Culler& culler,
                                              const CullingList::LinkFilter& filter)
{
    if (!camera)
    {
        ENGINE_ASSERT(false, "No camera : can't cull");
        return nullptr;
    }
    const std::vector<LOctreeRoot*> roots = RootsOf(octrees);
    if (step.UsesCuller())
    {
        CullingList* reused = m_mainCullers.empty() ? nullptr : m_mainCullers.back();
        // A step that uses the culler without producing it shares the newest main list and culls
        // nothing itself, so cameraModifier, cullNodes and culler have no effect here. A filter
        // rules out sharing, because the shared list was not selected with it.
        if (reused && !step.ProducesCuller() && !filter)
        {
            LockRoots(roots);
            return reused;
        }
        if (!step.ProducesCuller() && !filter)
            ENGINE_ASSERT(false, "this step is not supposed to use culler");
    }
    // Taken before the roots are locked: the wait can be long, and the octrees would stay locked
    // for all of it.
    CullingList* list = TakeCullingList();
    if (!list)
        return nullptr;
    LockRoots(roots);
    // The modifier changes this copy for culling only. QueueDrawTree applies it again to the
    // camera of the work, so it must give the same result both times or the culled view would
    // differ from the drawn one.
    CameraCopy copy(camera);
    if (cameraModifier)
        cameraModifier(*copy.Get());
    list->cullNodes = cullNodes;
    CullingList::Options options;
    options.updateAnimations = updateAnimations;
    options.culler = culler;
    options.filter = filter;
    options.stepId = step.GetId();
    options.animManager = m_pAnimManager;
    options.linkUpdateObject = m_pLinkUpdateObject.get();
    list->Cull(roots, copy.Get(), options);
    if (step.UsesCuller() && step.ProducesCuller())
        m_mainCullers.push_back(list);
    return list;
}

bool RenderThread::QueueDrawTree(Camera* camera, const RenderStep& step, CullingList* list,
                                 const CameraModifier& cameraModifier, uint32_t value)
{
    if (!IsRenderingEnabled())
        return false;
    if (!list)
    {
        ENGINE_ASSERT(false, "No culling list");
        return false;
    }
    if (!camera)
    {
        ENGINE_ASSERT(false, "No camera : needed for correct shader constant update");
        // A list of a step that uses the culler may still sit in m_mainCullers for later steps, so
        // only a list private to this draw is given back.
        if (!step.UsesCuller())
            m_pCullingHelper->GiveBack(list);
        return false;
    }
    if (!camera->HasDeclaredConstants())
    {
        // The descriptions gathered here are dropped; the call is made for what it leaves on the
        // camera, before the camera goes to Collect and to the work.
        std::vector<InputElementDesc> declared;
        camera->DeclareConstants(declared);
    }
    RenderStep collected = step;
    collected.Collect(*list, *camera, 0xFFFFFFFFu);
    auto* work =
        new DrawTreeWorker(collected, *camera, list, m_pCullingHelper.get(), value, *m_pSharedProperty);
    // Must come before AddWork: once queued, the work may already be running on the render thread.
    if (cameraModifier)
        cameraModifier(*work->GetCamera());
    AddWork(work);
    m_pCullingHelper->MarkQueued(list, m_producerFrame.load(), !step.UsesCuller());
    return true;
}

bool RenderThread::AddRenderTreeWork(LOctreeRoot* const* octrees, Camera* camera,
                                     const CameraModifier& cameraModifier, const RenderStep& step,
                                     bool updateAnimations, uint8_t cullNodes,
                                     const CullingList::Culler& culler, const CullingList::LinkFilter& filter,
                                     uint32_t value)
{
    if (!octrees)
    {
        ENGINE_ASSERT(false, "an array of scene must be given");
        return false;
    }
    if (!IsRenderingEnabled())
        return false;
    CullingList* list = AcquireCullingList(octrees, camera, cameraModifier, step, updateAnimations, cullNodes,
                                           culler, filter);
    if (!list)
        return false;
    // The locks cover the culling only and end before the draw is queued. The roots are read from
    // the array a second time, so its entries must stay the same in between.
    UnlockRoots(RootsOf(octrees));
    if (!m_sceneOpen)
        ENGINE_ASSERT(false, "AddRenderTreeWork : Scene not opened");
    return QueueDrawTree(camera, step, list, cameraModifier, value);
}

bool RenderThread::AddRenderImmediateWork(const DrawGeometry* drawGeometry)
{
    return AddRenderImmediateWork(nullptr, drawGeometry);
}

bool RenderThread::AddRenderImmediateWork(const Camera* camera, const DrawGeometry* drawGeometry)
{
    if (!m_sceneOpen)
        ENGINE_ASSERT(false, "AddRenderImmediateWork : Scene not opened");
    AddWork(new RenderImmediateWorker(drawGeometry, camera, RenderStep(), *m_pSharedProperty));
    return true;
}

bool RenderThread::UpdateProperties(const Camera& camera, std::vector<uint32_t> values,
                                    const std::vector<LinkState>* states,
                                    const std::atomic<uint32_t>* stateWord, Common::CMutex* lock,
                                    float frameDelta, float frameTime)
{
    AddWork(
        new UpdatePropertyWorker(camera, std::move(values), states, stateWord, lock, frameDelta, frameTime));
    return true;
}

void RenderThread::ClearMainDefaultCullers()
{
    // The swap empties m_mainCullers at once, so no later step can pick up an old list. The lists
    // travel with the work instead of being returned here, where draws queued earlier could still
    // be reading them.
    std::vector<CullingList*> lists;
    lists.swap(m_mainCullers);
    AddWork(new ClearMainDefaultCullersWorker(std::move(lists), m_pCullingHelper.get()));
}

void RenderThread::SetLinkUpdateObject(std::unique_ptr<LinkUpdateObject> object)
{
    // Destroys the previous object. Culling receives the raw pointer, so this must not run during
    // a cull.
    m_pLinkUpdateObject = std::move(object);
}

CullingHelper& RenderThread::GetCullingHelper()
{
    return *m_pCullingHelper;
}
} // namespace ZorRenderer

// CWorld: scenes, displayed octree sets and the light list.
#include "Src/Gfx/World.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "Common/Assert.h"
#include "Common/Logger.h"
#include "Src/Actors/Dungeon/ActorDungeon.h"
#include "Src/Actors/Game/ActorGame.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Config/Config.h"
#include "Src/Game/Game.h"
#include "Src/Gfx/DeferredContext.h"
#include "Src/Gfx/FogOfWarContext.h"
#include "Src/Gfx/ForwardAlphaContext.h"
#include "Src/Gfx/FxManager.h"
#include "Src/Gfx/Object.h"
#include "Src/Gfx/Renderer.h"
#include "Src/Gfx/ShadowLightManager.h"
#include "Src/Gfx/SharedGeometry.h"
#include "ZorRenderer/AnimManager.h"
#include "ZorRenderer/Bucket.h"
#include "ZorRenderer/DeviceWorker.h"
#include "ZorRenderer/LoadingThread.h"
#include "ZorRenderer/Material.h"
#include "ZorRenderer/MaterialVisitor.h"
#include "ZorRenderer/OctreeRoot.h"
#include "ZorRenderer/ProcessThread.h"
#include "ZorRenderer/RenderThread.h"
#include "ZorRenderer/VisitorWorker.h"

namespace Gnar::Gfx
{
namespace
{
void SleepTenMilliseconds()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// A frame-closing empty work of the queue sent through the loading and process threads, and
// the query that is done once it ran.
template <typename TWork> ZorRenderer::spQuery QueueDrainWork(ZorRenderer::RenderThread& thread)
{
    // The work and the caller both keep this query: the work marks its end there, and the caller
    // polls it through IsFinished.
    ZorRenderer::spQuery query(ZorRenderer::QueryBase::Create(__FILE__, __LINE__));
    auto* work = new TWork();
    work->SetQuery(query);
    thread.DelayRenderWork(work, 2);
    return query;
}

// A missing query counts as finished, and so does a cancelled one: a work that was dropped instead
// of run must not keep the wait loops turning.
bool IsFinished(const ZorRenderer::spQuery& query)
{
    if (!query)
        return true;
    const int32_t status = query->GetStatus();
    return status == ZorRenderer::QueryBase::STATUS_DONE ||
           status == ZorRenderer::QueryBase::STATUS_CANCELLED;
}

// A stopped thread counts as idle whatever work it has left. It will not lower that number any
// more, so counting it would keep WaitForLoadingAndProcessing in its loop for good.
bool IsLoadingOrProcessing(ZorRenderer::RenderThread& thread)
{
    return (!thread.GetLoadingThread().HasStopped() && thread.GetLoadingThread().GetRemainingWork() > 0) ||
           (!thread.GetProcessThread().HasStopped() && thread.GetProcessThread().GetRemainingWork() > 0);
}

// Waits until an empty render, update and release work, each sent behind the loading and
// process threads, have run.
void DrainRenderThread()
{
    ZorRenderer::RenderThread* thread = ZorRenderer::RenderThread::GetInstance();
    // Without a running render thread nobody would run the works queued below, so there is nothing
    // to wait for.
    if (!thread || !thread->IsRunning() || thread->HasStopped())
        return;
    const ZorRenderer::spQuery queries[3] = {QueueDrainWork<ZorRenderer::EmptyRenderWork>(*thread),
                                             QueueDrainWork<ZorRenderer::EmptyUpdateWork>(*thread),
                                             QueueDrainWork<ZorRenderer::EmptyReleaseWork>(*thread)};
    // The frame that holds their first steps is closed, so they set off now.
    thread->AddWork(new ZorRenderer::EmptyReleaseWork());
    // Each pass polls the queries again, so the three works may end in any order. The thread's own
    // state is tested too: if it stops in mid-wait, the loop ends although the queries are still
    // open.
    while (thread->IsRunning() &&
           !(IsFinished(queries[0]) && IsFinished(queries[1]) && IsFinished(queries[2])))
        SleepTenMilliseconds();
}

// Waits until a frame-closing empty release work queued after what came before has run.
void WaitForReleaseQueue(ZorRenderer::RenderThread& thread)
{
    // This work goes straight to the render thread with AddWork, unlike those of QueueDrainWork,
    // so it waits only for what was queued there and not for the loading and process threads.
    ZorRenderer::spQuery query(ZorRenderer::QueryBase::Create(__FILE__, __LINE__));
    auto* work = new ZorRenderer::EmptyReleaseWork();
    work->SetQuery(query);
    thread.AddWork(work);
    while (thread.IsRunning() && !thread.HasStopped() && !IsFinished(query))
        SleepTenMilliseconds();
}

// Waits while the loading or the process thread still has work.
void WaitForLoadingAndProcessing()
{
    ZorRenderer::RenderThread* thread = ZorRenderer::RenderThread::GetInstance();
    while (thread && thread->IsRunning() && IsLoadingOrProcessing(*thread))
        SleepTenMilliseconds();
}
} // namespace

CWorld::CWorld() = default;

// After a Release the bag is empty and the bucket null, so only a scene that was not released
// leaves something to do here. The octrees go first because DeleteOctree is handed the bucket.
CWorld::~CWorld()
{
    ReleaseOctrees();
    if (m_pBucket)
        if (ZorRenderer::RenderThread* thread = ZorRenderer::RenderThread::GetInstance())
            thread->DeleteBucket(m_pBucket);
}

void CWorld::Init()
{
    // A bucket left from an earlier scene is reported and kept in use; the rest of Init still runs
    // with it.
    if (m_pBucket)
        Common::ShowAssert("World Bucket Already exist!");
    else if (ZorRenderer::RenderThread* thread = ZorRenderer::RenderThread::GetInstance())
        m_pBucket = thread->CreateBucket("Bucket_World_Default");
    // A scene not released first: its octrees go before the bag's slots are cleared.
    ReleaseOctrees();
    m_octrees.Init(kOctreeSlots);
    // This must be the first octree put in the fresh bag: the displayed set below and
    // RecentreBaseOctree both take index 0 for the base.
    const int32_t base = CreateOctree(kBaseOctreeSize, kBaseOctreeDepth,
                                      Common::FixedVector3::FromVector3({0.0f, 0.0f, kBaseOctreeHeight}));
    if (base != 0)
        Common::ShowAssert("Base octree index should be 0");
    // The first set is written directly, not with PushOctreeSet, so neither the change count nor
    // the fog is touched here.
    m_displayedSets.Clear();
    m_displayedSets.Add().Add(0);
    m_pFxManager = std::make_unique<CFxManager>(kFxCapacity);
    m_pFxManager->SetNextFxId(1);
    // The textures this scene loads leave out the configuration's top mip levels.
    ZorRenderer::Bucket::SetTextureQuality(uint32_t(std::max(CConfig::GetInstance().m_iMipMapSkip, 0)));
    ZorRenderer::Bucket::SetMipLevelLimit(0);
}

void CWorld::ReleaseOctrees()
{
    // Objects that outlive the scene keep links of their own, placed as last queued.
    for (int slot = 0; slot < kOctreeSlots; ++slot)
        if (m_octrees.IsUsed(slot))
            m_octrees.Get(slot)->ApplyQueuedCommands();
    // Runs after the queued commands are applied and before the first octree is removed, so the
    // objects leave while the octrees still exist.
    CObject::LeaveWorld(this);
    ZorRenderer::RenderThread* thread = ZorRenderer::RenderThread::GetInstance();
    // Decided once for all slots: either every octree goes through the render thread or every one
    // is deleted here.
    const bool throughThread = thread && thread->IsRunning() && !thread->HasStopped();
    bool queued = false;
    for (int slot = 0; slot < kOctreeSlots; ++slot)
    {
        if (!m_octrees.IsUsed(slot))
            continue;
        // Remove frees the slot at once, so GetOctree gives null for this index even while the
        // octree still waits for its deletion on the render thread.
        ZorRenderer::LOctreeRoot* octree = m_octrees.Remove(slot);
        // The render thread may still cull it: it goes there, after every work queued before.
        if (throughThread)
        {
            thread->DeleteOctree(octree, m_pBucket, nullptr, false);
            queued = true;
            continue;
        }
        // No render thread is at work, so the octree can be emptied and deleted on the spot.
        octree->Clear();
        delete octree;
    }
    // Deletion through the thread happens later. Waiting here means the octrees are gone on
    // return, and the caller may then delete the bucket that DeleteOctree was given.
    if (queued)
        WaitForReleaseQueue(*thread);
}

// The order matters: the render thread is drained first, then the fx go, then the octrees, and the
// bucket last, because the octrees' deletion still names it. Init can start a new scene
// afterwards.
void CWorld::Release()
{
    m_lights.Clear();
    // The shapes were made in the bucket deleted below. Forgetting them makes GetShape build new
    // ones in the next scene's bucket.
    for (ZorRenderer::Geometry*& shape : m_apShapes)
        shape = nullptr;
    // Nothing queued before may still reach the fx, the octrees or the bucket.
    DrainRenderThread();
    if (m_pFxManager)
        m_pFxManager->Clear();
    m_pFxManager.reset();
    // Waits again, since the drain above came before the fx were cleared; the loading and process
    // threads must have no work left when the octrees go.
    WaitForLoadingAndProcessing();
    ReleaseOctrees();
    m_displayedSets.Clear();
    ResetRendererStates();
    if (m_pBucket)
        if (ZorRenderer::RenderThread* thread = ZorRenderer::RenderThread::GetInstance())
            thread->DeleteBucket(m_pBucket);
    // With a null bucket Init makes a new one, GetShape makes no shapes and SetTime sends nothing
    // to the shaders.
    m_pBucket = nullptr;
    // Sets that objects still alive animate with stay.
    ZorRenderer::CAnimManager::GetInstance().ReleaseUnused();
}

// Each context is looked up and tested by itself, so a renderer that lacks one still gets the
// others put back.
void CWorld::ResetRendererStates()
{
    CRenderer* renderer = CRenderer::GetRunning();
    if (!renderer)
        return;
    if (CFogOfWarContext* fog = renderer->GetFogOfWarContext())
        fog->ResetPlanes();
    // The states a render view changes go back to their start.
    if (CShadowLightManager* shadows = renderer->GetShadowLightManager())
    {
        shadows->Reset();
        shadows->EnableShadows(true);
    }
    if (CDeferredContext* deferred = renderer->GetDeferredContext())
        deferred->SetStepBits(CDeferredContext::kSSAOBit);
    if (CForwardAlphaContext* forward = renderer->GetForwardAlphaContext())
        forward->SetDecalsEnabled(true);
}

void CWorld::OnOctreeSetChanged()
{
    // Counted before the renderer is looked for, so the count rises even when nothing is there to
    // show the change.
    ++m_uSetChanges;
    CRenderer* renderer = CGame::GetInstance().GetRenderer();
    if (!renderer)
        return;
    const CActorGame* game = CGame::GetInstance().GetGameActor();
    const CActorSession* session = game ? game->GetSession() : nullptr;
    CFogOfWarContext* fog = renderer->GetFogOfWarContext();
    // Without a session or a first dungeon the fog stays as it was. Example with the first dungeon
    // in octree 1: pushing 1 turns the fog on, pushing 2 turns it off since the top set is {2},
    // and adding 1 makes {2, 1} and turns it on again.
    if (session && fog && session->GetDungeons().Count() > 0 && session->GetDungeons()[0])
        fog->Enable(IsOctreeDisplayed(session->GetDungeons()[0]->GetOctreeIndex()));
    if (CShadowLightManager* shadows = renderer->GetShadowLightManager())
        shadows->SetInstantFade(true);
}

// Makes a shape on first request and returns the stored one later. The argument indexes the array
// before the switch is reached, so it must be below SHAPE_COUNT.
ZorRenderer::Geometry* CWorld::GetShape(EShape shape)
{
    if (m_apShapes[shape] || !m_pBucket)
        return m_apShapes[shape];
    switch (shape)
    {
    case SHAPE_WIRE_SPHERE:
        m_apShapes[shape] = CreateSharedGeometry(*m_pBucket, BuildWireSphere());
        break;
    case SHAPE_UNIT_CUBE:
        m_apShapes[shape] = CreateSharedGeometry(*m_pBucket, BuildUnitCube());
        break;
    case SHAPE_UNIT_QUAD:
        m_apShapes[shape] = CreateSharedGeometry(*m_pBucket, BuildUnitQuad());
        break;
    default:
        m_apShapes[shape] = CreateSharedGeometry(*m_pBucket, BuildLitSphere());
        break;
    }
    return m_apShapes[shape];
}

ZorRenderer::Geometry* CWorld::GetWireSphere()
{
    return GetShape(SHAPE_WIRE_SPHERE);
}

ZorRenderer::Geometry* CWorld::GetUnitCube()
{
    return GetShape(SHAPE_UNIT_CUBE);
}

ZorRenderer::Geometry* CWorld::GetUnitQuad()
{
    return GetShape(SHAPE_UNIT_QUAD);
}

ZorRenderer::Geometry* CWorld::GetLitSphere()
{
    return GetShape(SHAPE_LIT_SPHERE);
}

void CWorld::SetTime(float seconds)
{
    // Stored before the checks, so GetTime is right even when no thread or bucket can take the
    // value.
    m_fTime = seconds;
    // The renderer's full-screen material, the global one every draw reads.
    ZorRenderer::RenderThread* thread = ZorRenderer::RenderThread::GetInstance();
    ZorRenderer::Material* material = thread ? thread->GetGlobalMaterial() : nullptr;
    // The material is null whenever the thread is, so this test also covers the use of the thread
    // below.
    if (!material || !m_pBucket)
        return;
    thread->AddVisitorWork(material, ZorRenderer::MaterialVisitor("TIME", &seconds, 1, 1, 0, 0.0f, 1, false),
                           m_pBucket);
}

// Link commands queued during the frame take effect here, slot by slot; ReleaseOctrees applies
// those still waiting at the scene's end.
void CWorld::Update(float)
{
    for (int slot = 0; slot < kOctreeSlots; ++slot)
        if (m_octrees.IsUsed(slot))
            m_octrees.Get(slot)->ApplyQueuedCommands();
}

void CWorld::PostUpdate(float)
{
    if (m_pFxManager)
        m_pFxManager->RemoveFinishedFx();
}

int32_t CWorld::CreateOctree(float size, int32_t depth, const Common::FixedVector3& centre)
{
    auto octree = std::make_unique<ZorRenderer::LOctreeRoot>(size, depth, centre);
    // The bag gets the plain pointer while the unique_ptr still owns the octree, so a refusal
    // deletes it on return.
    const int32_t index = m_octrees.Add(octree.get());
    if (index < 0)
    {
        Common::ShowAssert("OCtree index incorrect");
        return index;
    }
    // The bag has accepted it: from here ReleaseOctrees is what deletes the octree.
    octree.release();
    LogMessage(LOG_POS, "[World] CreateOctree %d", index);
    return index;
}

void CWorld::RecentreBaseOctree(const Common::FixedVector3& centre)
{
    if (ZorRenderer::LOctreeRoot* base = m_octrees.Get(0))
        base->SetOrigin(centre);
}

ZorRenderer::LOctreeRoot* CWorld::GetOctree(int32_t index) const
{
    // A displayed set may still name an octree that is gone; testing the slot first turns such an
    // index into null.
    return m_octrees.IsUsed(index) ? m_octrees.Get(index) : nullptr;
}

void CWorld::GetDisplayedOctreeRoots(ZorRenderer::LOctreeRoot** roots) const
{
    // Nothing is written in this case, so the caller has to fill the array with null beforehand.
    if (m_displayedSets.IsEmpty())
        return;
    const Common::TArray<int32_t>& top = m_displayedSets[m_displayedSets.Count() - 1];
    // Eight is reported although it still fits: a set of 8 gives the message and 8 roots, a set of
    // 9 the message and its first 8, a set of 3 only roots[0] to roots[2].
    if (top.Count() >= kMaxDisplayed)
        Common::ShowAssert("Max displayed octree reached");
    for (int i = 0; i < top.Count() && i < kMaxDisplayed; ++i)
        roots[i] = GetOctree(top[i]);
}

bool CWorld::IsOctreeDisplayed(int32_t octree) const
{
    if (m_displayedSets.IsEmpty())
        return false;
    // Only the top set counts; an octree that is only in a lower set is not displayed until the
    // sets above it are popped.
    return m_displayedSets[m_displayedSets.Count() - 1].Find(octree) >= 0;
}

// The sets below stay as they are and show again after a pop. Pushing the same octree twice stacks
// two sets, and each needs its own PopOctreeSet.
void CWorld::PushOctreeSet(int32_t octree)
{
    m_displayedSets.Add().Add(octree);
    OnOctreeSetChanged();
}

void CWorld::AddOctreeToSet(int32_t octree)
{
    if (m_displayedSets.IsEmpty())
    {
        Common::ShowAssert("Trying to access an empty array");
        return;
    }
    Common::TArray<int32_t>& top = m_displayedSets[m_displayedSets.Count() - 1];
    if (top.Find(octree) >= 0)
        return;
    top.Add(octree);
    OnOctreeSetChanged();
}

void CWorld::PopOctreeSet()
{
    if (m_displayedSets.IsEmpty())
    {
        Common::ShowAssert("Trying to pop back an empty array");
        return;
    }
    // The set from Init can be popped too, which leaves no displayed set. The change is not
    // announced here, so the fog keeps its state until OnOctreeSetChanged is called.
    m_displayedSets.RemoveAt(m_displayedSets.Count() - 1);
}

void CWorld::RemoveLight(CLight* light)
{
    // A light not in the list is ignored. The order is not kept: removing B from A, B, C, D gives
    // A, D, C. AddLight does not look for duplicates, so a light added twice has to be removed
    // twice.
    const int index = m_lights.Find(light);
    if (index >= 0)
        m_lights.RemoveSwap(index);
}

bool CWorld::HasLight(const CLight* light) const
{
    // Only the addresses are compared; the light itself is not read.
    for (const CLight* listed : m_lights)
        if (listed == light)
            return true;
    return false;
}
} // namespace Gnar::Gfx

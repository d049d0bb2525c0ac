// RenderThread: the frame ring, queueing and producer pacing, the render loop, cancellation,
// queries, buckets, start and shutdown.
#include "ZorRenderer/RenderThread.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "Common/Assert.h"
#include "Common/ScopeLock.h"
#include "Platform/Window/PumpHook.h"
#include "ZorRenderer/Bucket.h"
#include "ZorRenderer/BufferWorker.h"
#include "ZorRenderer/CullingHelper.h"
#include "ZorRenderer/DeviceWorker.h"
#include "ZorRenderer/HeadlessScope.h"
#include "ZorRenderer/InputLayoutTree.h"
#include "ZorRenderer/LinkUpdateObject.h"
#include "ZorRenderer/LoadingThread.h"
#include "ZorRenderer/ProcessThread.h"
#include "ZorRenderer/Property.h"
#include "ZorRenderer/RenderWorker.h"
#include "ZorRenderer/TargetWorker.h"

namespace ZorRenderer
{
namespace
{
// Stored as the constructor's last step, so that GetInstance hands out no half-built object. The
// destructor clears it after the render thread has ended.
std::atomic<RenderThread*> s_instance{nullptr};

constexpr int kRenderThreadPriority = 1;
constexpr auto kSpinBeforeWait = std::chrono::microseconds(50);

void SleepMs(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// Polls every 10 ms until the thread has ended.
void WaitForThreadEnd(const Common::CThread& thread)
{
    // There is no time limit: a thread that was never told to end keeps the caller here for good.
    while (thread.IsRunning())
        SleepMs(10);
}
} // namespace

// The loading and process threads receive *this while it is still being built, so creating them
// and launching them are separate steps. They are launched in the body, once the events that
// AddWork and the pacing use exist.
RenderThread::RenderThread()
    : m_pLoadingThread(std::make_unique<LoadingThread>(*this)),
      m_pProcessThread(std::make_unique<ProcessThread>(*this))
{
    m_pCullingHelper = std::make_unique<CullingHelper>();
    m_pSharedProperty = std::make_unique<Property>();
    m_queuedEvent.Create(false);
    m_frameRunEvent.Create(false);
    m_pLoadingThread->Launch();
    m_pProcessThread->Launch();
    // With no other bucket in the slots, CreateBucket gives this one index 0 and slot 0.
    m_pDefaultBucket = CreateBucket("Default");
    s_instance.store(this);
}

// The order of the steps matters. The render thread ends first, since it uses the window and the
// buckets. The loading and process threads follow, as they hold a reference to this object. What
// is left in the queues and the parked references are freed after that, when no thread can reach
// them.
RenderThread::~RenderThread()
{
    // A thread that never started runs nothing: what is queued for it is dropped.
    if (!m_threadStarted)
        MarkStopped();
    // The device goes before the window it may draw into.
    if (!m_releaseQueued)
        Release();
    if (m_threadStarted)
        WaitForThreadEnd(*this);
    StopWindow();
    // From here ReleaseHeldBufferReference finds no instance and deletes a reference itself when
    // its last count goes, instead of parking it in m_stoppedReferences.
    s_instance.store(nullptr);
    WaitForWorkerThreads();
    m_pLoadingThread.reset();
    m_pProcessThread.reset();
    // Matters for a thread that never started: what was queued for it still lies in the slots.
    // After a normal run Stop has already emptied them.
    DiscardQueues();
    FreeStoppedReferences();
    delete m_pInitialWorker;
    m_pInitialWorker = nullptr;
    InputLayoutTree::GetInstance().Clear();
    delete m_pDefaultBucket;
    m_pDefaultBucket = nullptr;
    {
        Common::MT::CScopeLock<Common::CMutex> lock(m_queryLock);
        m_queries.Clear();
    }
    m_startedEvent.Close();
    m_queuedEvent.Close();
    m_frameRunEvent.Close();
}

// A thread inside a headless scope gets null even while the instance exists, so its callers take
// their branch for no render thread, as ReleaseHeldBufferReference does.
RenderThread* RenderThread::GetInstance()
{
    return HeadlessScope::IsThreadHeadless() ? nullptr : s_instance.load();
}

// The name argument is ignored. The started event must exist before the thread does, because
// ThreadMain sets it. Setting m_started ends the slow 20 ms turns of the render loop and of
// waiting producers, and the final wait holds the caller until the initial work has run.
bool RenderThread::Start(const char*)
{
    m_startedEvent.Create(false);
    if (!Common::CThread::Start("RenderThread"))
        return false;
    m_threadStarted = true;
    SetPriority(kRenderThreadPriority);
    if (m_initDesc.useAffinity)
    {
        m_pLoadingThread->SetAffinity(m_initDesc.loadingThreadAffinity);
        m_pProcessThread->SetAffinity(m_initDesc.processThreadAffinity);
        SetAffinity(m_initDesc.renderThreadAffinity);
    }
    m_started.store(1);
    m_startedEvent.Wait();
    return true;
}

// Takes ownership of the worker. Call it before Start: the worker runs once as the thread begins,
// and Start reads the affinities from the stored description.
void RenderThread::SetInitialWorker(RenderWorkerBase* worker, const RendererInitDesc& desc)
{
    delete m_pInitialWorker;
    m_pInitialWorker = worker;
    m_initDesc = desc;
}

// The frame must be read again under the lock. Say a thread reads frame 7 and waits for slot 1 (7
// % 6). If another producer closes frame 7 meanwhile, the second read gives 8, so slot 1 is let go
// and the loop tries slot 2.
int RenderThread::LockProducerSlot()
{
    for (;;)
    {
        const uint32_t frame = m_producerFrame.load();
        const int slot = static_cast<int>(frame % kSlotCount);
        m_slotLocks[slot].Lock();
        // A frame is closed only under its slot's lock: unchanged here, it stays open.
        if (m_producerFrame.load() == frame)
            return slot;
        m_slotLocks[slot].Unlock();
    }
}

// Takes the work over in every case. Once the slot is unlocked the render thread may run and
// destroy it, so the queue number is read beforehand and the work is not touched afterwards.
void RenderThread::AddWork(RenderWorkerBase* work)
{
    if (!work || RefuseAfterStop(work))
        return;
    const int queue = work->GetQueue();
    const int slot = LockProducerSlot();
    PushWork(queue, work, slot, true);
    UnlockSlot(slot);
    // The render thread must not wait here: it is the one that lowers the pending count, so it
    // would wait for itself.
    if (!IsCurrent())
        WaitForPendingFrames();
}

void RenderThread::PushWork(int queue, RenderWorkerBase* work, int slot, bool lockHeld)
{
    if (queue < 0 || queue >= kQueueCount || slot < 0 || slot >= kSlotCount)
    {
        ENGINE_ASSERT(false, "Invalid render queue");
        work->Discard();
        return;
    }
    if (!lockHeld)
        m_slotLocks[slot].Lock();
    // Checked under the slot's lock: the stop empties every slot under its lock after the
    // flag is set, so no work can stay behind in one.
    if (m_stopped.load())
    {
        if (!lockHeld)
            m_slotLocks[slot].Unlock();
        RefuseAfterStop(work);
        return;
    }
    // Tested before taking the query lock. SetQuery registers under the calling thread's own id,
    // so a registration meant for this work was made earlier on this same thread.
    if (m_queries.HoldsAny())
    {
        Common::MT::CScopeLock<Common::CMutex> lock(m_queryLock);
        m_queries.HandOver(Common::GetCurrentThreadId(), *work, true);
    }
    Queue(slot, queue).push_back(work);
    if (work->IsCounted())
    {
        // Both counts rise while the slot is locked and after the work is in its list. ThreadMain
        // needs that lock to take the lists, so it finds the closed frame complete, and the
        // matching decrement in RunWorkList cannot come before this increment.
        m_producerFrame.fetch_add(1);
        m_pendingFrames.fetch_add(1);
    }
    if (queue == WorkerBase<Renderer>::QUEUE_UPDATE)
        m_updateWorks.fetch_add(1);
    if (work->IsCounted() || queue == WorkerBase<Renderer>::QUEUE_UPDATE)
        m_queuedEvent.Set();
    if (!lockHeld)
        m_slotLocks[slot].Unlock();
}

// When this returns true the work has been discarded and the caller must not use it again. AddWork
// asks here before it touches a slot lock; PushWork asks again because the stop may fall in
// between.
bool RenderThread::RefuseAfterStop(RenderWorkerBase* work)
{
    if (!m_stopped.load())
        return false;
    LogMessage(LOG_POS, "Render thread stopped: work refused");
    // The caller's registration goes with the work it was meant for, cancelled.
    {
        Common::MT::CScopeLock<Common::CMutex> lock(m_queryLock);
        m_queries.HandOver(Common::GetCurrentThreadId(), *work, true);
    }
    work->Discard();
    return true;
}

void RenderThread::MarkStopped()
{
    // The flag goes before the event: a producer woken with the flag still clear would find its
    // condition unmet and wait again.
    m_stopped.store(true);
    // A producer waiting for frames sees the stop at once.
    m_frameRunEvent.Set();
}

// One turn of a wait, not the whole wait: it may return before ready() holds, so callers test
// their condition in a loop of their own.
template <typename Ready> void RenderThread::PumpAndWait(Common::CEvent& event, Ready ready)
{
    Platform::PumpOneWindowMessage();
    if (!m_started.load())
    {
        event.WaitFor(20);
        return;
    }
    // A frame passes between two running threads in far less than the spin, and a thread
    // that blocks takes long to wake on a busy machine. Each turn yields: on a busy machine
    // the thread waited for often waits for this one's processor, which a spin on the
    // processor would hold for the whole spin. An event left set by a spin that saw the
    // change only makes the next wait return at once.
    const auto spinEnd = std::chrono::steady_clock::now() + kSpinBeforeWait;
    while (!ready() && std::chrono::steady_clock::now() < spinEnd)
        std::this_thread::yield();
    // The short limit brings the caller back to pump the next window message, and bounds the delay
    // if the event was consumed by another waiter.
    if (!ready())
        event.WaitFor(1);
}

// The limit works out as min(2, 4) = 2. A producer whose frame raises the count to 3 stays here
// until one frame has run. Before the thread starts nothing lowers the count, so such a producer
// waits for the start or the stop.
void RenderThread::WaitForPendingFrames()
{
    // Frames queued after the stop never drain: the wait ends with the thread.
    constexpr int32_t kLimit = std::min(kPendingFrameLimit, 4);
    const auto drained = [this] { return m_pendingFrames.load() <= kLimit || m_stopped.load(); };
    while (!drained())
        PumpAndWait(m_frameRunEvent, drained);
}

void RenderThread::RequeueWork(RenderWorkerBase* work)
{
    if (!IsCurrent())
    {
        ENGINE_ASSERT(false, "Wrong thread access");
        return;
    }
    // The consumer frame advances after all its works have run, so the next frame is one further:
    // during frame 5 the work goes to slot (5 + 1) % 6 = 0. The current slot's lists have already
    // been taken out.
    const int slot = static_cast<int>((m_consumerFrame.load() + 1) % kSlotCount);
    PushWork(work->GetQueue(), work, slot, false);
}

// Looks where RequeueWork puts delayed works, so a repeating work that has already run this frame
// is found. A cancelled work stays in its list; RunWorkList still passes it to Execute, then
// destroys it instead of queueing it again.
void RenderThread::CancelWorkByOwner(uint64_t key)
{
    if (!IsCurrent())
    {
        ENGINE_ASSERT(false, "Wrong thread access");
        return;
    }
    const int slot = static_cast<int>((m_consumerFrame.load() + 1) % kSlotCount);
    Common::MT::CScopeLock<Common::CMutex> lock(m_slotLocks[slot]);
    for (int queue = 0; queue < kQueueCount; ++queue)
        for (RenderWorkerBase* work : Queue(slot, queue))
            if (!work->IsCancelled() && work->GetOwnerKey() == key)
                work->Cancel();
}

void RenderThread::DelayRenderWork(RenderWorkerBase* work, int count)
{
    AddWork(new RenderThreadDelayRenderWorkWorker(work, count));
}

// Returns what the last work's Execute returned, or true for an empty list. On false, ThreadMain
// and Stop leave their loops. Needs a renderer, which ThreadMain checks before anything runs.
bool RenderThread::RunWorkList(WorkList& list)
{
    bool result = true;
    for (RenderWorkerBase* work : list)
    {
        result = work->Execute(*m_pRenderer);
        // The frame stays pending until its closing work has executed. A counted work that is
        // queued again below is counted anew by PushWork, which keeps the two sides balanced.
        if (work->IsCounted())
        {
            m_pendingFrames.fetch_sub(1);
            m_frameRunEvent.Set();
        }
        // With a delay of 0.05 and frames of 0.016 the delay goes 0.034, 0.018, 0.002, then 0
        // through the clamp. The work is queued again each time and runs a fifth time with delay
        // 0, after which it is destroyed.
        if (work->GetDelay() > 0.0f && !work->IsCancelled())
        {
            const float dt = m_pRenderer->GetFrameDelta();
            work->SetDelay(std::max(work->GetDelay() - dt, 0.0f));
            work->Update(dt);
            RequeueWork(work);
        }
        else
        {
            work->Destroy();
        }
    }
    list.clear();
    return result;
}

void RenderThread::RunInitialWorker()
{
    if (m_pInitialWorker)
        m_pInitialWorker->Execute(*m_pRenderer);
    // Set even without an initial worker, because HasDevice and WaitForWindowHandle read it to
    // learn that the start is over.
    m_initialRan.store(true);
}

uint32_t RenderThread::ThreadMain()
{
    // The physics library's per-thread memory has nothing to stand for here.
    if (!m_pRenderer)
    {
        ENGINE_ASSERT(false, "RenderThread started without a renderer");
        MarkStopped();
        m_initialRan.store(true);
        // Needed on this path too, else Start would wait forever.
        m_startedEvent.Set();
        return 1;
    }
    RunInitialWorker();
    m_startedEvent.Set();
    m_consumerFrame.store(0);
    // Swapped with the slot's queues, so a slot lock is held just for the swap and works can queue
    // others while they run. These lists must be empty before a swap, or works already run would
    // land in the slot; their capacity is reused there.
    WorkList lists[kQueueCount];
    bool result = true;
    while (result)
    {
        const uint32_t frame = m_consumerFrame.load();
        const int slot = static_cast<int>(frame % kSlotCount);
        // Equal counters mean that producers are still filling this frame. Until it is closed, its
        // update queue is run as works arrive, while render and release works wait for the whole
        // frame.
        if (frame == m_producerFrame.load())
        {
            do
            {
                // Read before the queue is taken. If the count is 10 here and a work arrives after
                // the swap, it becomes 11 and the wait below ends at once; read later, that work
                // could go unnoticed until the next one.
                const uint32_t updates = m_updateWorks.load();
                {
                    Common::MT::CScopeLock<Common::CMutex> lock(m_slotLocks[slot]);
                    lists[0].swap(Queue(slot, 0));
                }
                RunWorkList(lists[0]);
                PumpAndWait(m_queuedEvent, [&]
                            { return frame != m_producerFrame.load() || updates != m_updateWorks.load(); });
            } while (frame == m_producerFrame.load());
        }
        else
        {
            Platform::PumpOneWindowMessage();
        }
        {
            Common::MT::CScopeLock<Common::CMutex> lock(m_slotLocks[slot]);
            for (int queue = 0; queue < kQueueCount; ++queue)
                lists[queue].swap(Queue(slot, queue));
        }
        if (!m_started.load())
            SleepMs(20);
        // Queue order is run order: the frame's updates come before its drawing, and releases come
        // last, when the drawing no longer needs what they free.
        for (int queue = 0; queue < kQueueCount && result; ++queue)
            result = RunWorkList(lists[queue]);
        // A stopping work leaves the rest of its frame unrun.
        for (WorkList& list : lists)
        {
            for (RenderWorkerBase* work : list)
                work->Discard();
            list.clear();
        }
        // Advanced last, because RequeueWork and CancelWorkByOwner derive the next slot from this
        // counter while the frame's works run.
        m_consumerFrame.store(frame + 1);
    }
    // Must precede Stop: with the flag set PushWork refuses new work, so a slot that Stop has
    // emptied stays empty.
    MarkStopped();
    Stop();
    return 0;
}

// Runs on the render thread while the renderer still exists. Waiting release works are executed so
// that device objects are given back; the remaining update and render works are discarded unrun.
void RenderThread::Stop()
{
    m_pLinkUpdateObject.reset();
    delete m_pInitialWorker;
    m_pInitialWorker = nullptr;
    m_pRenderer->ResetStates(true, true);
    m_pDefaultBucket->ReleaseDeviceObjects(m_pRenderer);
    bool result = true;
    for (int slot = 0; slot < kSlotCount && result; ++slot)
    {
        Common::MT::CScopeLock<Common::CMutex> lock(m_slotLocks[slot]);
        WorkList list;
        // Taking the works out of the slot keeps DiscardQueues from discarding those that have
        // just run.
        list.swap(Queue(slot, WorkerBase<Renderer>::QUEUE_RELEASE));
        result = RunWorkList(list);
    }
    DiscardQueues();
    m_pRenderer->Release();
    m_pRenderer = nullptr;
}

// Both callers come here with the stop flag set. A Discard that queues work through AddWork is
// therefore refused before any slot lock is taken, and cannot grow the list being walked.
void RenderThread::DiscardQueues()
{
    for (int slot = 0; slot < kSlotCount; ++slot)
    {
        Common::MT::CScopeLock<Common::CMutex> lock(m_slotLocks[slot]);
        for (int queue = 0; queue < kQueueCount; ++queue)
        {
            for (RenderWorkerBase* work : Queue(slot, queue))
                work->Discard();
            Queue(slot, queue).clear();
        }
    }
}

// Drops one count in one of three ways: directly through the renderer on the render thread, by a
// queued work from other threads, or by hand after the stop, when the last count parks the
// reference for FreeStoppedReferences.
void RenderThread::ReleaseHeldReference(BufferReference* reference)
{
    if (!reference)
        return;
    if (IsCurrent() && m_pRenderer)
    {
        m_pRenderer->ReleaseReference(reference);
        return;
    }
    if (!m_stopped.load())
    {
        // The release work holds the count now; refused after a stop meanwhile, it comes back
        // here and takes the branch below.
        AddWork(new DeleteBufferWorker(reference));
        return;
    }
    // The render thread may still be releasing the device, which walks its references: the
    // reference is freed once no thread runs.
    if (reference->GetReferenceCount() <= 0 || reference->DecrementCount() != 0)
        return;
    Common::MT::CScopeLock<Common::CMutex> lock(m_stoppedReferenceLock);
    m_stoppedReferences.push_back(reference);
}

void RenderThread::FreeStoppedReferences()
{
    Common::MT::CScopeLock<Common::CMutex> lock(m_stoppedReferenceLock);
    for (BufferReference* reference : m_stoppedReferences)
        delete reference;
    m_stoppedReferences.clear();
}

void ReleaseHeldBufferReference(BufferReference* reference)
{
    if (!reference)
        return;
    if (RenderThread* thread = RenderThread::GetInstance())
    {
        thread->ReleaseHeldReference(reference);
        return;
    }
    // No render thread, so no device that could hold its device side any more.
    if (reference->GetReferenceCount() > 0 && reference->DecrementCount() == 0)
        delete reference;
}

spQuery RenderThread::CreateQuery(const char* file, int line)
{
    spQuery query(QueryBase::Create(file, line));
    SetQuery(query);
    return query;
}

spQuery RenderThread::CreateLoadingQuery(const char* file, int line)
{
    spQuery query(QueryBase::Create(file, line));
    if (query)
        m_pLoadingThread->SetQuery(query);
    return query;
}

void RenderThread::SetQuery(const spQuery& query)
{
    if (!query)
        return;
    // Stored under the calling thread's id, the same key PushWork looks up, so the query must be
    // registered on the thread that will queue the work.
    Common::MT::CScopeLock<Common::CMutex> lock(m_queryLock);
    m_queries.Register(Common::GetCurrentThreadId(), query);
}

// Slot and index are separate: a slot is a position in the vector and may shift, while the index
// stays with the bucket for life.
Bucket* RenderThread::CreateBucket(const char* name)
{
    if (!name)
        ENGINE_ASSERT(false, "User Bucket need a name");
    Common::MT::CScopeLock<Common::CMutex> lock(m_bucketLock);
    uint32_t held = 0;
    size_t living = 0;
    for (const Bucket* bucket : m_bucketSlots)
        if (bucket)
        {
            // Collects the indices in use as bits; the mask keeps the shift within the 32 bits.
            // With living indices 0, 1 and 3 the value is binary 1011, and the search below gives
            // index 2.
            held |= 1u << (bucket->GetIndex() & 31);
            ++living;
        }
    // Two buckets of one index would share the bucket bits of their geometries' batch keys.
    if (living >= Bucket::kMaxBuckets)
    {
        ENGINE_ASSERT(false, "Too much number of buckets should be <16");
        return nullptr;
    }
    if (living + 1 > 15)
        ENGINE_ASSERT(false, "Too much number of buckets should be <16");
    uint32_t index = 0;
    while (held & (1u << index))
        ++index;
    const auto empty = std::find(m_bucketSlots.begin(), m_bucketSlots.end(), nullptr);
    // Kept as a number, since push_back may move the storage and leave the iterator invalid.
    const size_t slot = size_t(empty - m_bucketSlots.begin());
    if (empty == m_bucketSlots.end())
        m_bucketSlots.push_back(nullptr);
    auto* bucket = new Bucket(*this, index, name);
    bucket->AddRef();
    m_bucketSlots[slot] = bucket;
    return bucket;
}

void RenderThread::DeleteBucket(Bucket* bucket)
{
    if (!bucket)
        return;
    {
        Common::MT::CScopeLock<Common::CMutex> lock(m_bucketLock);
        auto found = std::find(m_bucketSlots.begin(), m_bucketSlots.end(), bucket);
        if (found == m_bucketSlots.end())
            ENGINE_ASSERT(false, "Bucket not in slot !");
        else
            m_bucketSlots.erase(found);
    }
    // Done after the bucket lock is released: the last count can destroy the bucket, and
    // ForgetBucket takes that lock.
    bucket->Release();
}

void RenderThread::ForgetBucket(const Bucket* bucket)
{
    Common::MT::CScopeLock<Common::CMutex> lock(m_bucketLock);
    const auto found = std::find(m_bucketSlots.begin(), m_bucketSlots.end(), bucket);
    if (found != m_bucketSlots.end())
        m_bucketSlots.erase(found);
}

void RenderThread::QueueDeleteBucket(Bucket* bucket)
{
    AddWork(new DeleteBucketWorker(bucket));
}

// The pointer comes without a count of its own. Slots can shift between this call and
// GetBucketSlotCount, so a walk over them must expect null and may miss a bucket that moved.
Bucket* RenderThread::GetBucketSlot(int slot) const
{
    Common::MT::CScopeLock<Common::CMutex> lock(m_bucketLock);
    if (slot < 0 || static_cast<size_t>(slot) >= m_bucketSlots.size())
        return nullptr;
    return m_bucketSlots[static_cast<size_t>(slot)];
}

int RenderThread::GetBucketSlotCount() const
{
    Common::MT::CScopeLock<Common::CMutex> lock(m_bucketLock);
    return static_cast<int>(m_bucketSlots.size());
}

uint32_t RenderThread::GetDeviceResetCount() const
{
    return m_pRenderer ? m_pRenderer->GetDeviceResetCount() : 0;
}

void RenderThread::Release()
{
    // Tells the destructor that the release was already requested, so it does not queue it again.
    m_releaseQueued = true;
    if (!m_stopped.load())
        AddWork(new ReleaseRendererWorker());
    if (m_pLoadingThread->IsRunning())
        m_pLoadingThread->QueueRelease();
    if (m_pProcessThread->IsRunning())
        m_pProcessThread->QueueRelease();
}

void RenderThread::WaitForWorkerThreads() const
{
    WaitForThreadEnd(*m_pLoadingThread);
    WaitForThreadEnd(*m_pProcessThread);
}

bool RenderThread::StartWindow(const Platform::CRenderWindow::Settings& settings)
{
    m_windowRunning = m_kWindow.Start(settings);
    return m_windowRunning;
}

void RenderThread::StopWindow()
{
    m_kWindow.Stop();
    m_windowRunning = false;
}

void* RenderThread::WaitForWindowHandle()
{
    for (;;)
    {
        if (m_windowRunning)
        {
            if (void* handle = m_kWindow.GetHandle())
                return handle;
        }
        else
        {
            // Read once into a local, because Stop sets the member to null on the render thread;
            // the test and the call below then see one value.
            Renderer* renderer = m_pRenderer;
            if (!renderer || !m_threadStarted)
                return nullptr;
            if (void* handle = renderer->GetWindowHandle())
                return handle;
            if (m_initialRan.load())
                return nullptr;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void RenderThread::SetMessageQueue(Common::IMessageQueue* queue)
{
    if (!m_kWindow.SetMessageQueue(queue))
        Common::EngineAssert(LOG_POS, "Message Queue shouldn't be redefined : risk of deadlock");
    if (m_pRenderer)
        Renderer::SetMessageQueue(queue);
}

// The request is recorded even without a running thread or renderer, so GetLastCursor and the
// count reflect it. The cursor lock ends before AddWork, which may wait for frames.
void RenderThread::SetCursor(const CursorSettings& settings)
{
    {
        std::lock_guard<std::mutex> guard(m_cursorLock);
        m_kCursor = settings;
        ++m_iCursorRequests;
    }
    if (!m_threadStarted || !m_pRenderer)
        return;
    const float* r = settings.rectangle;
    AddWork(new SetCursorWorker(CursorDesc{settings.texture, settings.flag, settings.first, settings.second,
                                           r[0], r[1], r[2], r[3], r[4], r[5]}));
}

int RenderThread::GetCursorRequestCount() const
{
    std::lock_guard<std::mutex> guard(m_cursorLock);
    return m_iCursorRequests;
}

RenderThread::CursorSettings RenderThread::GetLastCursor() const
{
    std::lock_guard<std::mutex> guard(m_cursorLock);
    return m_kCursor;
}
} // namespace ZorRenderer

namespace ZorRenderer
{
void RenderThread::SetInitDesc(const RendererInitDesc& desc)
{
    SetInitialWorker(new InitRendererWorker(desc), desc);
}

// The flag is tested first: it is set after the initial work, so the device is not looked at while
// the render thread is still creating it.
bool RenderThread::HasDevice() const
{
    return m_initialRan.load() && m_pRenderer && m_pRenderer->GetDevice();
}

void RenderThread::AddBeginSceneWork(float frameDelta, float frameTime)
{
    // Follows the order of the calls on the producer side, not what has been drawn. It is a plain
    // byte without a lock, so begin and end belong on one thread.
    if (m_sceneOpen)
        ENGINE_ASSERT(false, "AddBeginSceneWork : Scene opened");
    m_sceneOpen = 1;
    AddWork(new BeginSceneWorker(frameDelta, frameTime));
}

void RenderThread::AddEndSceneWork()
{
    if (!m_sceneOpen)
        ENGINE_ASSERT(false, "AddEndSceneWork : Scene not opened");
    m_sceneOpen = 0;
    AddWork(new EndSceneWorker());
}

void RenderThread::QueueEmptyUpdateWork()
{
    DelayRenderWork(new EmptyUpdateWork(), 2);
}

void RenderThread::QueueEmptyRenderWork()
{
    DelayRenderWork(new EmptyRenderWork(), 2);
}

void RenderThread::QueueEmptyReleaseWork()
{
    DelayRenderWork(new EmptyReleaseWork(), 2);
}

void RenderThread::UpdateDevice(uint16_t width, uint16_t height, uint32_t windowMode, uint32_t presentMode)
{
    AddWork(new UpdateDeviceWorker(width, height, windowMode, presentMode));
}

void RenderThread::SetViewport(float left, float top, float right, float bottom, float minZ, float maxZ)
{
    AddWork(new SetViewportWorker(left, top, right, bottom, minZ, maxZ));
}

void RenderThread::SetScissorTest(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    AddWork(new SetScissorTestWorker(left, top, right, bottom));
}

void RenderThread::ResetFlags()
{
    AddWork(new ResetFlagsWorker());
}

void RenderThread::SetRenderTarget(const RenderTargetRequest& request)
{
    AddWork(new SetRenderTargetWorker(request));
}

void RenderThread::AddRenderTarget(Texture* texture, bool bindDepth, bool ownDepth, bool showInOverlay)
{
    AddWork(new AddRenderTargetWorker(texture, bindDepth, ownDepth, showInOverlay));
}

void RenderThread::ResizeTexture(Texture* texture, uint32_t width, uint32_t height)
{
    AddWork(new ResizeTextureWorker(texture, width, height));
}

void RenderThread::QueueRetrieveDeviceData(BufferUpdate* block)
{
    AddWork(new RetrieveDeviceDataWorker(block));
}

bool RenderThread::RetrieveDeviceData(BufferUpdate& block)
{
    if (!IsCurrent())
    {
        ENGINE_ASSERT(false, "Uncorrect thread for RetrieveDeviceData");
        // Zeroed so that a caller who ignores the result reads zeros rather than leftover bytes.
        if (block.data)
            std::memset(block.data, 0, block.length);
        return false;
    }
    return m_pRenderer && m_pRenderer->RetrieveDeviceData(block);
}

uint32_t RenderThread::RegisterRenderStep(uint32_t nameCrc)
{
    return m_pRenderer ? m_pRenderer->RegisterRenderStep(nameCrc) : 0;
}

// The default bucket also has a slot, hence the test in the loop that keeps it from being told
// twice. The others are told under the bucket lock, so OnLostDevice must not create or delete
// buckets, which would change the vector being walked.
void RenderThread::NotifyBucketsLostDevice()
{
    m_pDefaultBucket->OnLostDevice();
    Common::MT::CScopeLock<Common::CMutex> lock(m_bucketLock);
    for (Bucket* bucket : m_bucketSlots)
        if (bucket && bucket != m_pDefaultBucket)
            bucket->OnLostDevice();
}

void RenderThread::NotifyBucketsResetDevice()
{
    m_pDefaultBucket->OnResetDevice();
    Common::MT::CScopeLock<Common::CMutex> lock(m_bucketLock);
    for (Bucket* bucket : m_bucketSlots)
        if (bucket && bucket != m_pDefaultBucket)
            bucket->OnResetDevice();
}
} // namespace ZorRenderer

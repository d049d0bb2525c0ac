// Test helpers for the renderer threads: works made of lambdas, a log and a gate they share, a
// started render thread on a plain renderer, bounded polls and the delayed device release.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Common/Serialization/SerialTestSupport.h"
#include "Platform/Gpu/NullGpu.h"
#include "ZorRenderer/DX9/DX9Renderer.h"
#include "ZorRenderer/InputLayout.h"
#include "ZorRenderer/InputLayoutTree.h"
#include "ZorRenderer/LoadingThread.h"
#include "ZorRenderer/ProcessThread.h"
#include "ZorRenderer/RenderThread.h"
#include "ZorRenderer/RendererDataProvider.h"

namespace RenderTest
{
// The stored fields of a buffer reference with a one-element layout, whose element array has
// the given id in the stream; its contents follow them.
inline SerialTest::Bytes StoredBufferFields(uint32_t flags, int64_t layoutArrayId, const char* name,
                                            int32_t format, uint32_t quantity, uint32_t size, uint32_t access)
{
    SerialTest::Bytes bytes;
    SerialTest::Put32(bytes, flags);
    SerialTest::Put32(bytes, 1); // element count
    SerialTest::Put32(bytes, 1); // array count
    SerialTest::Put64(bytes, uint64_t(layoutArrayId));
    char field[32] = {};
    std::strncpy(field, name, 31);
    bytes.insert(bytes.end(), field, field + 32);
    SerialTest::Put32(bytes, 0);
    SerialTest::Put32(bytes, uint32_t(format));
    SerialTest::Put32(bytes, quantity);
    SerialTest::Put32(bytes, size);
    SerialTest::Put32(bytes, 0);  // width
    SerialTest::Put32(bytes, 0);  // height
    SerialTest::Put(bytes, 0, 2); // depth
    SerialTest::Put32(bytes, access);
    return bytes;
}

// Polls the condition every millisecond for at most ten seconds.
inline bool WaitUntil(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// What the works of a test ran, in order, from whichever thread.
class RunLog
{
public:
    void Add(const std::string& entry)
    {
        std::lock_guard lock(m_mutex);
        m_entries.push_back(entry);
    }
    std::vector<std::string> Entries() const
    {
        std::lock_guard lock(m_mutex);
        return m_entries;
    }
    bool Has(const std::string& entry) const
    {
        const auto entries = Entries();
        return std::find(entries.begin(), entries.end(), entry) != entries.end();
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_entries;
};

// Blocks the thread that runs it until opened.
struct Gate
{
    std::atomic<bool> open{false};
    std::atomic<bool> entered{false};
    void Pass()
    {
        entered = true;
        while (!open.load())
            std::this_thread::yield();
    }
};

// A work whose body is a lambda; it counts its destruction.
template <typename Owner> class LambdaWork : public ZorRenderer::WorkerBase<Owner>
{
public:
    using Body = std::function<bool(LambdaWork&, Owner&)>;

    LambdaWork(Body body, int queue = 0, bool counted = false, uint64_t ownerKey = 0,
               std::atomic<int>* destroyed = nullptr)
        : m_body(std::move(body)), m_queue(queue), m_counted(counted), m_ownerKey(ownerKey),
          m_pDestroyed(destroyed)
    {
    }
    ~LambdaWork() override
    {
        if (m_pDestroyed)
            m_pDestroyed->fetch_add(1);
    }
    bool IsCounted() const override { return m_counted; }
    int GetQueue() const override { return m_queue; }
    uint64_t GetOwnerKey() const override { return m_ownerKey; }
    bool DoWork(Owner& owner) override { return m_body ? m_body(*this, owner) : true; }
    void Update(float dt) override { m_updates.push_back(dt); }

    std::vector<float> m_updates;

private:
    Body m_body;
    int m_queue;
    bool m_counted;
    uint64_t m_ownerKey;
    std::atomic<int>* m_pDestroyed;
};

using RenderWork = LambdaWork<ZorRenderer::Renderer>;
using ThreadWork = LambdaWork<ZorRenderer::RenderThread>;

inline RenderWork* MakeRenderWork(std::function<void()> body, int queue = 0, bool counted = false)
{
    return new RenderWork(
        [body](RenderWork&, ZorRenderer::Renderer&)
        {
            if (body)
                body();
            return true;
        },
        queue, counted);
}

inline ThreadWork* MakeThreadWork(std::function<void()> body, bool counted = false)
{
    return new ThreadWork(
        [body](ThreadWork&, ZorRenderer::RenderThread&)
        {
            if (body)
                body();
            return true;
        },
        0, counted);
}

// Ends the producer's frame (a frame-ending work in the render queue).
inline void EndFrame(ZorRenderer::RenderThread& thread, std::function<void()> body = nullptr)
{
    thread.AddWork(MakeRenderWork(std::move(body), ZorRenderer::RenderWorkerBase::QUEUE_RENDER, true));
}

// Runs the body on the render thread in a frame-ending work and waits until it ran.
inline bool RunOnRenderThread(ZorRenderer::RenderThread& thread, const std::function<void()>& body)
{
    std::atomic<bool> ran{false};
    EndFrame(thread,
             [&]
             {
                 body();
                 ran = true;
             });
    return WaitUntil([&] { return ran.load(); });
}

// Ends the producer's frame with a work in the release queue, which runs after every work of
// the frame, and waits until it ran.
inline bool FlushReleaseQueue(ZorRenderer::RenderThread& thread)
{
    std::atomic<bool> ran{false};
    thread.AddWork(
        MakeRenderWork([&ran] { ran = true; }, ZorRenderer::RenderWorkerBase::QUEUE_RELEASE, true));
    return WaitUntil([&ran] { return ran.load(); });
}

// Flushes release queues until the bucket deletion's line is in the log (a bucket goes once
// the last count of it does, which may travel through the loading and process threads).
template <typename Log> bool WaitForBucketDeletion(ZorRenderer::RenderThread& thread, const Log& log)
{
    return WaitUntil(
        [&]
        {
            FlushReleaseQueue(thread);
            return log.Contains("DeleteBucketWorker::DoWork\n");
        });
}

// The delayed release of a texture reference's device object through a started render
// thread: it runs behind what was queued before it on the loading and then the process
// thread, and frees the device object only while nothing counts the reference. The
// reference has a device side and one count, which it has again at the end.
inline void ExpectDelayedDeviceRelease(ZorRenderer::RenderThread& thread,
                                       ZorRenderer::BufferReference& reference)
{
    ZorRenderer::LoadingThread& loading = thread.GetLoadingThread();
    ZorRenderer::ProcessThread& process = thread.GetProcessThread();
    const auto chainDone = [&] { return loading.GetRemainingWork() == 0 && process.GetRemainingWork() == 0; };
    // Counted when it reaches the render thread: the device object stays.
    loading.DelayReleaseBufferReferenceHandle(&reference);
    ASSERT_TRUE(WaitUntil(chainDone));
    ASSERT_TRUE(FlushReleaseQueue(thread));
    EXPECT_TRUE(reference.HasDeviceSide());

    reference.DecrementCount();
    Gate loadingGate, processGate;
    loading.AddWork(MakeThreadWork([&] { loadingGate.Pass(); }));
    process.AddWork(MakeThreadWork([&] { processGate.Pass(); }));
    ASSERT_TRUE(WaitUntil([&] { return loadingGate.entered && processGate.entered; }));
    loading.DelayReleaseBufferReferenceHandle(&reference);
    loadingGate.open = true;
    // Past the loading thread, it waits behind the process thread's earlier work.
    ASSERT_TRUE(WaitUntil([&] { return loading.GetRemainingWork() == 0; }));
    ASSERT_TRUE(FlushReleaseQueue(thread));
    EXPECT_TRUE(reference.HasDeviceSide());
    processGate.open = true;
    ASSERT_TRUE(WaitUntil(chainDone));
    ASSERT_TRUE(FlushReleaseQueue(thread));
    EXPECT_FALSE(reference.HasDeviceSide());
    EXPECT_EQ(reference.GetStatus(),
              uint32_t(ZorRenderer::BUFFER_STATUS_NO_DEVICE_SIDE | ZorRenderer::BUFFER_STATUS_LOST));
    reference.AddRef();
}

// A new plain 2D texture reference of one level with a shared layout of the format, counted
// once (the shared layouts go with the last render thread).
inline ZorRenderer::BufferReference* NewTextureReference(uint32_t width, uint32_t height,
                                                         int32_t format = Platform::Gpu::FORMAT_A8R8G8B8)
{
    const ZorRenderer::InputElementDesc element = ZorRenderer::InputElementDesc::Make("TEXEL", format);
    auto* reference = new ZorRenderer::BufferReference();
    reference->m_flags = ZorRenderer::BBF_RESOURCE_TEXTURE | ZorRenderer::BBF_RESOURCE_2D;
    reference->m_pLayout = ZorRenderer::InputLayoutTree::GetInstance().GetLayout(&element, 1);
    reference->m_width = width;
    reference->m_height = height;
    reference->m_level = 1;
    reference->AddRef();
    return reference;
}

// Hands the renderer the null system whose settings and trace the test keeps; the trace is on.
inline std::shared_ptr<Platform::Gpu::NullGpuSettings> UseNullSystem(ZorRenderer::Renderer& renderer)
{
    auto settings = std::make_shared<Platform::Gpu::NullGpuSettings>();
    settings->EnableTrace();
    renderer.SetGpuSystem(std::make_unique<Platform::Gpu::NullGpuSystem>(settings));
    return settings;
}

inline ZorRenderer::RendererInitDesc NullDeviceDesc()
{
    ZorRenderer::RendererInitDesc desc;
    desc.nullDevice = 1;
    return desc;
}

// A render thread on a null-device renderer, started, released and waited for at the end.
class RenderThreadFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_settings = UseNullSystem(m_renderer);
        m_thread = std::make_unique<ZorRenderer::RenderThread>();
        m_thread->SetRenderer(&m_renderer);
        m_thread->SetInitDesc(NullDeviceDesc());
        ASSERT_TRUE(m_thread->Start());
    }
    void TearDown() override { m_thread.reset(); }

    // Ends frames until the render thread has run everything queued so far.
    void Flush()
    {
        std::atomic<bool> ran{false};
        EndFrame(*m_thread, [&ran] { ran = true; });
        ASSERT_TRUE(WaitUntil([&ran] { return ran.load(); }));
    }

    // A frame of the given seconds; what is queued goes in after its begin. Ends frames until
    // everything queued ran.
    void Frame(float seconds, const std::function<void()>& queue = nullptr)
    {
        m_thread->AddBeginSceneWork(seconds, 0.0f);
        if (queue)
            queue();
        m_thread->AddEndSceneWork();
        Flush();
    }

    ZorRenderer::Renderer m_renderer;
    std::shared_ptr<Platform::Gpu::NullGpuSettings> m_settings;
    std::unique_ptr<ZorRenderer::RenderThread> m_thread;
};

// The same, reading the sample data the build made.
class SampleDataThreadFixture : public RenderThreadFixture
{
protected:
    void SetUp() override
    {
        RenderThreadFixture::SetUp();
        m_previousData = ZorRenderer::GetRendererDataProvider().GetDataFolder();
        ZorRenderer::GetRendererDataProvider().SetDataFolder(VORLUND_BINARY_DIR "/data");
    }
    void TearDown() override
    {
        RenderThreadFixture::TearDown();
        ZorRenderer::GetRendererDataProvider().SetDataFolder(m_previousData.c_str());
    }

    std::string m_previousData;
};
} // namespace RenderTest

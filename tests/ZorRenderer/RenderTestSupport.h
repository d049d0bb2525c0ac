// Test helpers for the renderer threads: works made of lambdas, a started render thread on a
// plain renderer, and bounded polls.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "Platform/Gpu/NullGpu.h"
#include "ZorRenderer/DX9/DX9Renderer.h"
#include "ZorRenderer/LoadingThread.h"
#include "ZorRenderer/ProcessThread.h"
#include "ZorRenderer/RenderThread.h"

namespace RenderTest
{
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

// Hands the renderer the null system whose settings and trace the test keeps.
inline std::shared_ptr<Platform::Gpu::NullGpuSettings> UseNullSystem(ZorRenderer::Renderer& renderer)
{
    auto settings = std::make_shared<Platform::Gpu::NullGpuSettings>();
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

    ZorRenderer::Renderer m_renderer;
    std::shared_ptr<Platform::Gpu::NullGpuSettings> m_settings;
    std::unique_ptr<ZorRenderer::RenderThread> m_thread;
};
} // namespace RenderTest

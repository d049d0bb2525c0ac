// A render thread on the null device for the fuzz targets whose readers queue render work,
// kept for the whole run, with a way to run something on it and wait.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>

#include "Platform/Gpu/NullGpu.h"
#include "ZorRenderer/DX9/DX9Renderer.h"
#include "ZorRenderer/LoadingThread.h"
#include "ZorRenderer/ProcessThread.h"
#include "ZorRenderer/RenderThread.h"

namespace Fuzz
{
class NullRenderHarness
{
public:
    NullRenderHarness()
    {
        renderer.SetGpuSystem(std::make_unique<Platform::Gpu::NullGpuSystem>(
            std::make_shared<Platform::Gpu::NullGpuSettings>()));
        ZorRenderer::RendererInitDesc desc;
        desc.nullDevice = 1;
        thread.SetRenderer(&renderer);
        thread.SetInitDesc(desc);
        if (!thread.Start())
            std::abort();
    }
    // The one harness of the run (never destroyed: the run ends by exit).
    static NullRenderHarness& Get()
    {
        static NullRenderHarness* s_harness = new NullRenderHarness();
        return *s_harness;
    }

    // Runs body on the render thread, in a frame-ending release work, once the loading and
    // process threads ran what they hold; returns when it ran.
    void RunThere(std::function<void(ZorRenderer::Renderer&)> body)
    {
        while (thread.GetLoadingThread().GetRemainingWork() != 0 ||
               thread.GetProcessThread().GetRemainingWork() != 0)
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        std::atomic<bool> reached{false};
        thread.AddWork(new RenderCall(std::move(body), reached));
        while (!reached.load())
            std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    // Runs everything queued so far, releases included.
    void Flush() { RunThere(nullptr); }

    ZorRenderer::Renderer renderer;
    ZorRenderer::RenderThread thread;

private:
    class RenderCall : public ZorRenderer::WorkerBase<ZorRenderer::Renderer>
    {
    public:
        RenderCall(std::function<void(ZorRenderer::Renderer&)> body, std::atomic<bool>& reached)
            : m_body(std::move(body)), m_reached(reached)
        {
        }
        bool IsCounted() const override { return true; }
        int GetQueue() const override { return QUEUE_RELEASE; }
        bool DoWork(ZorRenderer::Renderer& renderer) override
        {
            if (m_body)
                m_body(renderer);
            m_reached = true;
            return true;
        }

    private:
        std::function<void(ZorRenderer::Renderer&)> m_body;
        std::atomic<bool>& m_reached;
    };
};
} // namespace Fuzz

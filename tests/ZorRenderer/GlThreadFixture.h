// A render thread on the OpenGL backend in a small window of its own (a real X server, Xvfb in
// CI; skipped without one); each step of a test runs on it.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "RenderTestSupport.h"
#include "Support/GlTestSupport.h"

namespace RenderTest
{
class GlThreadFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!GlTest::HasDisplay())
            GTEST_SKIP() << GlTest::kNoDisplay;
        m_thread = std::make_unique<ZorRenderer::RenderThread>();
        m_thread->SetRenderer(&m_renderer);
        ZorRenderer::RendererInitDesc desc;
        desc.width = 64;
        desc.height = 64;
        m_thread->SetInitDesc(desc);
        ASSERT_TRUE(m_thread->Start());
        ASSERT_TRUE(m_thread->HasDevice());
        ASSERT_STREQ(m_renderer.GetGpuSystem()->GetBackendName(), "opengl");
    }
    void TearDown() override { m_thread.reset(); }
    void OnRenderThread(const std::function<void()>& body)
    {
        ASSERT_TRUE(RunOnRenderThread(*m_thread, body));
    }

    ZorRenderer::Renderer m_renderer;
    std::unique_ptr<ZorRenderer::RenderThread> m_thread;
};
} // namespace RenderTest

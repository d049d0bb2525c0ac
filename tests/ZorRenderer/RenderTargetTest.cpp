// Render targets on the null backend: keys, binding rules for depth textures, depth surfaces
// and the back buffer, viewport and scissor, copies, the overlay, resets, and the works.
#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <string>
#include <vector>

#include "BufferTestSupport.h"
#include "Common/Crc32.h"
#include "Support/LogCapture.h"
#include "ZorRenderer/DX9/DX9Format.h"
#include "ZorRenderer/InputLayoutTree.h"
#include "ZorRenderer/TargetWorker.h"
#include "ZorRenderer/Texture.h"

using namespace RenderTest;

namespace
{
// Checks the renderer against what the null device holds, its bound surfaces, render states and
// surface count, and against the trace of its commands. Target makes the textures, and
// AddRenderTarget or SetRenderTarget then acts on them.
class RenderTargetTest : public BufferFixture
{
protected:
    // A named render-target texture of one format, kept by the fixture.
    Texture* Target(const char* name, int32_t format, uint32_t width, uint32_t height,
                    uint32_t extraFlags = 0)
    {
        m_textures.push_back(std::make_unique<Texture>());
        Texture* texture = m_textures.back().get();
        texture->m_desc.SetName(name);
        texture->m_pRef =
            MakeTexture(BBF_RESOURCE_2D | extraFlags, BUFFER_ACCESS_RENDERTARGET, format, width, height);
        return texture;
    }
    // Render states are 32-bit words. A float state is stored as its bit pattern, so it is
    // reinterpreted here and not converted.
    float State(RenderState state) { return std::bit_cast<float>(Device().GetRenderState(state)); }
    uint32_t Scissor() { return Device().GetRenderState(RenderState::ScissorTestEnable); }
    // The textures go after the base teardown, because the renderer was given pointers to them.
    void TearDown() override
    {
        BufferFixture::TearDown();
        m_textures.clear();
    }

    std::vector<std::unique_ptr<Texture>> m_textures;
};
} // namespace

TEST_F(RenderTargetTest, KeysAreTheNameCrcAndTheSlotValue)
{
    Texture* glow = Target("Glow", FORMAT_A8R8G8B8, 16, 16);
    glow->m_desc.SetValue(3);
    // The name's id fills the upper 32 bits and the value 3 the lower ones, so textures of one
    // name stay apart by their value.
    EXPECT_EQ(Renderer::GetRenderTargetKey(glow), uint64_t(Common::MakeClassId("Glow")) << 32 | 3);
    EXPECT_EQ(Renderer::GetRenderTargetKey(nullptr), 0u);
    {
        Common::CLogCapture log;
        m_renderer.AddRenderTarget(glow, false, false, false);
        EXPECT_FALSE(log.Contains("lotery"));
    }
    // Index 0 belongs to the back buffer, so the first target added gets 1.
    EXPECT_EQ(m_renderer.FindRenderTarget(Renderer::GetRenderTargetKey(glow)), 1u);
    EXPECT_EQ(m_renderer.GetCurrentRenderTarget(), 1u) << "a new target is bound at once";
    // A capture of its own; the one above ended with its block, after showing that an ordinary
    // name logs nothing of the kind.
    Common::CLogCapture log;
    m_renderer.AddRenderTarget(Target("", FORMAT_A8R8G8B8, 16, 16), false, false, false);
    // The text has to match the logged message letter for letter, its spelling and the two spaces
    // at the end included.
    EXPECT_TRUE(log.Contains("You have just won the lotery, 0 is the default render target.  "));
}

TEST_F(RenderTargetTest, DepthTexturesSetTheShadowBiasAndColourTargetsResetIt)
{
    // Everything about depth textures below depends on this; NoDepthTextureTest covers a device
    // without it.
    ASSERT_TRUE(m_renderer.HasHardwareShadow());
    Texture* shadow = Target("Shadow", FORMAT_D24S8, 32, 32);
    Texture* colour = Target("Colour", FORMAT_A8R8G8B8, 32, 32);
    m_renderer.AddRenderTarget(shadow, true, false, false);
    // Leaves the colour target bound, so the next call really switches to the depth texture.
    m_renderer.AddRenderTarget(colour, true, false, false);
    ASSERT_TRUE(m_renderer.SetRenderTarget(shadow, false, 0, false));
    EXPECT_FLOAT_EQ(State(RenderState::DepthBias), 0.01f);
    EXPECT_FLOAT_EQ(State(RenderState::SlopeScaleDepthBias), 0.9f);
    // The texture's own top level serves as the depth surface, so what is drawn lands in the
    // texture with no copy.
    const SurfaceHandle shadowLevel = Device().GetTextureSurface(shadow->m_pRef->m_deviceTexture, 0, 0);
    EXPECT_EQ(Device().GetBoundDepthSurface(), shadowLevel);
    // The colour slot takes a surface that takes no writes.
    SurfaceDesc dummy;
    // Direct3D 9 does not allow slot 0 to be empty, hence a surface of the NULL format next to the
    // depth texture.
    ASSERT_TRUE(Device().GetSurfaceDesc(Device().GetBoundTarget(0), dummy));
    EXPECT_EQ(dummy.format, uint32_t(FORMAT_NULL));

    ASSERT_TRUE(m_renderer.SetRenderTarget(colour, false, 0, false));
    // Both biases must go back to 0, or the draws into the colour target would be shifted in depth
    // as well.
    EXPECT_EQ(State(RenderState::DepthBias), 0.0f);
    EXPECT_EQ(State(RenderState::SlopeScaleDepthBias), 0.0f);
    // The target was added without a depth surface of its own, so it shares the default one.
    EXPECT_EQ(Device().GetBoundDepthSurface(), Device().GetDepthStencilSurface());
    EXPECT_EQ(Device().GetBoundTarget(0), Device().GetTextureSurface(colour->m_pRef->m_deviceTexture, 0, 0));

    // An own depth surface is made once, of the texture's size.
    Texture* owned = Target("Owned", FORMAT_A8R8G8B8, 8, 4);
    // The third argument asks for an own depth surface, here 8 × 4 like the texture.
    m_renderer.AddRenderTarget(owned, true, true, false);
    ASSERT_TRUE(Device().GetSurfaceDesc(Device().GetBoundDepthSurface(), dummy));
    EXPECT_EQ(dummy.width, 8u);
    EXPECT_EQ(dummy.format, uint32_t(FORMAT_D24S8));
    // Counted before the second binding; an equal count afterwards shows that the depth surface is
    // used again and not made anew.
    const size_t surfaces = Device().GetSurfaceCount();
    ASSERT_TRUE(m_renderer.SetRenderTarget(owned, false, 0, false));
    EXPECT_EQ(Device().GetSurfaceCount(), surfaces);
    // A reset lets the entries' surfaces go; the next binding makes them again.
    ASSERT_TRUE(m_renderer.ResetDevice(0, 0, 2, 2));
    EXPECT_EQ(Device().GetSurfaceCount(), 0u);
    ASSERT_TRUE(m_renderer.SetRenderTarget(owned, false, 0, false));
    // The one surface is the depth surface of this target. No depth texture was bound since the
    // reset, so nothing else had to be made.
    EXPECT_EQ(Device().GetSurfaceCount(), 1u);
}

namespace
{
// Runs on a device that refuses depth textures and the NULL colour format, the two things the
// depth path above builds on.
class NoDepthTextureTest : public RenderTargetTest
{
protected:
    void Configure(NullGpuSettings& settings) override
    {
        settings.acceptDepthStencilTexture = false;
        settings.acceptNullTarget = false;
    }
};
} // namespace

TEST_F(NoDepthTextureTest, ADepthTargetBecomesAColourOne)
{
    ASSERT_FALSE(m_renderer.HasHardwareShadow());
    Texture* shadow = Target("Shadow", FORMAT_D24S8, 16, 16);
    m_renderer.AddRenderTarget(shadow, true, false, false);
    // The layout of the reference itself is rewritten, so code that asks the texture for its
    // format later sees the colour format the device really has.
    EXPECT_EQ(shadow->m_pRef->m_pLayout->GetElement(0).format, int32_t(FORMAT_A8R8G8B8));
    const Platform::Gpu::TextureDesc* desc = Device().GetTextureDesc(shadow->m_pRef->m_deviceTexture);
    ASSERT_NE(desc, nullptr);
    EXPECT_EQ(desc->format, uint32_t(FORMAT_A8R8G8B8));
    // The usage has to change along with the format: a colour texture cannot be created for
    // depth-stencil use.
    EXPECT_EQ(desc->usage & USAGE_DEPTHSTENCIL, 0u);
    // The target now counts as a colour one, so it gets no shadow bias.
    EXPECT_EQ(State(RenderState::DepthBias), 0.0f);
}

TEST_F(RenderTargetTest, TheBackBufferOnAnotherSlotUnbindsItAndTheDepthSurface)
{
    Texture* colour = Target("Colour", FORMAT_A8R8G8B8, 32, 32);
    m_renderer.AddRenderTarget(colour, true, false, false);
    ASSERT_TRUE(m_renderer.SetRenderTarget(colour, false, 1, false));
    EXPECT_NE(Device().GetBoundTarget(1), 0u);
    // A viewport that is not the full one, so that a reset to the full target would be noticed.
    m_renderer.SetViewport(0.25f, 0.25f, 0.75f, 0.75f);
    const Viewport before = Device().GetViewport();
    m_settings->ClearTrace();
    // A null texture means the back buffer on slot 0 only; on another slot it empties the slot.
    ASSERT_TRUE(m_renderer.SetRenderTarget(nullptr, false, 1, false));
    EXPECT_EQ(Device().GetBoundTarget(1), 0u);
    EXPECT_EQ(Device().GetBoundDepthSurface(), 0u);
    EXPECT_FALSE(m_settings->Traced("SetViewport"));
    EXPECT_EQ(Device().GetViewport().x, before.x);
    // Emptying slot 1 does not make the back buffer current: the index is still that of the colour
    // target.
    EXPECT_EQ(m_renderer.GetCurrentRenderTarget(), 1u);
    // Slot 0 takes the back buffer and the default depth surface.
    ASSERT_TRUE(m_renderer.SetRenderTarget(nullptr, false, 0, false));
    EXPECT_EQ(Device().GetBoundTarget(0), Device().GetBackBuffer());
    EXPECT_EQ(Device().GetBoundDepthSurface(), Device().GetDepthStencilSurface());
    EXPECT_EQ(m_renderer.GetCurrentRenderTarget(), 0u);
}

TEST_F(RenderTargetTest, ViewportDecidesTheScissorInPixelsOfTheTarget)
{
    // The back buffer is 64 × 64.
    m_renderer.SetViewport(0.0f, 0.0f, 1.0f, 1.0f);
    ASSERT_TRUE(m_renderer.SetRenderTarget(nullptr, false, 0, false));
    // The viewport covers the whole target, so there is nothing to cut off and the scissor stays
    // disabled.
    EXPECT_EQ(Scissor(), 0u);
    // The fractions run top, left, bottom, right: a bottom of 0.5 on 64 rows gives the 64 × 32
    // rectangle below.
    m_renderer.SetViewport(0.0f, 0.0f, 0.5f, 1.0f);
    m_settings->ClearTrace();
    ASSERT_TRUE(m_renderer.SetRenderTarget(nullptr, false, 0, false));
    EXPECT_EQ(Scissor(), 1u);
    EXPECT_TRUE(m_settings->Traced("SetScissorRect 0 0 64 32"));
    EXPECT_TRUE(m_settings->Traced("SetViewport 0 0 64 32"));
    // A 32 × 16 target: the same fractions, its own pixels.
    Texture* small = Target("Small", FORMAT_A8R8G8B8, 32, 16);
    m_settings->ClearTrace();
    // Adding binds the target, which turns the same fractions into pixels again: 0.5 of 16 rows is
    // 8.
    m_renderer.AddRenderTarget(small, false, false, false);
    EXPECT_TRUE(m_settings->Traced("SetScissorRect 0 0 32 8"));
    EXPECT_TRUE(m_settings->Traced("SetViewport 0 0 32 8"));
    int32_t top = 0, left = 0, bottom = 0, right = 0;
    // Index 1 is the 32 × 16 target. The products are truncated: 0.1 × 16 = 1.6 gives 1, 0.5 × 32
    // gives 16, 0.9 × 16 = 14.4 gives 14, and 1.0 × 32 gives 32.
    m_renderer.GetViewportPixels(1, {0.1f, 0.5f, 0.9f, 1.0f}, top, left, bottom, right);
    EXPECT_EQ(std::vector<int32_t>({top, left, bottom, right}), std::vector<int32_t>({1, 16, 14, 32}));

    // The full-target flag draws the whole target under the scissor of the viewport, and
    // keeps the viewport until it is restored.
    m_settings->ClearTrace();
    ASSERT_TRUE(m_renderer.SetRenderTarget(small, true, 0, false));
    EXPECT_TRUE(m_renderer.IsViewportSaved());
    EXPECT_EQ(Scissor(), 1u);
    EXPECT_TRUE(m_settings->Traced("SetScissorRect 0 0 32 8"));
    // All 16 rows belong to the viewport here, while the scissor still ends at row 8.
    EXPECT_TRUE(m_settings->Traced("SetViewport 0 0 32 16"));
    m_renderer.RestoreSavedViewport();
    EXPECT_FALSE(m_renderer.IsViewportSaved());
    float viewport[4];
    m_renderer.GetViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    // The third value is the bottom fraction: 0.5 is back, where the full-target binding had used
    // the whole height.
    EXPECT_EQ(viewport[2], 0.5f);
}

TEST_F(RenderTargetTest, CopiesTakeTheCurrentTarget)
{
    Texture* source = Target("Source", FORMAT_A8R8G8B8, 4, 4);
    Texture* destination = Target("Destination", FORMAT_A8R8G8B8, 2, 2);
    // Adding also makes it the current target, which is what CopyRenderTarget reads from.
    m_renderer.AddRenderTarget(source, false, false, false);
    m_renderer.Clear(0xFF102030u, 1.0f, true, false);
    // The null device clears the back buffer only; fill the source by a lock.
    LockedRegion locked;
    ASSERT_TRUE(m_renderer.LockBuffer(source->m_pRef, 0, 0, nullptr, false, locked));
    // Each texel holds its own index, so row y, column x contains 4y + x and a copied texel tells
    // where it came from. The sixteen values are written as one run, which counts on the rows
    // lying end to end.
    for (uint32_t i = 0; i < 16; ++i)
        reinterpret_cast<uint32_t*>(locked.data)[i] = i;
    m_renderer.UnlockBuffer(source->m_pRef, 0, 0);
    ASSERT_TRUE(m_renderer.CopyRenderTarget(destination, false));
    // Locked for reading, as the fifth argument says; the copy must be finished before this.
    ASSERT_TRUE(m_renderer.LockBuffer(destination->m_pRef, 0, 0, nullptr, true, locked));
    const uint32_t* texels = reinterpret_cast<const uint32_t*>(locked.data);
    // Point copy of the top-left 2 × 2.
    EXPECT_EQ(std::vector<uint32_t>(texels, texels + 4), (std::vector<uint32_t>{0, 1, 4, 5}));
    m_renderer.UnlockBuffer(destination->m_pRef, 0, 0);
    // Onto the back buffer, and never onto itself.
    EXPECT_TRUE(m_renderer.CopyRenderTarget(nullptr, false));
    std::vector<uint32_t> pixels;
    uint32_t width = 0, height = 0;
    ASSERT_TRUE(Device().ReadBackBuffer(pixels, width, height));
    // The back buffer is 64 wide, so this is row 1, column 1. It holds 4 × 1 + 1 = 5: the texels
    // arrive unscaled.
    EXPECT_EQ(pixels[64 + 1], 5u);
    // The source is still the current target, so it would be read and written at once; the call
    // refuses.
    EXPECT_FALSE(m_renderer.CopyRenderTarget(source, false));
}

TEST_F(RenderTargetTest, OverlayStacksFlaggedTargetsAtTheRightEdge)
{
    // The last argument puts a target into the overlay. They are stacked in the order they were
    // added.
    for (const char* name : {"A", "B", "C"})
        m_renderer.AddRenderTarget(Target(name, FORMAT_A8R8G8B8, 8, 8), false, false, true);
    m_renderer.AddRenderTarget(Target("Hidden", FORMAT_A8R8G8B8, 8, 8), false, false, false);
    ASSERT_TRUE(m_renderer.PresentAndBeginScene(0.016f, 0.016f));
    // The overlay is drawn by EndScene, so the trace is emptied after the scene has begun and just
    // before that call.
    m_settings->ClearTrace();
    m_renderer.EndScene();
    // Side min(64 ÷ 3, 512) = 21 pixels, from the top.
    const std::vector<std::string> trace = m_settings->GetTrace();
    std::vector<std::string> draws;
    // Each line is cut after its first vertex, the top-left corner, which is enough to tell where
    // a quad sits.
    for (const std::string& line : trace)
        if (line.rfind("DrawPrimitiveUP", 0) == 0)
            draws.push_back(line.substr(0, line.find(") (") + 1));
    // x is 64 - 21 = 43 for all three, and y grows by the side: 0, 21, 42.
    EXPECT_EQ(draws, (std::vector<std::string>{"DrawPrimitiveUP TRIANGLELIST 2 (43 0 0 0)",
                                               "DrawPrimitiveUP TRIANGLELIST 2 (43 21 0 0)",
                                               "DrawPrimitiveUP TRIANGLELIST 2 (43 42 0 0)"}));
    // The three flagged textures (made first, handles 1 to 3), then none.
    for (const char* line : {"SetTexture 0 1", "SetTexture 0 2", "SetTexture 0 3", "SetTexture 0 0"})
        EXPECT_EQ(m_settings->CountTraced(line), 1u) << line;
    // Handle 4 is the target added without the flag; it must not be shown.
    EXPECT_FALSE(m_settings->Traced("SetTexture 0 4"));
}

TEST_F(RenderTargetTest, SetRenderTargetWorkClearsSlotZeroOnly)
{
    Texture* colour = Target("Colour", FORMAT_A8R8G8B8, 8, 8);
    m_renderer.AddRenderTarget(colour, false, false, false);
    RenderTargetRequest request;
    request.texture = colour;
    request.clear.clearColour = true;
    // Element 0 is alpha and element 3 ends up in the red byte, giving 0xFFFF0000. The order
    // differs from RenderStep::Params, where red is element 1.
    request.clear.colour[0] = 1.0f;
    request.clear.colour[3] = 1.0f;
    request.slot = 1;
    m_settings->ClearTrace();
    // The work is run directly on this thread. The request asks for a clear, but on slot 1 the
    // target is bound and the clear is left out.
    SetRenderTargetWorker(request).DoWork(m_renderer);
    EXPECT_TRUE(m_settings->Traced("SetRenderTarget 1 "));
    EXPECT_FALSE(m_settings->Traced("Clear"));
    // Nothing but the slot changes, so the clear that now appears is due to the slot.
    request.slot = 0;
    SetRenderTargetWorker(request).DoWork(m_renderer);
    EXPECT_TRUE(m_settings->Traced("Clear 1 0xFFFF0000"));

    // Colour writes and bias go straight to the device.
    m_renderer.SetColorWriteEnable(0x7);
    // Bits 0 to 2 are red, green and blue; without bit 3 alpha is not written.
    EXPECT_EQ(Device().GetRenderState(RenderState::ColorWriteEnable), 0x7u);
    // The resize works on the texture's existing reference, whose width goes from 8 to 16.
    ResizeTextureWorker(colour, 16, 16).DoWork(m_renderer);
    EXPECT_EQ(colour->m_pRef->m_width, 16u);
}

namespace
{
// Adds nothing to the base; it gives the tests that need a running render thread a suite of their
// own.
class TargetThreadTest : public RenderThreadFixture
{
};
} // namespace

TEST_F(TargetThreadTest, ARetrieveRequestEndsAFrame)
{
    const uint32_t before = m_thread->GetProducerFrame();
    // Described and counted but not created on the device, so a retrieval has no data to bring
    // back.
    auto* reference = new BufferReference();
    reference->m_flags = BBF_RESOURCE_SYSTEMMEMORY;
    reference->m_size = 16;
    reference->AddRef();
    BufferUpdatePtr block = AllocateBufferUpdate(reference, 16);
    // Filled with a pattern, so that zeros found later must have been written by the retrieval.
    std::fill(block->data, block->data + 16, 0xAB);
    // The request closes the producer's frame, so the number is one higher without a call to
    // EndFrame. The raw pointer leaves the block with the test, which must keep it until the
    // flush.
    m_thread->QueueRetrieveDeviceData(block.get());
    EXPECT_EQ(m_thread->GetProducerFrame(), before + 1);
    Flush();
    // Without a device side the block reads zeros.
    EXPECT_EQ(std::vector<uint8_t>(block->data, block->data + 16), std::vector<uint8_t>(16, 0));
    // Set on the render thread and read here, hence atomic.
    std::atomic<bool> released{false};
    // ReleaseReference returns the count that is left. AddRef was called once, so 0 means that
    // nothing else kept the reference.
    EndFrame(*m_thread, [&] { released = m_renderer.ReleaseReference(reference) == 0; });
    Flush();
    EXPECT_TRUE(released);
}

TEST_F(TargetThreadTest, TheRenderThreadReadsDeviceDataOnlyOnItsOwnThread)
{
    auto* reference = new BufferReference();
    reference->m_flags = BBF_RESOURCE_SYSTEMMEMORY;
    reference->m_size = 16;
    const InputElementDesc element = InputElementDesc::Make("V", FORMAT_A32B32G32R32F);
    // One element of four 32-bit floats matches the 16 bytes of the size.
    reference->m_pLayout = InputLayoutTree::GetInstance().GetLayout(&element, 1);
    reference->AddRef();
    EndFrame(*m_thread,
             [&]
             {
                 ASSERT_TRUE(m_renderer.CreateDeviceBuffer(reference));
                 std::fill(reference->GetSystemData(), reference->GetSystemData() + 16, 0x5A);
             });
    // The buffer must exist and hold its bytes before the test's thread asks for them.
    Flush();
    BufferUpdatePtr block = AllocateBufferUpdate(reference, 16);
    std::fill(block->data, block->data + 16, 0xAB);

    Common::CLogCapture log;
    // Called on the test's own thread, so it is refused. The block is zeroed all the same, and the
    // caller does not mistake its old bytes for device data.
    EXPECT_FALSE(m_thread->RetrieveDeviceData(*block));
    EXPECT_TRUE(log.Contains("Assert: Uncorrect thread for RetrieveDeviceData"));
    EXPECT_EQ(std::vector<uint8_t>(block->data, block->data + 16), std::vector<uint8_t>(16, 0));

    // The message of the refused call would otherwise still be found by the check below.
    log.Clear();
    std::atomic<bool> read{false};
    // The same call on the same block, now inside the render thread, so the thread is the one
    // thing that differs.
    EndFrame(*m_thread, [&] { read = m_thread->RetrieveDeviceData(*block); });
    Flush();
    EXPECT_TRUE(read.load());
    EXPECT_FALSE(log.Contains("Uncorrect thread"));
    EXPECT_EQ(std::vector<uint8_t>(block->data, block->data + 16), std::vector<uint8_t>(16, 0x5A));
    // The render thread created the buffer and also releases it; the flush then waits for that
    // before the test ends.
    EndFrame(*m_thread, [&] { m_renderer.ReleaseReference(reference); });
    Flush();
}

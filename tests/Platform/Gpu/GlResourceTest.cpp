// The OpenGL device's buffers, surfaces, targets, copies and draws under a real X server
// (Xvfb in CI): bytes round-trip through buffer locks, targets are cleared and read back top
// row first, copies land where they are asked to, and draws bind the streams they read.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "Platform/Gpu/GlGpu.h"
#include "Platform/Gpu/GlGpuDevice.h"
#include "Platform/Gpu/GpuWindow.h"
#include "Support/GlTestSupport.h"

using namespace Platform::Gpu;
using Bytes = std::vector<uint8_t>;

namespace
{
using GlTest::Counting;

// A device on a 64 × 64 window of its own, current on the test's thread.
class GlResourceTest : public ::testing::Test
{
protected:
    // A skip or a failed ASSERT here keeps the test body from running, but gtest still calls
    // TearDown, which must therefore cope with members that were never set.
    void SetUp() override
    {
        if (!GlTest::HasDisplay())
            GTEST_SKIP() << GlTest::kNoDisplay;
        m_system = std::make_unique<GlGpuSystem>();
        ASSERT_TRUE(m_system->IsReady());
        // An X window's visual is fixed when the window is made, so the GL attributes are prepared
        // before CreateGpuWindow.
        PrepareGlWindowAttributes();
        m_window = CreateGpuWindow("", 64, 64, WINDOW_STYLE_CAPTION, false);
        ASSERT_NE(m_window, nullptr);
        PresentParameters parameters = GlTest::WindowedParameters(64, 64);
        auto device = m_system->CreateDevice(0, DeviceType::Hardware, m_window, 0, parameters);
        // Ownership goes from the interface pointer to one of the concrete type the tests use. A
        // device of another type would give null here and stop at the check below.
        m_device.reset(dynamic_cast<GlGpuDevice*>(device.release()));
        ASSERT_NE(m_device, nullptr);
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the device goes while its window still exists, and the system
        // goes last. The window is null after a skip.
        m_device.reset();
        if (m_window)
            DestroyGpuWindow(m_window);
        m_system.reset();
    }

    // Binds a target alone (no depth) with a viewport over all of it.
    void Target(SurfaceHandle target, uint32_t width, uint32_t height)
    {
        // A failed ASSERT leaves only this helper, not the test that called it. The viewport is
        // set every time because Clear is limited to it, so a small one left from an earlier step
        // would leave part of the target uncleared.
        ASSERT_TRUE(m_device->SetRenderTarget(0, target));
        ASSERT_TRUE(m_device->SetDepthStencilSurface(0));
        m_device->SetViewport(Viewport{0, 0, width, height, 0.0f, 1.0f});
    }
    // The ARGB texels of a render target, top row first, through a system-memory surface.
    std::vector<uint32_t> ReadTarget(SurfaceHandle target, uint32_t width, uint32_t height)
    {
        // Render targets are read in two steps: GetRenderTargetData copies into a system-memory
        // surface of the same size and format, and that one is locked. If a step fails the vector
        // stays empty, so the caller's comparison fails instead of reading bad memory.
        std::vector<uint32_t> texels;
        const SurfaceHandle system =
            m_device->CreateOffscreenPlainSurface(width, height, FORMAT_A8R8G8B8, MemoryPool::SystemMemory);
        LockedRegion locked;
        if (system && m_device->GetRenderTargetData(target, system) &&
            m_device->LockSurface(system, nullptr, LOCK_READONLY, locked))
        {
            for (uint32_t y = 0; y < height; ++y)
                for (uint32_t x = 0; x < width; ++x)
                {
                    uint32_t texel = 0;
                    // Rows are found by rowPitch, which may be larger than width × 4; stepping by
                    // the width alone would go wrong on padded rows.
                    std::memcpy(&texel, locked.data + size_t(y) * locked.rowPitch + x * 4, 4);
                    texels.push_back(texel);
                }
            m_device->UnlockSurface(system);
        }
        // Released on the failure paths too, since a test may check at its end that no surface is
        // left.
        m_device->ReleaseSurface(system);
        return texels;
    }

    std::unique_ptr<GlGpuSystem> m_system;
    // Owned by the fixture through a raw pointer; TearDown destroys it.
    void* m_window = nullptr;
    std::unique_ptr<GlGpuDevice> m_device;
};
} // namespace

TEST_F(GlResourceTest, BuffersRoundTripTheirBytesThroughLocks)
{
    struct Case
    {
        const char* what;
        BufferKind kind;
        uint32_t usage;
        MemoryPool pool;
        uint32_t size;
        uint32_t offset; // of the written range
        uint32_t length; // 0: to the end
    };
    // Between them the cases cover the three buffer kinds, the three pools, and writes to the
    // whole buffer, to its middle and up to its end.
    const Case cases[] = {
        {"dynamic vertex, default pool", BufferKind::Vertex, USAGE_DYNAMIC | USAGE_WRITEONLY,
         MemoryPool::Default, 96, 0, 0},
        {"static vertex, managed", BufferKind::Vertex, 0, MemoryPool::Managed, 64, 16, 32},
        {"16-bit indices, managed", BufferKind::Index16, 0, MemoryPool::Managed, 12, 2, 6},
        {"32-bit indices, system memory", BufferKind::Index32, 0, MemoryPool::SystemMemory, 40, 8, 0},
        {"dynamic 16-bit indices", BufferKind::Index16, USAGE_DYNAMIC, MemoryPool::Default, 6, 0, 6},
    };
    // Each buffer gets another first value (1, 42, 83, 124, 165), so bytes left over from the
    // buffer before cannot pass for a correct result.
    uint8_t first = 1;
    for (const Case& c : cases)
    {
        const BufferHandle buffer = m_device->CreateBuffer(BufferDesc{c.kind, c.size, c.usage, c.pool});
        ASSERT_NE(buffer, 0u) << c.what;
        // A length of 0 is worked out here as the device must do it: 40 bytes from offset 8 leave
        // 32.
        const uint32_t length = c.length == 0 ? c.size - c.offset : c.length;
        const Bytes written = Counting(length, first);
        // Passes the case's own length, still 0 where it says so, to test the device's reading of
        // 0 rather than the sum above.
        auto* data = static_cast<uint8_t*>(m_device->LockBuffer(buffer, c.offset, c.length, 0));
        ASSERT_NE(data, nullptr) << c.what;
        // One lock at a time.
        EXPECT_EQ(m_device->LockBuffer(buffer, 0, 0, LOCK_READONLY), nullptr) << c.what;
        std::copy(written.begin(), written.end(), data);
        EXPECT_TRUE(m_device->UnlockBuffer(buffer)) << c.what;
        // The first unlock closed the only lock, so a second has nothing to close.
        EXPECT_FALSE(m_device->UnlockBuffer(buffer)) << c.what;

        // Bytes never written must read as zero. In the 64-byte case bytes 16 to 47 hold the
        // pattern, and 0 to 15 and 48 to 63 stay zero.
        Bytes expected(c.size, 0);
        std::copy(written.begin(), written.end(), expected.begin() + c.offset);
        auto* read = static_cast<uint8_t*>(m_device->LockBuffer(buffer, 0, 0, LOCK_READONLY));
        ASSERT_NE(read, nullptr) << c.what;
        EXPECT_EQ(Bytes(read, read + c.size), expected) << c.what;
        // A read-only lock sends nothing back.
        read[0] = 0xEE;
        EXPECT_TRUE(m_device->UnlockBuffer(buffer)) << c.what;
        // Locked once more to see that the 0xEE written above did not reach the buffer.
        read = static_cast<uint8_t*>(m_device->LockBuffer(buffer, 0, 0, LOCK_READONLY));
        ASSERT_NE(read, nullptr) << c.what;
        EXPECT_EQ(Bytes(read, read + c.size), expected) << c.what;
        EXPECT_TRUE(m_device->UnlockBuffer(buffer)) << c.what;
        // Ranges past the end are refused.
        EXPECT_EQ(m_device->LockBuffer(buffer, c.size + 1, 0, 0), nullptr) << c.what;
        // The start is inside the buffer but the end is one byte past it: in the 6-byte case bytes
        // 5 and 6 are asked for. Checking the offset alone would let this through.
        EXPECT_EQ(m_device->LockBuffer(buffer, c.size - 1, 2, 0), nullptr) << c.what;
        m_device->ReleaseBuffer(buffer);
        // After the release the handle is dead and a lock on it gives null.
        EXPECT_EQ(m_device->LockBuffer(buffer, 0, 0, 0), nullptr) << c.what;
        first = uint8_t(first + 41);
    }
    EXPECT_EQ(m_device->GetBufferCount(), 0u);
    // A buffer of no bytes is refused with handle 0 rather than made empty.
    EXPECT_EQ(m_device->CreateBuffer(BufferDesc{BufferKind::Vertex, 0, 0, MemoryPool::Managed}), 0u);
}

TEST_F(GlResourceTest, DiscardingLockStartsFromZeros)
{
    const BufferHandle buffer = m_device->CreateBuffer(
        BufferDesc{BufferKind::Vertex, 8, USAGE_DYNAMIC | USAGE_WRITEONLY, MemoryPool::Default});
    ASSERT_NE(buffer, 0u);
    auto* data = static_cast<uint8_t*>(m_device->LockBuffer(buffer, 0, 0, 0));
    ASSERT_NE(data, nullptr);
    // Fills the buffer and unlocks it first, so that the zeros seen after the discard cannot
    // simply be those of a new buffer.
    std::fill_n(data, 8, uint8_t(0x5A));
    ASSERT_TRUE(m_device->UnlockBuffer(buffer));
    // Discards through a lock of only 4 of the 8 bytes. The old 0x5A must not show in the locked
    // range.
    data = static_cast<uint8_t*>(m_device->LockBuffer(buffer, 0, 4, LOCK_DISCARD));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(Bytes(data, data + 4), Bytes(4, 0));
    data[0] = 9;
    ASSERT_TRUE(m_device->UnlockBuffer(buffer));
    // What was written under the discarding lock has to arrive like any other write.
    data = static_cast<uint8_t*>(m_device->LockBuffer(buffer, 0, 1, LOCK_READONLY));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data[0], 9);
    m_device->UnlockBuffer(buffer);
    m_device->ReleaseBuffer(buffer);
}

TEST_F(GlResourceTest, RenderTargetIsClearedAndReadBackTopRowFirst)
{
    const SurfaceHandle target = m_device->CreateRenderTarget(8, 4, FORMAT_A8R8G8B8, 0);
    ASSERT_NE(target, 0u);
    SurfaceDesc desc;
    ASSERT_TRUE(m_device->GetSurfaceDesc(target, desc));
    EXPECT_EQ(desc.width, 8u);
    EXPECT_EQ(desc.height, 4u);
    EXPECT_EQ(desc.usage, uint32_t(USAGE_RENDERTARGET));
    EXPECT_EQ(desc.pool, MemoryPool::Default);
    Target(target, 8, 4);
    EXPECT_EQ(m_device->GetBoundTarget(0), target);
    // Four different channel bytes, so channels swapped on the way to the target or back would
    // show.
    ASSERT_TRUE(m_device->Clear(CLEAR_TARGET, 0x80402010u, 1.0f, 0));
    // The upper half of the viewport, then a scissor over the right half of the lower rows.
    m_device->SetViewport(Viewport{0, 0, 8, 2, 0.0f, 1.0f});
    // The viewport limits the clear to rows 0 and 1. If rows came back bottom first, this green
    // would turn up in rows 2 and 3.
    ASSERT_TRUE(m_device->Clear(CLEAR_TARGET, 0xFF00FF00u, 1.0f, 0));
    m_device->SetViewport(Viewport{0, 0, 8, 4, 0.0f, 1.0f});
    // A Rect is left, top, right, bottom with the last two exclusive: columns 4 to 7 of rows 2 and
    // 3.
    m_device->SetScissorRect(Rect{4, 2, 8, 4});
    m_device->SetRenderState(RenderState::ScissorTestEnable, 1);
    ASSERT_TRUE(m_device->Clear(CLEAR_TARGET, 0x01020304u, 1.0f, 0));
    // Off again, because the clear of the back buffer further down must fill the whole window.
    m_device->SetRenderState(RenderState::ScissorTestEnable, 0);

    std::vector<uint32_t> expected;
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 8; ++x)
            expected.push_back(y < 2 ? 0xFF00FF00u : x >= 4 ? 0x01020304u : 0x80402010u);
    EXPECT_EQ(ReadTarget(target, 8, 4), expected);
    // A read-back needs a surface of the target's size and format.
    const SurfaceHandle small =
        m_device->CreateOffscreenPlainSurface(4, 4, FORMAT_A8R8G8B8, MemoryPool::SystemMemory);
    // Has the target's size, so only the format can be the reason for the refusal.
    const SurfaceHandle other =
        m_device->CreateOffscreenPlainSurface(8, 4, FORMAT_R32F, MemoryPool::SystemMemory);
    ASSERT_NE(small, 0u);
    ASSERT_NE(other, 0u);
    EXPECT_FALSE(m_device->GetRenderTargetData(target, small));
    EXPECT_FALSE(m_device->GetRenderTargetData(target, other));
    // The back buffer is bound again, and a render target is no lockable surface of its own
    // while the back buffer never is.
    EXPECT_TRUE(m_device->SetRenderTarget(0, m_device->GetBackBuffer()));
    // Widened to the window first; with the 8 × 4 viewport still set, the clear would miss most of
    // the back buffer.
    m_device->SetViewport(Viewport{0, 0, 64, 64, 0.0f, 1.0f});
    ASSERT_TRUE(m_device->Clear(CLEAR_TARGET, 0xFF112233u, 1.0f, 0));
    std::vector<uint32_t> pixels;
    uint32_t width = 0;
    uint32_t height = 0;
    ASSERT_TRUE(m_device->ReadBackBuffer(pixels, width, height));
    EXPECT_EQ(width, 64u);
    EXPECT_EQ(pixels, std::vector<uint32_t>(64 * 64, 0xFF112233u));
    LockedRegion locked;
    EXPECT_FALSE(m_device->LockSurface(m_device->GetBackBuffer(), nullptr, 0, locked));
    m_device->ReleaseSurface(small);
    m_device->ReleaseSurface(other);
    m_device->ReleaseSurface(target);
    // The back buffer is still alive here, so the count covers the surfaces callers made and not
    // the device's own.
    EXPECT_EQ(m_device->GetSurfaceCount(), 0u);
}

TEST_F(GlResourceTest, StretchCopiesLandOnTheirRectangles)
{
    // A 2 × 2 render-target texture of four texels, copied into a 4 × 4 target.
    TextureDesc desc;
    desc.width = 2;
    desc.height = 2;
    desc.format = FORMAT_A8R8G8B8;
    desc.usage = USAGE_RENDERTARGET;
    desc.pool = MemoryPool::Default;
    const TextureHandle texture = m_device->CreateTexture(desc);
    ASSERT_NE(texture, 0u);
    // Top row first: blue, green, then red and a half-transparent grey. All four differ, so a flip
    // in either direction shows.
    const uint32_t texels[4] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0x80808080u};
    LockedRegion locked;
    ASSERT_TRUE(m_device->LockTexture(texture, 0, 0, nullptr, 0, locked));
    // Each row is two texels of 4 bytes, and the second starts at rowPitch, not at byte 8.
    std::memcpy(locked.data, texels, 8);
    std::memcpy(locked.data + locked.rowPitch, texels + 2, 8);
    ASSERT_TRUE(m_device->UnlockTexture(texture, 0, 0));
    const SurfaceHandle source = m_device->GetTextureSurface(texture, 0, 0);
    ASSERT_NE(source, 0u);
    // Asking again gives the same handle, not a second surface for the same level.
    EXPECT_EQ(m_device->GetTextureSurface(texture, 0, 0), source);
    const SurfaceHandle target = m_device->CreateRenderTarget(4, 4, FORMAT_A8R8G8B8, 0);
    ASSERT_NE(target, 0u);

    // A null rectangle means the whole surface, so each texel grows to a 2 × 2 block. The point
    // filter keeps the colours exact.
    ASSERT_TRUE(m_device->StretchRect(source, nullptr, target, nullptr, TEXF_POINT));
    std::vector<uint32_t> expected;
    // The source texel of each target texel by halving: x 1, y 3 gives index 1 × 2 + 0 = 2, the
    // red one.
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x)
            expected.push_back(texels[(y / 2) * 2 + x / 2]);
    EXPECT_EQ(ReadTarget(target, 4, 4), expected);
    // One texel into one corner; the rest stays.
    const Rect from{1, 1, 2, 2};
    // Column 0 of row 3, which is index 3 × 4 + 0 = 12 in the expected list. A corner away from
    // the middle shows a copy that mixes up top and bottom.
    const Rect to{0, 3, 1, 4};
    ASSERT_TRUE(m_device->StretchRect(source, &from, target, &to, TEXF_NONE));
    expected[12] = texels[3];
    EXPECT_EQ(ReadTarget(target, 4, 4), expected);

    // Refused: rectangles past an edge or empty, another format, block-compressed surfaces.
    const Rect outside{3, 3, 5, 5};
    // Left equals right, so it has a height of one row but no width.
    const Rect empty{1, 1, 1, 2};
    EXPECT_FALSE(m_device->StretchRect(source, &outside, target, nullptr, TEXF_POINT));
    // Starts inside the 4 × 4 target and ends at 5: such rectangles are refused, not clipped to
    // the edge.
    EXPECT_FALSE(m_device->StretchRect(source, nullptr, target, &outside, TEXF_POINT));
    EXPECT_FALSE(m_device->StretchRect(source, &empty, target, nullptr, TEXF_POINT));
    const SurfaceHandle floats = m_device->CreateRenderTarget(4, 4, FORMAT_R32F, 0);
    ASSERT_NE(floats, 0u);
    EXPECT_FALSE(m_device->StretchRect(source, nullptr, floats, nullptr, TEXF_POINT));
    const SurfaceHandle blocks =
        m_device->CreateOffscreenPlainSurface(4, 4, FORMAT_DXT1, MemoryPool::Default);
    ASSERT_NE(blocks, 0u);
    EXPECT_FALSE(m_device->StretchRect(blocks, nullptr, blocks, nullptr, TEXF_POINT));
    // The refused copies must not have touched the target.
    EXPECT_EQ(ReadTarget(target, 4, 4), expected);
    m_device->ReleaseSurface(blocks);
    m_device->ReleaseSurface(floats);
    m_device->ReleaseSurface(target);
    m_device->ReleaseTexture(texture);
    // The surface belongs to its texture: the test never releases it, and its handle is dead once
    // the texture is gone.
    EXPECT_FALSE(m_device->GetSurfaceDesc(source, *std::make_unique<SurfaceDesc>()));
}

TEST_F(GlResourceTest, DepthStencilSurfacesTakeDepthAndStencilClears)
{
    const SurfaceHandle depth = m_device->CreateDepthStencilSurface(4, 4, FORMAT_D24S8, 0, true);
    ASSERT_NE(depth, 0u);
    SurfaceDesc desc;
    ASSERT_TRUE(m_device->GetSurfaceDesc(depth, desc));
    EXPECT_EQ(desc.format, uint32_t(FORMAT_D24S8));
    EXPECT_EQ(desc.usage, uint32_t(USAGE_DEPTHSTENCIL));
    const SurfaceHandle target = m_device->CreateRenderTarget(4, 4, FORMAT_A8R8G8B8, 0);
    ASSERT_NE(target, 0u);
    // Comes before the depth surface is bound, because Target unbinds whatever depth surface is
    // set.
    Target(target, 4, 4);
    ASSERT_TRUE(m_device->SetDepthStencilSurface(depth));
    EXPECT_EQ(m_device->GetBoundDepthSurface(), depth);
    // Fills all four rows with depth 1 and stencil 7; the next clear, under a viewport one row
    // high, replaces only the top row.
    ASSERT_TRUE(m_device->Clear(CLEAR_ZBUFFER | CLEAR_STENCIL, 0, 1.0f, 7));
    m_device->SetViewport(Viewport{0, 0, 4, 1, 0.0f, 1.0f});
    ASSERT_TRUE(m_device->Clear(CLEAR_ZBUFFER | CLEAR_STENCIL, 0, 0.0f, 3));
    // Depth in the high 24 bits, stencil in the low 8; the first row is the top one.
    ASSERT_TRUE(m_device->SetDepthStencilSurface(0));
    LockedRegion locked;
    ASSERT_TRUE(m_device->LockSurface(depth, nullptr, LOCK_READONLY, locked));
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x)
        {
            uint32_t value = 0;
            std::memcpy(&value, locked.data + size_t(y) * locked.rowPitch + x * 4, 4);
            // Depth 1.0 is 0xFFFFFF in the high 24 bits, which with stencil 7 makes 0xFFFFFF07.
            // The top row has depth 0 and stencil 3, so 0x00000003.
            EXPECT_EQ(value, y == 0 ? 0x00000003u : 0xFFFFFF07u) << x << "," << y;
        }
    EXPECT_TRUE(m_device->UnlockSurface(depth));
    // Multisampled surfaces are made but never locked; depth surfaces are D24S8.
    const SurfaceHandle multisampled = m_device->CreateDepthStencilSurface(4, 4, FORMAT_D24S8, 4, true);
    ASSERT_NE(multisampled, 0u);
    EXPECT_FALSE(m_device->LockSurface(multisampled, nullptr, LOCK_READONLY, locked));
    EXPECT_EQ(m_device->CreateDepthStencilSurface(4, 4, FORMAT_A8R8G8B8, 0, false), 0u);
    // The opposite case: a depth format is no colour target.
    EXPECT_EQ(m_device->CreateRenderTarget(4, 4, FORMAT_D24S8, 0), 0u);
    // The automatic depth surface of the present parameters is there and bound at a reset.
    EXPECT_NE(m_device->GetDepthStencilSurface(), 0u);
    m_device->ReleaseSurface(multisampled);
    m_device->ReleaseSurface(depth);
    m_device->ReleaseSurface(target);
}

TEST_F(GlResourceTest, BadSizesAreRefused)
{
    struct Size
    {
        uint32_t width;
        uint32_t height;
    };
    // One side at a time is bad, either 0 or 16385, while the other is a valid 4, so each side
    // needs its own check.
    const Size sizes[] = {{0, 4}, {4, 0}, {16385, 4}, {4, 16385}};
    for (const Size& size : sizes)
    {
        EXPECT_EQ(m_device->CreateRenderTarget(size.width, size.height, FORMAT_A8R8G8B8, 0), 0u)
            << size.width;
        EXPECT_EQ(m_device->CreateDepthStencilSurface(size.width, size.height, FORMAT_D24S8, 0, false), 0u)
            << size.width;
        EXPECT_EQ(m_device->CreateOffscreenPlainSurface(size.width, size.height, FORMAT_A8R8G8B8,
                                                        MemoryPool::SystemMemory),
                  0u)
            << size.width;
    }
    EXPECT_EQ(m_device->CreateOffscreenPlainSurface(4, 4, FORMAT_UYVY, MemoryPool::SystemMemory), 0u);
    // A refused creation must leave no entry behind.
    EXPECT_EQ(m_device->GetSurfaceCount(), 0u);
    // Binding: slot 0 always holds a target, there are four slots, and only live surfaces bind.
    EXPECT_FALSE(m_device->SetRenderTarget(0, 0));
    // Slots run from 0 to 3, so 4 is the first one out of range. The surface itself is valid here,
    // which leaves the slot as the only reason.
    EXPECT_FALSE(m_device->SetRenderTarget(4, m_device->GetBackBuffer()));
    EXPECT_FALSE(m_device->SetRenderTarget(1, 999));
    EXPECT_FALSE(m_device->SetDepthStencilSurface(999));
    // Refused calls keep the earlier bindings: the back buffer and the automatic depth surface are
    // still in place.
    EXPECT_EQ(m_device->GetBoundTarget(0), m_device->GetBackBuffer());
    EXPECT_EQ(m_device->GetBoundDepthSurface(), m_device->GetDepthStencilSurface());
}

namespace
{
// A program of the device's attribute locations (position 0, first texture coordinate 6) that
// moves each vertex by its texture coordinate and writes one colour.
GLuint FlatProgram()
{
    // The locations have to match the ones the device gives to vertex usages; with another number
    // for the shift, the shader would not read the second stream.
    const char* const vertexSource = R"(#version 330 core
layout(location = 0) in vec2 position;
layout(location = 6) in vec2 shift;
void main() { gl_Position = vec4(position + shift, 0.0, 1.0); }
)";
    const char* const fragmentSource = R"(#version 330 core
out vec4 colour;
void main() { colour = vec4(1.0, 1.0, 1.0, 1.0); }
)";
    const GLuint program = glCreateProgram();
    for (const auto& [kind, source] : {std::pair{GLenum(GL_VERTEX_SHADER), vertexSource},
                                       std::pair{GLenum(GL_FRAGMENT_SHADER), fragmentSource}})
    {
        const GLuint shader = glCreateShader(kind);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        // Deleting an attached shader only marks it, and it lives on until the program goes, so
        // there is nothing more to clean up later.
        glDeleteShader(shader);
    }
    glLinkProgram(program);
    // Compile results are not asked for one by one: a shader that did not compile makes the link
    // fail, and the caller then gets 0.
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    return linked ? program : 0;
}

template <typename T> BufferHandle Filled(GlGpuDevice& device, BufferKind kind, const std::vector<T>& values)
{
    // The device takes sizes in bytes, so four 16-bit indices make 8.
    const auto size = uint32_t(values.size() * sizeof(T));
    const BufferHandle buffer = device.CreateBuffer(BufferDesc{kind, size, 0, MemoryPool::Managed});
    void* data = buffer ? device.LockBuffer(buffer, 0, 0, 0) : nullptr;
    if (!data)
        return 0;
    std::memcpy(data, values.data(), size);
    // The handle is returned only when the unlock has succeeded as well. Any failure gives 0,
    // which the calling test checks for.
    return device.UnlockBuffer(buffer) ? buffer : 0;
}
} // namespace

TEST_F(GlResourceTest, DrawsBindTheirStreamsFrequenciesAndIndices)
{
    // A quad over the left half of the target (clip x -1 to 0), as a strip of four indices,
    // and two instances: one in place, one moved by a whole half to the right. Drawn once, the
    // quad reads its shifts per vertex, from four zeros.
    const BufferHandle quad =
        Filled(*m_device, BufferKind::Vertex, std::vector<float>{-1, -1, 0, -1, -1, 1, 0, 1});
    // Two pairs of floats, one for each instance: no move, then 1 to the right. Clip space is 2
    // wide, so 1 is half the target.
    const BufferHandle shifts = Filled(*m_device, BufferKind::Vertex, std::vector<float>{0, 0, 1, 0});
    const BufferHandle still = Filled(*m_device, BufferKind::Vertex, std::vector<float>(8, 0.0f));
    const BufferHandle indices = Filled(*m_device, BufferKind::Index16, std::vector<uint16_t>{0, 1, 2, 3});
    ASSERT_NE(still, 0u);
    ASSERT_NE(quad, 0u);
    ASSERT_NE(shifts, 0u);
    ASSERT_NE(indices, 0u);
    // Positions come from stream 0 and the shifts from stream 1 as texture coordinate 0. The last
    // entry marks the end, and the count of 2 passed below leaves it out.
    const VertexElement elements[] = {
        {0, 0, DECLTYPE_FLOAT2, 0, DECLUSAGE_POSITION, 0},
        {1, 0, DECLTYPE_FLOAT2, 0, DECLUSAGE_TEXCOORD, 0},
        {0xFF, 0, DECLTYPE_UNUSED, 0, 0, 0},
    };
    const DeclarationHandle declaration = m_device->CreateVertexDeclaration(elements, 2);
    ASSERT_TRUE(m_device->SetVertexDeclaration(declaration));
    EXPECT_FALSE(m_device->SetVertexDeclaration(declaration + 100));

    // Streams take vertex buffers only, inside their size; indices take index buffers only.
    EXPECT_FALSE(m_device->SetStreamSource(0, indices, 0, 8));
    // The quad is 8 floats, 32 bytes, so offset 33 lies past its end.
    EXPECT_FALSE(m_device->SetStreamSource(0, quad, 33, 8));
    // Stream 16 is refused, as is its frequency below.
    EXPECT_FALSE(m_device->SetStreamSource(16, quad, 0, 8));
    EXPECT_FALSE(m_device->SetIndices(quad));
    EXPECT_FALSE(m_device->SetStreamSourceFreq(16, 1));
    // Nothing to draw from yet, and no scene.
    EXPECT_FALSE(m_device->DrawPrimitive(PRIMITIVE_TRIANGLESTRIP, 0, 2));
    ASSERT_TRUE(m_device->SetStreamSource(0, quad, 0, 8));
    ASSERT_TRUE(m_device->SetStreamSource(1, shifts, 0, 8));
    ASSERT_TRUE(m_device->SetIndices(indices));
    // Streams, declaration and indices are all set by now, so what is still missing is the scene.
    EXPECT_FALSE(m_device->DrawPrimitive(PRIMITIVE_TRIANGLESTRIP, 0, 2));
    ASSERT_TRUE(m_device->BeginScene());
    EXPECT_FALSE(m_device->BeginScene());
    // Indices read past the index buffer, and unknown types, are refused.
    EXPECT_FALSE(m_device->DrawIndexedPrimitive(PRIMITIVE_TRIANGLESTRIP, 0, 0, 4, 1, 2));
    // Two triangles as a list need 6 indices and the buffer has 4. The strip above needs only 4,
    // but starting at index 1 it would read a fifth.
    EXPECT_FALSE(m_device->DrawIndexedPrimitive(PRIMITIVE_TRIANGLELIST, 0, 0, 4, 0, 2));
    EXPECT_FALSE(m_device->DrawPrimitive(PRIMITIVE_INVALID, 0, 2));
    // None of the refused draws may be counted.
    EXPECT_EQ(m_device->GetDrawCount(), 0u);

    // Four columns, so the quad over the left half covers exactly two of them.
    const SurfaceHandle target = m_device->CreateRenderTarget(4, 2, FORMAT_A8R8G8B8, 0);
    ASSERT_NE(target, 0u);
    Target(target, 4, 2);
    // Draws the quad once or as two instances and reads the target back. The clear comes before
    // the mask is set, and the mask is opened again at the end, because OpenGL clears obey the
    // colour mask and a narrow one would leave old colours for the next call.
    const auto drawn = [&](uint32_t colourMask, bool instanced)
    {
        m_device->Clear(CLEAR_TARGET, 0, 1.0f, 0);
        m_device->SetRenderState(RenderState::ColorWriteEnable, colourMask);
        // In the instanced form stream 0 asks for the indexed geometry twice and stream 1 moves on
        // by one entry per instance. A plain 1 takes both back to reading per vertex.
        m_device->SetStreamSourceFreq(0, instanced ? STREAMSOURCE_INDEXEDDATA | 2 : 1);
        m_device->SetStreamSourceFreq(1, instanced ? STREAMSOURCE_INSTANCEDATA | 1 : 1);
        // Read per vertex, stream 1 needs four entries. The shifts hold only two, so the single
        // draw uses the buffer of zeros.
        EXPECT_TRUE(m_device->SetStreamSource(1, instanced ? shifts : still, 0, 8));
        EXPECT_TRUE(m_device->DrawIndexedPrimitive(PRIMITIVE_TRIANGLESTRIP, 0, 0, 4, 0, 2));
        m_device->SetRenderState(RenderState::ColorWriteEnable, 0xF);
        return ReadTarget(target, 4, 2);
    };
    // Without a program the draw binds and counts but colours nothing.
    EXPECT_EQ(drawn(0xF, true), std::vector<uint32_t>(8, 0));
    // Two instances are still one draw.
    EXPECT_EQ(m_device->GetDrawCount(), 1u);
    const GLuint program = FlatProgram();
    ASSERT_NE(program, 0u);
    // Set straight on the context, which is current on this thread. The draws that follow rely on
    // the device leaving the program in place.
    glUseProgram(program);
    constexpr uint32_t W = 0xFFFFFFFFu;
    EXPECT_EQ(drawn(0xF, false), (std::vector<uint32_t>{W, W, 0, 0, W, W, 0, 0}));
    // The second instance, moved by 1, fills the two columns the first leaves empty.
    EXPECT_EQ(drawn(0xF, true), std::vector<uint32_t>(8, W));
    // Red and alpha only.
    EXPECT_EQ(drawn(0x1 | 0x8, true), std::vector<uint32_t>(8, 0xFFFF0000u));
    // The plain draw reads the same quad without indices.
    m_device->Clear(CLEAR_TARGET, 0, 1.0f, 0);
    // The last call was instanced, so both frequencies and the second stream have to be put back
    // before a plain draw.
    m_device->SetStreamSourceFreq(0, 1);
    m_device->SetStreamSourceFreq(1, 1);
    ASSERT_TRUE(m_device->SetStreamSource(1, still, 0, 8));
    EXPECT_TRUE(m_device->DrawPrimitive(PRIMITIVE_TRIANGLESTRIP, 0, 2));
    EXPECT_EQ(ReadTarget(target, 4, 2), (std::vector<uint32_t>{W, W, 0, 0, W, W, 0, 0}));
    // One draw without a program, three with it through the helper, and the plain one: 1 + 3 + 1.
    // Clears and read-backs do not count.
    EXPECT_EQ(m_device->GetDrawCount(), 5u);
    // Taken out of use first, since OpenGL only marks a program for deletion while it is current.
    glUseProgram(0);
    glDeleteProgram(program);
    EXPECT_TRUE(m_device->EndScene());

    // A released buffer leaves nothing to bind.
    m_device->ReleaseBuffer(shifts);
    EXPECT_FALSE(m_device->SetStreamSource(1, shifts, 0, 8));
    m_device->UnbindStream(0);
    // An unbound stream reports buffer 0.
    EXPECT_EQ(m_device->GetBindings().GetStreamBuffer(0), 0u);
    m_device->ReleaseSurface(target);
    m_device->ReleaseBuffer(quad);
    m_device->ReleaseBuffer(still);
    m_device->ReleaseBuffer(indices);
    m_device->ReleaseVertexDeclaration(declaration);
}

TEST_F(GlResourceTest, DepthBiasBecomesThePolygonOffset)
{
    const float bias = 0.01f;
    const float slope = 0.9f;
    // Render states are 32-bit integers, so a float travels as its bit pattern. An ordinary
    // conversion would turn 0.01 into 0.
    m_device->SetRenderState(RenderState::DepthBias, __builtin_bit_cast(uint32_t, bias));
    m_device->SetRenderState(RenderState::SlopeScaleDepthBias, __builtin_bit_cast(uint32_t, slope));
    // Read from OpenGL itself, to check what reached the context and not what the device
    // remembers.
    GLfloat units = 0.0f;
    GLfloat factor = 0.0f;
    glGetFloatv(GL_POLYGON_OFFSET_UNITS, &units);
    glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &factor);
    EXPECT_TRUE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
    // The bias in steps of a 24-bit depth buffer.
    EXPECT_FLOAT_EQ(units, 0.01f * 16777216.0f);
    // The slope is passed on unscaled. Only the constant bias is multiplied, 0.01 becoming about
    // 167772 units.
    EXPECT_FLOAT_EQ(factor, 0.9f);
    // Integer 0 is also the bit pattern of 0.0f. With both values at zero the offset has to be
    // switched off, not left enabled with nothing to add.
    m_device->SetRenderState(RenderState::DepthBias, 0);
    m_device->SetRenderState(RenderState::SlopeScaleDepthBias, 0);
    EXPECT_FALSE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
}

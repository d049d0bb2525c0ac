// Textures on the OpenGL backend under a real X server (Xvfb in CI): texture references get
// OpenGL textures, level updates reach them, and read-backs come back from them, for plain
// and block-compressed formats, cube faces, volumes and regions.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

#include "GlThreadFixture.h"
#include "Platform/Gpu/GlGpuDevice.h"
#include "Support/LogCapture.h"
#include "ZorRenderer/BufferReference.h"
#include "ZorRenderer/DX9/DX9Format.h"
#include "ZorRenderer/InputLayout.h"
#include "ZorRenderer/InputLayoutTree.h"

using namespace ZorRenderer;
using namespace RenderTest;
using namespace Platform::Gpu;
using Bytes = std::vector<uint8_t>;

namespace
{
using GlTest::Counting;

// The texture references a test made are released on the render thread at its end.
class GlTextureTest : public GlThreadFixture
{
protected:
    void TearDown() override
    {
        // SetUp leaves m_thread null when it skips for want of a display, and TearDown still runs
        // then, so there is no thread to release anything on.
        if (!m_thread)
            return;
        // This must come before the base TearDown, which destroys the thread that OnRenderThread
        // runs its body on.
        OnRenderThread(
            [this]
            {
                for (BufferReference* reference : m_references)
                    m_renderer.ReleaseReference(reference);
            });
        GlThreadFixture::TearDown();
    }
    // Fills in the description of a texture only. The OpenGL texture comes later, from the first
    // Update or from CreateDeviceBuffer. The count taken by AddRef is the one that TearDown gives
    // back, so a test must not release the pointer itself.
    BufferReference* Texture(uint32_t flags, int32_t format, uint32_t width, uint32_t height, uint16_t depth,
                             uint16_t levels)
    {
        // The layout has a single element, which serves to carry the texel format.
        const InputElementDesc element = InputElementDesc::Make("TEXEL", format);
        auto* reference = new BufferReference();
        reference->m_flags = BBF_RESOURCE_TEXTURE | flags;
        reference->m_pLayout = InputLayoutTree::GetInstance().GetLayout(&element, 1);
        reference->m_width = width;
        reference->m_height = height;
        reference->m_depth = depth;
        reference->m_level = levels;
        reference->AddRef();
        m_references.push_back(reference);
        return reference;
    }
    // Uploads bytes into a level and face (a region when it has a size), on the render thread.
    bool Update(BufferReference* reference, uint16_t level, uint16_t face, const Bytes& bytes,
                const BufferRegion& region = {})
    {
        // Stays false if the body never ran: the ASSERT inside OnRenderThread leaves only that
        // helper, not the test, so the failure has to reach the caller through this result.
        bool done = false;
        OnRenderThread(
            [&]
            {
                BufferUpdatePtr block = AllocateBufferUpdate(reference, uint32_t(bytes.size()));
                std::copy(bytes.begin(), bytes.end(), block->data);
                block->level = level;
                block->face = face;
                block->region = region;
                done = m_renderer.UpdateBuffer(block);
            });
        return done;
    }
    // The first count bytes of a level and face as OpenGL gives them back.
    Bytes Level(BufferReference* reference, uint32_t level, uint32_t face, size_t count)
    {
        // Stays empty when the lock is refused, so a comparison with non-empty contents fails in
        // the calling test.
        Bytes bytes;
        OnRenderThread(
            [&]
            {
                LockedRegion locked;
                if (!m_renderer.LockBuffer(reference, level, face, nullptr, true, locked))
                    return;
                // The bytes are copied out while the lock is still held. Count must not exceed
                // what the level holds. They are taken as one run, so rows are expected without
                // padding: a 3 × 5 ARGB level is exactly 60 bytes.
                bytes.assign(locked.data, locked.data + count);
                m_renderer.UnlockBuffer(reference, level, face);
            });
        return bytes;
    }

    std::vector<BufferReference*> m_references;
};
} // namespace

TEST_F(GlTextureTest, LevelUpdatesReachTheTextureAndReadBack)
{
    struct Case
    {
        const char* what;
        uint32_t flags;
        int32_t format;
        uint32_t width;
        uint32_t height;
        uint16_t depth;
        uint16_t levels;
        uint16_t level;
        uint16_t face;
        size_t bytes;      // of the level updated
        size_t otherBytes; // of level 0, face 0 when that is another level or face
    };
    // Sizes follow from the level, not the texture. Level 1 of a 4 × 4 ARGB texture is 2 × 2
    // texels, 16 bytes. DXT1 at 8 × 8 is four blocks of 8 bytes. Level 2 of the DXT5 texture is 2
    // × 2 texels but still fills a whole 16-byte block. The L16 rows are 6 bytes long, no multiple
    // of OpenGL's default row alignment of 4, so they show whether rows are transferred tightly
    // packed.
    const Case cases[] = {
        {"ARGB mip", BBF_RESOURCE_2D, FORMAT_A8R8G8B8, 4, 4, 0, 2, 1, 0, 16, 64},
        {"ARGB odd", BBF_RESOURCE_2D, FORMAT_A8R8G8B8, 3, 5, 0, 1, 0, 0, 60, 0},
        {"DXT1", BBF_RESOURCE_2D, FORMAT_DXT1, 8, 8, 0, 1, 0, 0, 32, 0},
        {"DXT5 mip", BBF_RESOURCE_2D, FORMAT_DXT5, 8, 8, 0, 4, 2, 0, 16, 64},
        {"R32F", BBF_RESOURCE_2D, FORMAT_R32F, 2, 2, 0, 1, 0, 0, 16, 0},
        {"L16 odd", BBF_RESOURCE_2D, ZorRenderer::FORMAT_L16, 3, 2, 0, 1, 0, 0, 12, 0},
        {"half float", BBF_RESOURCE_2D, FORMAT_A16B16G16R16F, 1, 1, 0, 1, 0, 0, 8, 0},
        {"cube face", BBF_RESOURCE_2D | BBF_RESOURCE_CUBE, FORMAT_A8R8G8B8, 2, 2, 0, 1, 0, 3, 16, 16},
        {"volume", BBF_RESOURCE_VOLUME, FORMAT_A8R8G8B8, 2, 2, 2, 1, 0, 0, 32, 0},
        {"volume mip", BBF_RESOURCE_VOLUME, FORMAT_A8R8G8B8, 4, 4, 4, 2, 1, 0, 32, 256},
    };
    // Each case starts its counting bytes 37 further on, wrapping at 256, so contents left over
    // from the case before would not pass for its own.
    uint8_t first = 1;
    for (const Case& c : cases)
    {
        BufferReference* reference = Texture(c.flags, c.format, c.width, c.height, c.depth, c.levels);
        // Half floats must stay numbers: the bytes of 1.0, 2.0, 3.0 and 4.0.
        const Bytes contents = c.format == FORMAT_A16B16G16R16F
                                   ? Bytes{0x00, 0x3C, 0x00, 0x40, 0x00, 0x42, 0x00, 0x44}
                                   : Counting(c.bytes, first);
        ASSERT_TRUE(Update(reference, c.level, c.face, contents)) << c.what;
        // Texture() made no device texture, so a handle here shows that the update created it on
        // demand.
        EXPECT_NE(reference->m_deviceTexture, 0u) << c.what;
        EXPECT_EQ(Level(reference, c.level, c.face, c.bytes), contents) << c.what;
        if (c.otherBytes != 0)
        {
            // Storage that no update has touched must read as zeros. This also catches an update
            // that went to the wrong level or face, such as cube face 3 landing on face 0.
            EXPECT_EQ(Level(reference, 0, 0, c.otherBytes), Bytes(c.otherBytes, 0)) << c.what;
        }
        first = uint8_t(first + 37);
    }
}

TEST_F(GlTextureTest, RegionUpdatesLandAtTheirTexels)
{
    BufferReference* reference = Texture(BBF_RESOURCE_2D, FORMAT_A8R8G8B8, 4, 4, 0, 1);
    // The region is x 1, y 2, z 0 with a size of 2 × 1 × 1 texels. It needs 8 bytes of ARGB; the
    // 16 bytes given are more than that, and only the first 8 may show up in the texture.
    ASSERT_TRUE(Update(reference, 0, 0, Counting(16, 1), BufferRegion{1, 2, 0, 2, 1, 1}));
    Bytes expected(64, 0);
    // Row 2, texels 1 and 2: bytes 2 × 16 + 4 on.
    for (uint8_t i = 0; i < 8; ++i)
        expected[36 + i] = uint8_t(1 + i);
    // All 64 bytes are compared, so texels outside the region must still be zero.
    EXPECT_EQ(Level(reference, 0, 0, 64), expected);
}

TEST_F(GlTextureTest, TexturesWithoutAnOpenGLFormAreRefused)
{
    Common::CLogCapture log;
    Platform::Gpu::IGpuDevice* device = nullptr;
    OnRenderThread([&] { device = m_renderer.GetDevice(); });
    ASSERT_NE(device, nullptr);
    struct Case
    {
        Platform::Gpu::TextureKind kind;
        uint32_t format;
        uint32_t depth;
    };
    // DXT1 is refused here because of the kind: the same format is accepted for a plain texture in
    // the level test.
    const Case cases[] = {
        {Platform::Gpu::TextureKind::Plain, Platform::Gpu::FORMAT_UYVY, 1},
        {Platform::Gpu::TextureKind::Volume, Platform::Gpu::FORMAT_DXT1, 4},
        {Platform::Gpu::TextureKind::Plain, Platform::Gpu::FORMAT_UNKNOWN, 1},
    };
    for (const Case& c : cases)
    {
        // Starts at a non-zero value, so that the 0 checked below can only have come from
        // CreateTexture.
        Platform::Gpu::TextureHandle handle = 1;
        OnRenderThread(
            [&]
            {
                Platform::Gpu::TextureDesc desc;
                desc.kind = c.kind;
                desc.width = 4;
                desc.height = 4;
                desc.depth = c.depth;
                desc.format = c.format;
                handle = device->CreateTexture(desc);
            });
        EXPECT_EQ(handle, 0u) << c.format;
    }
    EXPECT_TRUE(log.Contains("refused"));
    // Locks out of range, and a second lock of one level, are refused.
    BufferReference* reference = Texture(BBF_RESOURCE_2D, FORMAT_A8R8G8B8, 4, 4, 0, 1);
    // The update brings the device texture into being; the locks below go straight to the device
    // and need its handle.
    ASSERT_TRUE(Update(reference, 0, 0, Counting(64, 1)));
    OnRenderThread(
        [&]
        {
            Platform::Gpu::LockedRegion locked;
            // The texture has one level and one face, so level 1 here and face 1 in the next call
            // are the first indices out of range.
            EXPECT_FALSE(device->LockTexture(reference->m_deviceTexture, 1, 0, nullptr, 0, locked));
            EXPECT_FALSE(device->LockTexture(reference->m_deviceTexture, 0, 1, nullptr, 0, locked));
            // The 5 lies past the 4-texel edge, so the rectangle is only partly inside; it is
            // refused as a whole, not clipped.
            const Platform::Gpu::Rect outside{2, 2, 5, 3};
            EXPECT_FALSE(device->LockTexture(reference->m_deviceTexture, 0, 0, &outside, 0, locked));
            // The second lock and both unlocks depend on this one succeeding. The first unlock
            // ends the lock, so the second finds none and must fail.
            ASSERT_TRUE(device->LockTexture(reference->m_deviceTexture, 0, 0, nullptr, 0, locked));
            EXPECT_FALSE(device->LockTexture(reference->m_deviceTexture, 0, 0, nullptr, 0, locked));
            EXPECT_TRUE(device->UnlockTexture(reference->m_deviceTexture, 0, 0));
            EXPECT_FALSE(device->UnlockTexture(reference->m_deviceTexture, 0, 0));
        });
}

TEST_F(GlTextureTest, ADelayedReleaseFreesTheOpenGLTextureBehindEarlierLoads)
{
    BufferReference* reference = Texture(BBF_RESOURCE_2D, FORMAT_A8R8G8B8, 4, 4, 0, 1);
    bool created = false;
    OnRenderThread([&] { created = m_renderer.CreateDeviceBuffer(reference); });
    ASSERT_TRUE(created);
    // The cast holds because the fixture's SetUp asserts that the backend is "opengl".
    const auto textures = [this]
    { return static_cast<GlGpuDevice*>(m_renderer.GetDevice())->GetTextureCount(); };
    // Counted after the creation, so the texture about to be released is included and its release
    // shows as exactly one fewer.
    const size_t before = textures();
    ExpectDelayedDeviceRelease(*m_thread, *reference);
    EXPECT_EQ(textures(), before - 1);
    // The texture made again on next use reads back zeros.
    EXPECT_TRUE(Update(reference, 0, 0, Bytes(64, 0)));
    EXPECT_EQ(Level(reference, 0, 0, 4), Bytes(4, 0));
}

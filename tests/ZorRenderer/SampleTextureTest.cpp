// End to end on the null device with the sample data the build made: the sample textures load
// by Bucket::GetTexture through the loading, process and render threads and read back equal to
// their files; the sample clipmap computes, uploads its pyramid and clip stack from its source
// and feeds its constants into a property.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "RenderTestSupport.h"
#include "ZorRenderer/Bucket.h"
#include "ZorRenderer/BufferReference.h"
#include "ZorRenderer/Clipmap.h"
#include "ZorRenderer/DX9/DX9Format.h"
#include "ZorRenderer/InputLayout.h"
#include "ZorRenderer/Property.h"
#include "ZorRenderer/Texture.h"
#include "ZorRenderer/TextureLibrary.h"
#include "ZorRenderer/TextureReader.h"
#include "tools/dds/DDSWriter.h"

using namespace ZorRenderer;
using namespace RenderTest;

namespace
{
// Compares what the threads put on the device with the bytes of the sample files. A test reads a
// file whole, starts the load through the default bucket and flushes until the resource reports
// ready. One helper then copies a rectangle out of the locked device buffer on the render thread,
// and another cuts the same rectangle out of the file. Both count in rows of blocks, so compressed
// and plain formats share the code. Device memory must not be read before the waits are over,
// since the uploads run on other threads.
std::vector<uint8_t> ReadSample(const std::string& name)
{
    std::ifstream in(std::string(VORLUND_BINARY_DIR) + "/data/3d/textures/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class SampleTextureTest : public SampleDataThreadFixture
{
protected:
    Bucket* Default() { return m_thread->GetDefaultBucket(); }
    // Rows of blocks of a rectangle of one level (and face or slice) as the device holds them.
    std::vector<uint8_t> DeviceRect(BufferReference* reference, uint32_t level, uint32_t face, uint32_t slice,
                                    uint32_t x, uint32_t y, uint32_t width, uint32_t height)
    {
        // Filled by the render thread through the lambda's reference, so it may be read once
        // RunOnRenderThread has returned.
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(RunOnRenderThread(
            *m_thread,
            [&]
            {
                const uint32_t format = uint32_t(reference->m_pLayout->GetElement(0).format);
                // A compressed format has blocks of 4 × 4 texels and a plain one blocks of 1, so
                // the sums below hold for both.
                const uint32_t block = GetFormatBlockSize(format);
                const uint32_t bits = GetFormatBitSize(format);
                Platform::Gpu::LockedRegion locked;
                // If the lock fails the result stays empty, and the comparison with the file's
                // bytes then fails in the test.
                if (!m_renderer.LockBuffer(reference, level, face, nullptr, true, locked))
                    return;
                const uint8_t* start = locked.data + size_t(slice) * locked.slicePitch;
                // Bytes in one row of blocks: 64 texels of DXT1 give 64 × 4 × 4 / 8 = 128, and 64
                // of A8R8G8B8 give 64 × 1 × 32 / 8 = 256.
                const size_t rowBytes = size_t(width) * block * bits / 8;
                // Counts rows of blocks, not of texels. y and height have to be multiples of the
                // block size, or the division drops the rest.
                for (uint32_t row = y / block; row < (y + height) / block; ++row)
                {
                    // Steps by the device's row pitch, which may be larger than the bytes of a
                    // row; that is why the rows are copied one at a time. Across, x / block whole
                    // blocks are skipped.
                    const uint8_t* from =
                        start + size_t(row) * locked.rowPitch + size_t(x / block) * block * block * bits / 8;
                    bytes.insert(bytes.end(), from, from + rowBytes);
                }
                // Must name the same level and face as the lock, and come after the last copy
                // because the pointer ends with it.
                m_renderer.UnlockBuffer(reference, level, face);
            }));
        return bytes;
    }
    // The same rectangle of a file's level.
    static std::vector<uint8_t> FileRect(const std::vector<uint8_t>& file, uint32_t face, uint32_t level,
                                         uint32_t x, uint32_t y, uint32_t width, uint32_t height)
    {
        DDSHeader header;
        ParseDDSHeader(file.data(), header);
        const DDSLayout layout = GetDDSLayout(header);
        const std::vector<uint8_t> bytes = DDSTool::ReadLevel(file, face, level);
        // A small level still fills a whole block: a width of 256 at level 7 is 2 texels, stored
        // as 4 in DXT1.
        const uint32_t levelWidth = std::max(std::max(header.width >> level, 1u), layout.blockSize);
        // The file's rows follow each other without padding, so the pitch is worked out from the
        // level's full width and not from the rectangle's.
        const size_t fileRow = size_t(levelWidth) * layout.blockSize * layout.bits / 8;
        const size_t rowBytes = size_t(width) * layout.blockSize * layout.bits / 8;
        std::vector<uint8_t> rect;
        for (uint32_t row = y / layout.blockSize; row < (y + height) / layout.blockSize; ++row)
        {
            // For x = 96 and y = 32 in a DXT1 level 256 wide: row 8 × 512 bytes, plus 24 blocks ×
            // 8 bytes, gives 4,288.
            const size_t from = row * fileRow + size_t(x / layout.blockSize) * layout.blockSize *
                                                    layout.blockSize * layout.bits / 8;
            rect.insert(rect.end(), bytes.begin() + std::ptrdiff_t(from),
                        bytes.begin() + std::ptrdiff_t(from + rowBytes));
        }
        return rect;
    }
};
} // namespace

TEST_F(SampleTextureTest, TheSampleTexturesLoadThroughTheThreadsAndReadBackAsTheirFiles)
{
    struct Case
    {
        const char* name;
        uint32_t format;
        uint32_t faces;
    };
    const Case cases[] = {
        {"stone.dds", Platform::Gpu::FORMAT_DXT1, 1},  {"moss.dds", Platform::Gpu::FORMAT_A8R8G8B8, 1},
        {"glow.dds", Platform::Gpu::FORMAT_DXT5, 1},   {"sky.dds", Platform::Gpu::FORMAT_A8R8G8B8, 6},
        {"ground.dds", Platform::Gpu::FORMAT_DXT1, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> file = ReadSample(c.name);
        // The header parser gets a bare pointer and no size, so the length is checked first. This
        // also stops the test for a file that could not be opened, which reads as empty.
        ASSERT_GT(file.size(), DDSHeader::kSize);
        DDSHeader header;
        ASSERT_TRUE(ParseDDSHeader(file.data(), header));
        int32_t status = -1;
        Texture* texture = Default()->GetTexture(
            TextureDesc((std::string("3d/textures/") + c.name).c_str(), "DIFFUSE"), &status);
        // The call returns before the file is in; the texture is filled later by the threads.
        EXPECT_EQ(status, TextureLibrary::STATUS_LOADING);
        // Flushing inside the wait lets the render thread do its part of the load between two
        // looks at the texture.
        ASSERT_TRUE(WaitUntil(
            [&]
            {
                Flush();
                return texture->IsReady();
            }));
        BufferReference* reference = texture->m_pRef;
        EXPECT_EQ(uint32_t(reference->m_pLayout->GetElement(0).format), c.format);
        EXPECT_EQ(reference->m_width, header.width);
        // m_level holds the number of levels here, not the index of one.
        EXPECT_EQ(reference->m_level, header.mipCount);
        EXPECT_TRUE(reference->HasDeviceSide());
        for (uint32_t face = 0; face < c.faces; ++face)
            for (uint32_t level = 0; level < header.mipCount; ++level)
            {
                const uint32_t block = GetFormatBlockSize(c.format);
                // Without the clamp to a block, a 2 × 2 level of DXT1 would give 2 / 4 = 0 rows
                // and nothing would be compared.
                const uint32_t width = std::max(std::max(header.width >> level, 1u), block);
                const uint32_t height = std::max(std::max(header.height >> level, 1u), block);
                EXPECT_EQ(DeviceRect(reference, level, face, 0, 0, 0, width, height),
                          DDSTool::ReadLevel(file, face, level))
                    << "face " << face << " level " << level;
            }
    }
}

TEST_F(SampleTextureTest, TheSampleClipmapUploadsItsPyramidAndClipStackAndFeedsAProperty)
{
    const std::vector<uint8_t> file = ReadSample("ground.dds");
    auto* clipmap = new Clipmap();
    // The test takes a count of its own, given back by the Release at the end, so the clipmap
    // outlives the property's use of it.
    clipmap->AddRef();
    clipmap->SetSourcePath(VORLUND_BINARY_DIR "/data/3d/textures/ground.dds");
    // The size 64 is the side of the clip window. The 256 × 128 source has two levels wider than
    // that, 256 and 128, which become the two clip levels.
    Default()->LoadClipmap(clipmap, 64);
    ASSERT_TRUE(WaitUntil(
        [&]
        {
            Flush();
            return clipmap->IsComputedAndReady();
        }));
    // Computed and ready does not mean uploaded: the loading thread may still have blocks to read.
    // The flush after it lets the render thread take them before the buffers are read.
    ASSERT_TRUE(WaitUntil([&] { return m_thread->GetLoadingThread().GetRemainingWork() == 0; }));
    Flush();
    ASSERT_EQ(clipmap->GetLevelCount(), 2u);
    // The pyramid: the source from its level 2 down.
    BufferReference* pyramid = clipmap->GetTexture(0)->m_pRef;
    EXPECT_EQ(pyramid->m_width, 64u);
    EXPECT_EQ(pyramid->m_height, 32u);
    EXPECT_EQ(DeviceRect(pyramid, 0, 0, 0, 0, 0, 64, 32), DDSTool::ReadLevel(file, 0, 2));
    // Level n of the pyramid is level n + 2 of the source: 64 × 32 at its level 3 is 8 × 4, as is
    // 256 × 128 at level 5.
    EXPECT_EQ(DeviceRect(pyramid, 3, 0, 0, 0, 0, 8, 4), DDSTool::ReadLevel(file, 0, 5));
    // The clip stack: the window of 64 around the centre of each level, a slice each.
    BufferReference* stack = clipmap->GetTexture(1)->m_pRef;
    // The centre of 256 × 128 is (128, 64); half a window back from it is (96, 32).
    EXPECT_EQ(DeviceRect(stack, 0, 0, 0, 0, 0, 64, 64), FileRect(file, 0, 0, 96, 32, 64, 64));
    // Level 1 is 128 × 64 with its centre at (64, 32), so the window starts at (32, 0) and takes
    // the full height.
    EXPECT_EQ(DeviceRect(stack, 0, 0, 1, 0, 0, 64, 64), FileRect(file, 0, 1, 32, 0, 64, 64));

    // Its constants change every frame: they reach the dynamic buffer of a property laid out
    // for it, and the constant buffer stays empty.
    Property* property = Default()->CreateProperty(nullptr, 0, nullptr, 0, nullptr, 0);
    property->AddModifier(clipmap);
    // Init comes after the modifier is added, because the layout is made from what the clipmap
    // asks for; the property was created with no layouts of its own.
    property->Init();
    EXPECT_EQ(property->GetConstantLayout(), nullptr);
    ASSERT_NE(property->GetDynamicBuffer(), nullptr);
    InputLayout* layout = property->GetDynamicBuffer()->m_pLayout;
    ASSERT_NE(layout, nullptr);
    // Plain memory in place of a locked buffer, sized by the layout, so the values Apply writes
    // can be read back directly.
    std::vector<unsigned char> data(layout->GetSize(), 0);
    PropertyBufferBlock block{property->GetDynamicBuffer(), layout, data.data(), uint32_t(data.size())};
    ASSERT_TRUE(clipmap->Apply(property, &block, nullptr, nullptr));
    uint32_t offset = 0;
    uint32_t size = 0;
    // The offset is looked up by name, so the test does not depend on the order of the constants.
    layout->GetOffsetAndSize("SOURCESIZE", true, offset, size);
    uint32_t sourceSize[2] = {};
    // Copies two 32-bit values out of the byte array without relying on its alignment.
    std::memcpy(sourceSize, data.data() + offset, 8);
    EXPECT_EQ(sourceSize[0], 256u);
    EXPECT_EQ(sourceSize[1], 128u);
    layout->GetOffsetAndSize("STACKDEPTH", true, offset, size);
    uint32_t depth = 0;
    std::memcpy(&depth, data.data() + offset, 4);
    // Matches the two clip levels counted above.
    EXPECT_EQ(depth, 2u);
    // Takes the clipmap off the property before the test gives up its own count.
    property->RemoveModifier(clipmap);
    clipmap->Release();
}

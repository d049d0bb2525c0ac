// The DDS level reader on a started render thread with the null device: files written by the
// DDS tool load with the quality rule, the level limit, cube faces, tiles, regions and caller
// blocks; their levels read back from the device equal the file's; refused files load nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Common/Stream/IOSTreamExistingMemory.h"
#include "RenderTestSupport.h"
#include "Support/AssertCapture.h"
#include "Support/LogCapture.h"
#include "ZorRenderer/Bucket.h"
#include "ZorRenderer/BufferReference.h"
#include "ZorRenderer/DDSReader.h"
#include "ZorRenderer/DX9/DX9Format.h"
#include "ZorRenderer/InputLayout.h"
#include "ZorRenderer/Texture.h"
#include "ZorRenderer/TextureReader.h"
#include "tools/dds/DDSWriter.h"

using namespace ZorRenderer;
using namespace RenderTest;

namespace
{
using Levels = std::vector<std::vector<uint8_t>>;

// Level bytes that differ from face to face, level to level and byte to byte.
Levels PatternLevels(const DDSTool::FileDesc& desc, uint32_t face)
{
    // The sizes come from the GetDDSLayout and GetDDSLevelBytes helpers, fed with a header filled
    // from the descriptor. The tiled flag is not carried over, so the bytes are in plain row order
    // even for a tiled descriptor.
    DDSHeader header;
    header.width = desc.width;
    header.height = desc.height;
    header.depth = desc.depth;
    header.mipCount = desc.mipCount;
    header.pixelFlags = desc.fourCC ? 0x4 : DDSHeader::kPixelFormatRgb;
    header.fourCC = desc.fourCC;
    header.caps2 = desc.cubeFaces ? DDSHeader::kCaps2Cube | desc.cubeFaces : 0;
    const DDSLayout layout = GetDDSLayout(header);
    Levels levels;
    for (uint32_t level = 0; level < desc.mipCount; ++level)
    {
        std::vector<uint8_t> bytes(GetDDSLevelBytes(header, layout, level));
        // The term i * 13 repeats after 256 bytes, so (i >> 8) * 7 shifts each further run: byte 0
        // is 0 and byte 256 is 7. Level 1 starts at 31 and face 1 at 101, so data taken from a
        // wrong row, level or face shows up.
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = uint8_t(i * 13 + (i >> 8) * 7 + level * 31 + face * 101);
        levels.push_back(std::move(bytes));
    }
    return levels;
}

std::vector<uint8_t> MakeFile(const DDSTool::FileDesc& desc)
{
    // One face is stored for each bit set, so 0x400 | 0x800 | 0x4000 gives 3. No bits means a
    // plain texture, which still has one set of levels.
    const uint32_t faces = desc.cubeFaces ? uint32_t(__builtin_popcount(desc.cubeFaces)) : 1;
    std::vector<Levels> all;
    for (uint32_t face = 0; face < faces; ++face)
        all.push_back(PatternLevels(desc, face));
    std::vector<uint8_t> file;
    std::string error;
    // EXPECT is used because ASSERT needs a function returning void; after a failed write the test
    // goes on with whatever the file holds.
    EXPECT_TRUE(DDSTool::WriteFile(desc, all, file, error)) << error;
    return file;
}

// A fourCC of 0 asks for uncompressed 32-bit pixels. Fields not set here keep their defaults, and
// tests change them on the returned value.
DDSTool::FileDesc Desc(uint32_t width, uint32_t height, uint32_t mips, uint32_t fourCC)
{
    DDSTool::FileDesc desc;
    desc.width = width;
    desc.height = height;
    desc.mipCount = mips;
    desc.fourCC = fourCC;
    return desc;
}

class TextureReaderTest : public RenderThreadFixture
{
protected:
    // Quality and level limit are static settings of Bucket, shared by all tests in the process,
    // so they go back to 0 here even when a test ended early.
    void TearDown() override
    {
        Bucket::SetTextureQuality(0);
        Bucket::SetMipLevelLimit(0);
        RenderThreadFixture::TearDown();
    }

    Bucket* Default() { return m_thread->GetDefaultBucket(); }
    // The empty path keeps the library from starting a load of its own. The name matters later, as
    // it becomes the name of the layout's element.
    Texture* NewTexture(const char* name = "DIFFUSE")
    {
        return Default()->CreateTexture(TextureDesc("", name), 0, 0, 0, 0, Bucket::TextureOptions());
    }
    // Loads the file into the texture as the request says, then lets the render thread upload.
    bool Load(Texture* texture, std::vector<uint8_t> file, TextureLoadRequest request)
    {
        // The stream lies over this call's own copy of the file, and both end with the call, so
        // the reader must be done with them by the return.
        IOSTreamExistingMemory stream(file.data(), uint32_t(file.size()), false, true);
        // The request is a copy too: bucket, texture and stream are filled in here, while the
        // caller's request stays unchanged and can be reused with another region or block.
        request.bucket = Default();
        request.texture = texture;
        request.stream = &stream;
        const bool loaded = LoadTextureFromStream(request);
        Flush();
        return loaded;
    }
    bool Create(Texture* texture, const std::vector<uint8_t>& file)
    {
        TextureLoadRequest request;
        request.create = true;
        return Load(texture, file, request);
    }
    // A level (and face) of the device texture, rows of blocks put back to back.
    std::vector<uint8_t> DeviceLevel(Texture* texture, uint32_t level, uint32_t face = 0)
    {
        std::vector<uint8_t> bytes;
        BufferReference* reference = texture->m_pRef;
        // Locking is done on the render thread, and the lambda writes into the locals of this
        // function, which must therefore wait until it has run.
        EXPECT_TRUE(RunOnRenderThread(
            *m_thread,
            [&]
            {
                const uint32_t format = uint32_t(reference->m_pLayout->GetElement(0).format);
                const uint32_t block = GetFormatBlockSize(format);
                const uint32_t bits = GetFormatBitSize(format);
                // A size is halved per level, never below one texel, then raised to a whole block:
                // 1024 at level 10 is 1, which becomes 4 for DXT1.
                const auto edge = [&](uint32_t size) { return std::max(std::max(size >> level, 1u), block); };
                // Texels across, times texels down a block, times bits per texel, over 8: a 256
                // wide DXT1 level gives 256 * 4 * 4 / 8 = 512 bytes per row of blocks.
                const uint32_t rowBytes = edge(reference->m_width) * block * bits / 8;
                const uint32_t rows = edge(reference->m_height) / block;
                Platform::Gpu::LockedRegion locked;
                // A failed lock leaves the bytes empty, so the caller's comparison fails instead
                // of reading a bad pointer.
                if (!m_renderer.LockBuffer(reference, level, face, nullptr, true, locked))
                    return;
                // Rows are stepped by the device's pitch but copied at their packed length, so
                // padding stays out of the result. Only the first slice of a volume would be read.
                for (uint32_t row = 0; row < rows; ++row)
                    bytes.insert(bytes.end(), locked.data + size_t(row) * locked.rowPitch,
                                 locked.data + size_t(row) * locked.rowPitch + rowBytes);
                m_renderer.UnlockBuffer(reference, level, face);
            }));
        return bytes;
    }
    // Counts lines, not occurrences: a line holding the text twice adds 1.
    size_t TraceLinesWith(const std::string& text) const
    {
        size_t count = 0;
        for (const std::string& line : m_settings->GetTrace())
            count += line.find(text) != std::string::npos;
        return count;
    }
};
} // namespace

TEST_F(TextureReaderTest, TheQualityRuleAndTheLevelLimitChooseTheLevelsRead)
{
    struct Case
    {
        const char* name;
        DDSTool::FileDesc desc;
        uint32_t skip;
        uint32_t limit;
        uint32_t width, height, levels;
        uint32_t firstFileLevel;
    };
    // Skip 2 turns 1024 into 1024 >> 2 = 256 and 11 levels into 9, read from file level 2 on. The
    // limit instead keeps the size and the first level and drops levels from the small end; 0
    // means no limit.
    const Case cases[] = {
        {"1024 DXT5 at skip 2", Desc(1024, 1024, 11, Platform::Gpu::FORMAT_DXT5), 2, 0, 256, 256, 9, 2},
        {"16 x 8 keeps its size", Desc(16, 8, 5, 0), 2, 0, 16, 8, 5, 0},
        {"a single mip is never reduced", Desc(64, 64, 1, Platform::Gpu::FORMAT_DXT1), 2, 0, 64, 64, 1, 0},
        {"a limit of 5 levels", Desc(1024, 1024, 11, Platform::Gpu::FORMAT_DXT1), 0, 5, 1024, 1024, 5, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both settings are written for each case, zeros included, because they would otherwise
        // carry over from the case before.
        Bucket::SetTextureQuality(c.skip);
        Bucket::SetMipLevelLimit(c.limit);
        const std::vector<uint8_t> file = MakeFile(c.desc);
        Texture* texture = NewTexture();
        ASSERT_TRUE(Create(texture, file));
        const BufferReference& reference = *texture->m_pRef;
        EXPECT_EQ(reference.m_width, c.width);
        EXPECT_EQ(reference.m_height, c.height);
        EXPECT_EQ(reference.m_level, c.levels);
        EXPECT_EQ(reference.m_flags, uint32_t(BBF_RESOURCE_TEXTURE | BBF_RESOURCE_2D));
        EXPECT_TRUE(texture->IsReady());
        for (uint32_t level = 0; level < c.levels; ++level)
            EXPECT_EQ(DeviceLevel(texture, level), DDSTool::ReadLevel(file, 0, c.firstFileLevel + level))
                << "level " << level;
    }
}

TEST_F(TextureReaderTest, LevelsPastTheLimitAreSkippedSoTheNextFaceStartsAtItsOwnStart)
{
    // With 11 levels in the file, levels 5 to 10 of each face must be passed over. For DXT1 from
    // 32 x 32 down they take 512 + 128 + 32 + 8 + 8 + 8 = 696 bytes; without that step the second
    // face would begin 696 bytes too early.
    Bucket::SetMipLevelLimit(5);
    DDSTool::FileDesc desc = Desc(1024, 1024, 11, Platform::Gpu::FORMAT_DXT1);
    desc.cubeFaces = 0x400 | 0x800 | 0x4000;
    const std::vector<uint8_t> file = MakeFile(desc);
    Texture* texture = NewTexture();
    ASSERT_TRUE(Create(texture, file));
    EXPECT_EQ(texture->m_pRef->m_flags, uint32_t(BBF_RESOURCE_TEXTURE | BBF_RESOURCE_2D | BBF_RESOURCE_CUBE));
    EXPECT_EQ(texture->m_pRef->m_level, 5);
    // The three faces fill +X, -X and +Z, in flag order.
    const uint32_t deviceFaces[3] = {0, 1, 4};
    // The file counts only the faces it stores, while the device index is the face's fixed place,
    // so stored face 2 is compared with device face 4.
    for (uint32_t face = 0; face < 3; ++face)
        for (uint32_t level = 0; level < 5; ++level)
            EXPECT_EQ(DeviceLevel(texture, level, deviceFaces[face]), DDSTool::ReadLevel(file, face, level))
                << "face " << face << " level " << level;
}

TEST_F(TextureReaderTest, TiledFilesAreReadTileByTileIntoRows)
{
    DDSLayout layout;
    layout.blockSize = 4;
    layout.tileSize = 256;
    // The tile shrinks with the level: 256 >> 1 = 128, and 256 >> 6 = 4, which is just one block.
    EXPECT_EQ(GetDDSTileSize(layout, 1), 128u);
    EXPECT_EQ(GetDDSTileSize(layout, 6), 4u);

    DDSTool::FileDesc desc = Desc(1024, 1024, 11, Platform::Gpu::FORMAT_DXT1);
    desc.tiled = true;
    const std::vector<uint8_t> file = MakeFile(desc);
    const Levels plain = PatternLevels(desc, 0);
    // The tiles of level 1 are 128 texels: its second stored tile row-block is the first
    // block row of the plain level's second tile.
    const size_t tileRow = 128 * 4 * 4 / 8;
    // The file offset passes the 128 header bytes, level 0 and one tile row of 256 bytes. The
    // plain offset is one row of the 512 wide level, 1024 bytes. So the tile's second block row
    // follows its first directly in the file.
    EXPECT_EQ(std::memcmp(file.data() + 128 + plain[0].size() + tileRow, plain[1].data() + 512 * 4 * 4 / 8,
                          tileRow),
              0);
    Texture* texture = NewTexture();
    ASSERT_TRUE(Create(texture, file));
    for (uint32_t level = 0; level < 11; ++level)
        EXPECT_EQ(DeviceLevel(texture, level), plain[level]) << "level " << level;

    // A region narrower than the tile reads nothing of the level.
    Common::CLogCapture log;
    // A block owned by the test shows whether the reader wrote any bytes, which the device texture
    // could not, as it already holds this file's data.
    BufferUpdatePtr block =
        RenderThread::AllocTextureUpdate(texture->m_pRef, BufferRegion{0, 0, 0, 128, 128, 1}, nullptr, 0, 0);
    const TextureRegion region{0, 0, 0, 128, 128, 1, 0};
    TextureLoadRequest request;
    request.region = &region;
    request.tile = &region;
    request.block = block.get();
    // The load still returns true; a region of 128 inside a tile of 256 is reported by the log
    // alone, and the block is expected to keep its zeros.
    EXPECT_TRUE(Load(texture, file, request));
    EXPECT_TRUE(log.Contains("Can't load block below tile size : 256"));
    EXPECT_EQ(std::vector<uint8_t>(block->data, block->data + block->length),
              std::vector<uint8_t>(block->length, 0));
}

TEST_F(TextureReaderTest, TilesCoveringTheLevelGetWholeLevelBlocksSmallerOnesRegionBlocks)
{
    const DDSTool::FileDesc desc = Desc(256, 256, 1, Platform::Gpu::FORMAT_DXT1);
    const std::vector<uint8_t> file = MakeFile(desc);
    Texture* texture = NewTexture();
    ASSERT_TRUE(Create(texture, file));
    // Creating the texture uploads level 0 as well, so its lines must go before the uploads below
    // are counted.
    m_settings->ClearTrace();

    const TextureRegion whole{0, 0, 0, 256, 256, 1, 0};
    // With create left unset the load updates the existing texture instead of making it.
    TextureLoadRequest request;
    request.region = &whole;
    request.tile = &whole;
    ASSERT_TRUE(Load(texture, file, request));
    // An upload of the whole level is traced with flags and no rectangle; a region's upload prints
    // its rectangle, which is how the two are told apart.
    EXPECT_EQ(TraceLinesWith("level=0 face=0 flags="), 1u);
    EXPECT_EQ(TraceLinesWith("level=0 face=0 ("), 0u);

    // 64 x 32 texels of the file at (32, 64) into the tile at (128, 96): a block of
    // 64 × 32 × 4 ÷ 8 bytes.
    const TextureRegion source{32, 64, 0, 64, 32, 1, 0};
    const TextureRegion tile{128, 96, 0, 64, 32, 1, 0};
    request.region = &source;
    request.tile = &tile;
    ASSERT_TRUE(Load(texture, file, request));
    // The trace gives edges, not sizes: 128 + 64 = 192 and 96 + 32 = 128.
    EXPECT_EQ(TraceLinesWith("level=0 face=0 (128 96 192 128)"), 1u);

    BufferUpdatePtr block =
        RenderThread::AllocTextureUpdate(texture->m_pRef, BufferRegion{128, 96, 0, 64, 32, 1}, nullptr, 0, 0);
    ASSERT_EQ(block->length, 64u * 32 * 4 / 8);
    // The same copy again, now through a block the test owns, so the bytes can be checked before
    // the device as well as on it.
    request.block = block.get();
    ASSERT_TRUE(Load(texture, file, request));
    const std::vector<uint8_t> level = DDSTool::ReadLevel(file, 0, 0);
    const size_t fileRow = 256 * 4 * 4 / 8;
    const size_t regionRow = 64 * 4 * 4 / 8;
    // 32 texels are 8 block rows of 64 * 4 * 4 / 8 = 128 bytes. The first starts in the file's
    // level at row 64 / 4 = 16 of 512 bytes, plus 8 blocks of 8 bytes: 16 * 512 + 64 = 8256.
    for (size_t row = 0; row < 8; ++row)
        EXPECT_EQ(std::memcmp(block->data + row * regionRow,
                              level.data() + (64 / 4 + row) * fileRow + 32 / 4 * 8, regionRow),
                  0)
            << "block row " << row;
    // The device holds the same rows at the tile.
    const std::vector<uint8_t> device = DeviceLevel(texture, 0);
    // On the device the tile begins at block row 96 / 4 = 24 and block 128 / 4 = 32, so at byte 24
    // * 512 + 32 * 8 = 12544.
    for (size_t row = 0; row < 8; ++row)
        EXPECT_EQ(std::memcmp(device.data() + (96 / 4 + row) * fileRow + 128 / 4 * 8,
                              block->data + row * regionRow, regionRow),
                  0)
            << "device row " << row;
}

TEST_F(TextureReaderTest, TheHeaderDecidesFormatFacesAndKind)
{
    struct Case
    {
        const char* name;
        DDSTool::FileDesc desc;
        uint32_t format;
        uint32_t flags;
        bool deviceSide;
    };
    DDSTool::FileDesc privateDxt5 = Desc(64, 64, 7, Platform::Gpu::FORMAT_DXT5);
    // The fourCC stays DXT5; the flag alone turns the format into FORMAT_DXL5, for which the
    // reference gets no device side.
    privateDxt5.privateFormat = true;
    DDSTool::FileDesc volume = Desc(16, 16, 5, 0);
    volume.depth = 4;
    DDSTool::FileDesc cube = Desc(32, 32, 6, Platform::Gpu::FORMAT_DXT1);
    // Six bits are set, so all the faces are stored and the size loop below may run over 6.
    cube.cubeFaces = 0xFC00;
    const Case cases[] = {
        {"RGB of 32 bits", Desc(32, 16, 6, 0), Platform::Gpu::FORMAT_A8R8G8B8, BBF_RESOURCE_2D, true},
        {"DXT5 with the private flag", privateDxt5, FORMAT_DXL5, BBF_RESOURCE_2D, false},
        {"a volume", volume, Platform::Gpu::FORMAT_A8R8G8B8, BBF_RESOURCE_VOLUME, true},
        {"a cube", cube, Platform::Gpu::FORMAT_DXT1, BBF_RESOURCE_2D | BBF_RESOURCE_CUBE, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Common::CLogCapture log;
        const std::vector<uint8_t> file = MakeFile(c.desc);
        Texture* texture = NewTexture("ALBEDO");
        ASSERT_TRUE(Create(texture, file));
        const BufferReference& reference = *texture->m_pRef;
        // These two stop the test at once, since the lines after them dereference the layout and
        // read its element 0.
        ASSERT_NE(reference.m_pLayout, nullptr);
        ASSERT_EQ(reference.m_pLayout->GetElementCount(), 1u);
        EXPECT_STREQ(reference.m_pLayout->GetElement(0).name, "ALBEDO");
        EXPECT_EQ(uint32_t(reference.m_pLayout->GetElement(0).format), c.format);
        EXPECT_EQ(reference.m_flags, BBF_RESOURCE_TEXTURE | c.flags);
        EXPECT_EQ(reference.HasDeviceSide(), c.deviceSide);
        EXPECT_EQ(reference.m_depth, c.desc.depth);
        // Every level's bytes counted in the reference's size.
        uint64_t bytes = 0;
        // The cube case, for example, has 512 + 128 + 32 + 8 + 8 + 8 = 696 bytes per face, and 6 *
        // 696 = 4176 in all.
        for (uint32_t face = 0; face < (c.desc.cubeFaces ? 6u : 1u); ++face)
            for (uint32_t level = 0; level < c.desc.mipCount; ++level)
                bytes += DDSTool::ReadLevel(file, face, level).size();
        EXPECT_EQ(reference.m_size, bytes);
    }
}

TEST_F(TextureReaderTest, RefusedFilesAreLoggedAndLoadNothing)
{
    std::vector<uint8_t> good = MakeFile(Desc(64, 64, 7, Platform::Gpu::FORMAT_DXT1));
    // Overwrites one 32-bit header field in a copy of the good file, so a case is wrong in that
    // field alone. Offsets count from the start of the file: height at 12, width at 16, mip count
    // at 28.
    const auto with = [&](uint32_t offset, uint32_t value)
    {
        std::vector<uint8_t> file = good;
        std::memcpy(file.data() + offset, &value, 4);
        return file;
    };
    std::vector<uint8_t> rgb24 = MakeFile(Desc(8, 8, 1, 0));
    const uint32_t bits24 = 24;
    // Only the bit count in the header changes; the pixels behind it are still four bytes each, so
    // the refusal comes from the format.
    std::memcpy(rgb24.data() + 88, &bits24, 4);
    // The whole file is 128 header bytes plus 2048 + 512 + 128 + 32 + 8 + 8 + 8 = 2744 bytes of
    // levels, 2872 together; this one is a byte short.
    std::vector<uint8_t> cut = good;
    cut.pop_back();
    DDSTool::FileDesc oddTiles = Desc(64, 64, 1, Platform::Gpu::FORMAT_DXT1);
    std::vector<uint8_t> tiledSmall = MakeFile(oddTiles);
    // The flag is patched in after writing, keeping 0x4 for the fourCC. A 64 x 64 level cannot be
    // divided into tiles of 256.
    const uint32_t tiledFlags = 0x4 | DDSHeader::kPixelFormatTiled;
    std::memcpy(tiledSmall.data() + 80, &tiledFlags, 4);
    struct Case
    {
        const char* name;
        std::vector<uint8_t> file;
        const char* message;
    };
    // A 64 x 64 texture has 7 levels, from 64 down to 1, so announcing 8 is one too many.
    const Case cases[] = {
        {"no mips", with(28, 0), "Bad DDS file"},
        {"no width", with(16, 0), "DDS file of 0 x 64 x 0 refused"},
        {"too high", with(12, 70000), "DDS file of 64 x 70000 x 0 refused"},
        {"more mips than the size has", with(28, 8), "announces 8 mips"},
        {"RGB of 24 bits", rgb24, "Alpha channel is needed for RGB (RGB unsupported on D3D10)"},
        {"cut by a byte", cut, "is shorter than the 2872 bytes its header announces"},
        {"tiles larger than the file", tiledSmall, "is not made of 256 tiles"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Common::CLogCapture log;
        Common::CAssertCapture asserts;
        m_settings->ClearTrace();
        Texture* texture = NewTexture();
        EXPECT_FALSE(Create(texture, c.file));
        // Some refusals are logged and others asserted, so the message may turn up in either
        // capture.
        EXPECT_TRUE(log.Contains(c.message) || asserts.Contains(c.message));
        EXPECT_FALSE(texture->m_pRef->HasDeviceSide());
        EXPECT_FALSE(texture->IsReady());
        // The refusal has to come before the device is asked for a texture, so nothing is left
        // half created.
        EXPECT_EQ(TraceLinesWith("CreateTexture"), 0u);
    }
}

TEST_F(TextureReaderTest, ACallersBlockOfTheWrongCapacityFailsTheLoad)
{
    const std::vector<uint8_t> file = MakeFile(Desc(64, 64, 1, Platform::Gpu::FORMAT_DXT1));
    Texture* texture = NewTexture();
    ASSERT_TRUE(Create(texture, file));
    // The region of 32 x 32 DXT1 texels needs 32 * 32 * 4 / 8 = 512 bytes, and this block holds
    // 16.
    BufferUpdatePtr block = AllocateBufferUpdate(texture->m_pRef, 16);
    // A recognisable fill shows that the capacity is checked before the first byte is written, not
    // after a partial copy.
    std::memset(block->data, 0xEE, 16);
    const TextureRegion region{0, 0, 0, 32, 32, 1, 0};
    TextureLoadRequest request;
    request.region = &region;
    request.tile = &region;
    request.block = block.get();
    Common::CAssertCapture asserts;
    EXPECT_FALSE(Load(texture, file, request));
    EXPECT_TRUE(asserts.Contains("Uncorrect capacity for manual texture loading"));
    EXPECT_EQ(std::vector<uint8_t>(block->data, block->data + 16), std::vector<uint8_t>(16, 0xEE));
}

TEST_F(TextureReaderTest, ATextureFromMemoryIsOneLevelOfThePixels)
{
    const uint32_t pixels[8] = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0x80808080, 1, 2, 3, 4};
    Texture* texture = NewTexture("FONT");
    ASSERT_TRUE(CreateTextureFromMemory(*m_thread, texture, pixels, 4, 2, Platform::Gpu::FORMAT_A8R8G8B8));
    // The upload must have run on the render thread before the level is read back and the texture
    // is asked whether it is ready.
    Flush();
    EXPECT_EQ(texture->m_pRef->m_level, 1);
    EXPECT_STREQ(texture->m_pRef->m_pLayout->GetElement(0).name, "FONT");
    const std::vector<uint8_t> level = DeviceLevel(texture, 0);
    // 4 x 2 pixels of 4 bytes are 32 bytes. The size is checked first so that the memcmp stays
    // inside the vector.
    ASSERT_EQ(level.size(), sizeof(pixels));
    EXPECT_EQ(std::memcmp(level.data(), pixels, sizeof(pixels)), 0);
    EXPECT_TRUE(texture->IsReady());

    Common::CAssertCapture asserts;
    // The first call already created this texture, so a second is refused even with the same size
    // and format.
    EXPECT_FALSE(CreateTextureFromMemory(*m_thread, texture, pixels, 4, 2, Platform::Gpu::FORMAT_A8R8G8B8));
    // A Texture built directly, not through a bucket, has no reference to fill, which is the other
    // refusal.
    Texture bare;
    EXPECT_FALSE(CreateTextureFromMemory(*m_thread, &bare, pixels, 4, 2, Platform::Gpu::FORMAT_A8R8G8B8));
    // Comparing the whole list also proves that each refused call asserts once, in this order.
    EXPECT_EQ(asserts.Messages(),
              (std::vector<std::string>{"Texture already created => use update texture instead",
                                        "Buffer reference must be reserved"}));
}

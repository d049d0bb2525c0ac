// Texture references on the null backend: which texture or surface each kind makes, level
// uploads whole and by region (block formats and volumes included), refused regions and
// blocks, read-backs of textures and render targets, resizing and deletion.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <vector>

#include "BufferTestSupport.h"
#include "Support/LogCapture.h"
#include "ZorRenderer/DX9/DX9Format.h"
#include "ZorRenderer/Texture.h"

using namespace RenderTest;

namespace
{
// Gives the tests known bytes to upload and a way to read a level back, so that they can compare
// what the device holds byte for byte.
class TextureBufferTest : public BufferFixture
{
protected:
    // An update of length bytes counting up from first.
    BufferUpdatePtr Counting(BufferReference* target, uint32_t length, uint8_t first = 1)
    {
        BufferUpdatePtr block = AllocateBufferUpdate(target, length);
        // The values are 8 bits wide and wrap after 255. The longest block used here, 128 bytes
        // from 1, ends at 128, so its bytes stay distinct and never zero.
        std::iota(block->data, block->data + length, first);
        return block;
    }
    // The bytes of one level (and face) as the device holds them, row pitch included.
    std::vector<uint8_t> LevelBytes(BufferReference* reference, uint32_t level, uint32_t face, uint32_t bytes)
    {
        // A null region locks the whole level, so the copy below starts at its first byte and
        // offsets into the result are offsets into the level.
        LockedRegion locked;
        // EXPECT is used because gtest's ASSERT macros return without a value and can't be used in
        // a function that returns one.
        EXPECT_TRUE(m_renderer.LockBuffer(reference, level, face, nullptr, true, locked));
        std::vector<uint8_t> result(locked.data, locked.data + bytes);
        m_renderer.UnlockBuffer(reference, level, face);
        return result;
    }
};
} // namespace

// Creation alone makes only render targets ready. The static and dynamic textures still report
// BUFFER_STATUS_NO_DEVICE_SIDE although their device object exists, because nothing has been
// uploaded to them.
TEST_F(TextureBufferTest, EachKindMakesItsDeviceObject)
{
    const struct
    {
        uint32_t flags;
        uint32_t access;
        int32_t format;
        uint16_t depth;
        uint16_t levels;
        TextureKind kind;
        uint32_t width, height;
        uint32_t usage;
        MemoryPool pool;
        uint32_t status;
    } cases[] = {
        {BBF_RESOURCE_2D, BUFFER_ACCESS_STATIC, FORMAT_A8R8G8B8, 0, 3, TextureKind::Plain, 16, 8, 0,
         MemoryPool::Managed, BUFFER_STATUS_NO_DEVICE_SIDE},
        {BBF_RESOURCE_2D, BUFFER_ACCESS_RENDERTARGET, FORMAT_A8R8G8B8, 0, 1, TextureKind::Plain, 16, 8,
         USAGE_RENDERTARGET | USAGE_WRITEONLY, MemoryPool::Default, BUFFER_STATUS_READY},
        // A shadow map: the depth format is made with depth-stencil usage.
        {BBF_RESOURCE_2D, BUFFER_ACCESS_RENDERTARGET, FORMAT_D24S8, 0, 1, TextureKind::Plain, 16, 8,
         USAGE_DEPTHSTENCIL | USAGE_WRITEONLY, MemoryPool::Default, BUFFER_STATUS_READY},
        {BBF_RESOURCE_2D | BBF_RESOURCE_CUBE, BUFFER_ACCESS_STATIC, FORMAT_DXT1, 0, 1, TextureKind::Cube, 16,
         16, 0, MemoryPool::Managed, BUFFER_STATUS_NO_DEVICE_SIDE},
        {BBF_RESOURCE_VOLUME, BUFFER_ACCESS_DYNAMIC, FORMAT_A8R8G8B8, 4, 1, TextureKind::Volume, 16, 8,
         USAGE_DYNAMIC | USAGE_WRITEONLY, MemoryPool::Default, BUFFER_STATUS_NO_DEVICE_SIDE},
    };
    for (const auto& c : cases)
    {
        // The size passed is 16 × 8 for each row, yet the cube row expects 16 × 16: a cube's faces
        // are square and take their edge from the width.
        BufferReference* reference = MakeTexture(c.flags, c.access, c.format, 16, 8, c.depth, c.levels);
        ASSERT_TRUE(m_renderer.CreateDeviceBuffer(reference)) << c.flags;
        const Platform::Gpu::TextureDesc* desc = Device().GetTextureDesc(reference->m_deviceTexture);
        ASSERT_NE(desc, nullptr);
        EXPECT_EQ(desc->kind, c.kind);
        EXPECT_EQ(desc->width, c.width);
        EXPECT_EQ(desc->height, c.height);
        EXPECT_EQ(desc->levels, c.levels);
        EXPECT_EQ(desc->format, uint32_t(GetD3DFormat(uint32_t(c.format))));
        EXPECT_EQ(desc->usage, c.usage) << c.format;
        EXPECT_EQ(desc->pool, c.pool);
        EXPECT_EQ(reference->GetStatus(), c.status);
        const auto& list = m_renderer.GetDefaultPoolReferences();
        // Only objects of the default pool are listed, since those are the ones a device reset
        // destroys. Counting, and not just finding, also catches a reference that was listed
        // twice.
        EXPECT_EQ(std::count(list.begin(), list.end(), reference), c.pool == MemoryPool::Default ? 1 : 0);
    }
    // A resolve surface is an off-screen plain surface of the default pool.
    BufferReference* resolve =
        MakeTexture(BBF_RESOURCE_2D | BBF_RESOURCE_NEEDRESOLVE, BUFFER_ACCESS_STATIC, FORMAT_UYVY, 8, 4);
    ASSERT_TRUE(m_renderer.CreateDeviceBuffer(resolve));
    // This kind fills the surface handle and leaves the texture handle at 0, so code that frees or
    // locks the reference has to look at both.
    EXPECT_EQ(resolve->m_deviceTexture, 0u);
    SurfaceDesc surface;
    ASSERT_TRUE(Device().GetSurfaceDesc(resolve->m_deviceSurface, surface));
    EXPECT_EQ(surface.format, uint32_t(FORMAT_UYVY));
    EXPECT_EQ(surface.pool, MemoryPool::Default);
    const auto& list = m_renderer.GetDefaultPoolReferences();
    EXPECT_EQ(std::count(list.begin(), list.end(), resolve), 1);
}

// The first four combinations make no device object and log their reason. Mips on an off-screen
// surface are different: they are only warned about and creation goes on.
TEST_F(TextureBufferTest, RefusedTexturesSayWhy)
{
    const struct
    {
        uint32_t flags;
        int32_t format;
        const char* message;
    } cases[] = {
        {BBF_RESOURCE_2D, FORMAT_UYVY,
         "Texture format need to be created with BBF_RESOURCE_NEEDRESOLVE flags"},
        {BBF_RESOURCE_2D | BBF_RESOURCE_CUBE | BBF_RESOURCE_NEEDRESOLVE, FORMAT_A8R8G8B8,
         "Offscreen surface and cube texture not supported"},
        {BBF_RESOURCE_VOLUME | BBF_RESOURCE_NEEDRESOLVE, FORMAT_A8R8G8B8,
         "Offscreen surface and volume texture not supported"},
        {0, FORMAT_A8R8G8B8, "Unvalid Resource flags"},
    };
    for (const auto& c : cases)
    {
        Common::CLogCapture log;
        // The depth of 2 matters to the volume row only; it makes sure the refusal comes from the
        // flags and not from a missing depth.
        BufferReference* reference = MakeTexture(c.flags, BUFFER_ACCESS_STATIC, c.format, 8, 8, 2);
        EXPECT_FALSE(m_renderer.CreateDeviceBuffer(reference)) << c.message;
        EXPECT_TRUE(log.Contains(c.message)) << c.message;
        EXPECT_FALSE(reference->HasDeviceSide());
    }
    Common::CLogCapture log;
    BufferReference* mips = MakeTexture(BBF_RESOURCE_2D | BBF_RESOURCE_NEEDRESOLVE, BUFFER_ACCESS_STATIC,
                                        FORMAT_A8R8G8B8, 8, 8, 0, 2);
    // Two levels were asked for, and the call still succeeds after logging that the surface can't
    // have mips.
    EXPECT_TRUE(m_renderer.CreateDeviceBuffer(mips));
    EXPECT_TRUE(log.Contains("Offscreen plain surface can't have mips"));
}

TEST_F(TextureBufferTest, WholeLevelUpdatesCopyInOnePieceAndMarkReady)
{
    // Width 0 in the region means the whole level: 8 × 4 texels of 4 bytes on level 0,
    // 4 × 2 on level 1.
    BufferReference* texture =
        MakeTexture(BBF_RESOURCE_2D, BUFFER_ACCESS_STATIC, FORMAT_A8R8G8B8, 8, 4, 0, 2);
    // Level 1 of an 8 × 4 texture is 4 × 2 texels, so 4 × 2 × 4 = 32 bytes fill it exactly.
    BufferUpdatePtr level1 = Counting(texture, 32);
    level1->level = 1;
    // The width stays 0, and that alone selects the whole level; the height given here doesn't
    // turn the block into a region update.
    level1->region.height = 2;
    // No CreateDeviceBuffer comes before this: the first update makes the device texture itself.
    ASSERT_TRUE(m_renderer.UpdateBuffer(level1));
    // UpdateBuffer takes the block over and nulls the caller's pointer, so a block can't be used
    // or submitted again.
    EXPECT_EQ(level1, nullptr);
    // A whole-level update sets READY even though level 0 has received nothing. The region update
    // in the next test sets CHANGED alone.
    EXPECT_EQ(texture->GetStatus(), uint32_t(BUFFER_STATUS_CHANGED | BUFFER_STATUS_READY));
    std::vector<uint8_t> expected(32);
    std::iota(expected.begin(), expected.end(), uint8_t(1));
    EXPECT_EQ(LevelBytes(texture, 1, 0, 32), expected);

    // A cube face lands on its own face only.
    BufferReference* cube =
        MakeTexture(BBF_RESOURCE_2D | BBF_RESOURCE_CUBE, BUFFER_ACCESS_STATIC, FORMAT_A8R8G8B8, 2, 2);
    BufferUpdatePtr face = Counting(cube, 16, 100);
    face->face = 3;
    ASSERT_TRUE(m_renderer.UpdateBuffer(face));
    EXPECT_EQ(LevelBytes(cube, 0, 3, 16)[0], 100);
    // The neighbouring face must still hold the zeros it was created with, which shows that the
    // face number reached the lock.
    EXPECT_EQ(LevelBytes(cube, 0, 2, 16), std::vector<uint8_t>(16, 0));
}

TEST_F(TextureBufferTest, RegionUpdatesCopyRowsAtThePitch)
{
    // Texels (2, 1)-(4, 3) of an 8 × 4 A8R8G8B8 level: two rows of 8 bytes at a 32-byte pitch.
    BufferReference* texture = MakeTexture(BBF_RESOURCE_2D, BUFFER_ACCESS_STATIC, FORMAT_A8R8G8B8, 8, 4);
    // The source rows are packed without padding: 2 rows × 2 texels × 4 bytes = 16 bytes. Only the
    // destination moves on by the 32-byte pitch.
    BufferUpdatePtr block = Counting(texture, 16);
    // The members are x, y, z, then width, height and depth, all in texels.
    block->region = BufferRegion{2, 1, 0, 2, 2, 0};
    ASSERT_TRUE(m_renderer.UpdateBuffer(block));
    // A partial update doesn't make the texture ready, since the rest of the level may still be
    // unset.
    EXPECT_EQ(texture->GetStatus(), uint32_t(BUFFER_STATUS_CHANGED));
    const std::vector<uint8_t> bytes = LevelBytes(texture, 0, 0, 128);
    for (uint32_t i = 0; i < 128; ++i)
    {
        const uint32_t row = i / 32, column = i % 32;
        const bool inside = (row == 1 || row == 2) && column >= 8 && column < 16;
        // Byte 40 (row 1, column 8) gets 1, byte 72 (row 2, column 8) gets 9 and byte 79 gets the
        // last value, 16. Bytes outside the region must stay 0.
        const uint8_t value = inside ? uint8_t(1 + (row - 1) * 8 + (column - 8)) : 0;
        EXPECT_EQ(bytes[i], value) << "byte " << i;
    }

    // DXT1 blocks: the block at (4, 4) of a 16 × 8 level is row 1, block 1 of 8 bytes.
    BufferReference* dxt = MakeTexture(BBF_RESOURCE_2D, BUFFER_ACCESS_STATIC, FORMAT_DXT1, 16, 8);
    BufferUpdatePtr blockUpdate = Counting(dxt, 8, 50);
    blockUpdate->region = BufferRegion{4, 4, 0, 4, 4, 0};
    ASSERT_TRUE(m_renderer.UpdateBuffer(blockUpdate));
    // A 16 × 8 DXT1 level is 4 × 2 blocks of 8 bytes, so 64 bytes in two rows of 32.
    const std::vector<uint8_t> dxtBytes = LevelBytes(dxt, 0, 0, 64);
    // The upload writes 50 to 57, none of them zero, so exactly 64 - 8 = 56 zeros remain if
    // nothing was written elsewhere.
    EXPECT_EQ(std::count(dxtBytes.begin(), dxtBytes.end(), 0), 56);
    EXPECT_EQ(dxtBytes[32 + 8], 50);
    EXPECT_EQ(dxtBytes[32 + 15], 57);
}

TEST_F(TextureBufferTest, VolumeRegionsStepByTheFormatsTexels)
{
    // Texel (1, 1, 1) of a 4 × 2 × 2 A8R8G8B8 volume: slice 32 bytes, row 16, texel 4.
    BufferReference* volume =
        MakeTexture(BBF_RESOURCE_VOLUME, BUFFER_ACCESS_STATIC, FORMAT_A8R8G8B8, 4, 2, 2);
    BufferUpdatePtr block = Counting(volume, 4, 9);
    block->region = BufferRegion{1, 1, 1, 1, 1, 1};
    ASSERT_TRUE(m_renderer.UpdateBuffer(block));
    const std::vector<uint8_t> bytes = LevelBytes(volume, 0, 0, 64);
    // The volume holds 4 × 2 × 2 × 4 = 64 bytes, of which the one texel changes 4. Its place is
    // byte 52, and a wrong slice or row step would put it somewhere else.
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 0), 60);
    EXPECT_EQ(bytes[32 + 16 + 4], 9);
    EXPECT_EQ(bytes[32 + 16 + 7], 12);
}

TEST_F(TextureBufferTest, VolumeLevelsBelowTheFirstUnlockWhatTheyLocked)
{
    // Level 1 of a 4 × 4 × 2 volume is 2 × 2 × 1: two updates in a row both reach it.
    BufferReference* volume =
        MakeTexture(BBF_RESOURCE_VOLUME, BUFFER_ACCESS_STATIC, FORMAT_A8R8G8B8, 4, 4, 2, 2);
    // The second round can lock level 1 only if the first round unlocked that same level and not
    // level 0. The different start values show that the second upload replaced the first.
    for (const uint8_t first : {1, 101})
    {
        BufferUpdatePtr block = Counting(volume, 16, first);
        block->level = 1;
        ASSERT_TRUE(m_renderer.UpdateBuffer(block)) << int(first);
        EXPECT_EQ(LevelBytes(volume, 1, 0, 16)[0], first);
    }
    // Level 0 is 4 × 4 × 2 × 4 = 128 bytes and must be untouched by updates aimed at level 1.
    EXPECT_EQ(LevelBytes(volume, 0, 0, 128), std::vector<uint8_t>(128, 0));
}

TEST_F(TextureBufferTest, BlocksPastTheLevelAreRefused)
{
    BufferReference* texture = MakeTexture(BBF_RESOURCE_2D, BUFFER_ACCESS_STATIC, FORMAT_A8R8G8B8, 8, 4);
    BufferReference* volume =
        MakeTexture(BBF_RESOURCE_VOLUME, BUFFER_ACCESS_STATIC, FORMAT_A8R8G8B8, 4, 2, 2);
    // Why the rows fail, in order: x 7 + 2 passes width 8; y 3 + 2 passes height 4; 8 bytes can't
    // fill a region of 16; 128 bytes from offset 4 end at 132 in a 128-byte level; level 1 doesn't
    // exist, so the lock fails; z 2 + 1 passes depth 2; and x 0xFFFFFFFF + 2 wraps to 1 in 32
    // bits, which a plain sum compared with the width would let through.
    const struct
    {
        BufferReference* target;
        uint32_t length;
        uint32_t offset;
        uint16_t level;
        BufferRegion region;
        const char* message;
    } cases[] = {
        {texture, 16, 0, 0, {7, 0, 0, 2, 2, 0}, "passes level"},
        {texture, 16, 0, 0, {0, 3, 0, 2, 2, 0}, "passes level"},
        {texture, 8, 0, 0, {0, 0, 0, 2, 2, 0}, "does not fit"},
        {texture, 128, 4, 0, {}, "does not fit"},
        {texture, 4, 0, 1, {}, "LockRect"},
        {volume, 4, 0, 0, {0, 0, 2, 1, 1, 1}, "passes level"},
        {volume, 4, 0, 0, {0xFFFFFFFFu, 0, 0, 2, 1, 1}, "passes level"},
    };
    for (const auto& c : cases)
    {
        Common::CLogCapture log;
        BufferUpdatePtr block = Counting(c.target, c.length);
        block->offset = c.offset;
        block->level = c.level;
        block->region = c.region;
        EXPECT_FALSE(m_renderer.UpdateBuffer(block)) << c.region.x << " " << c.region.y << " " << c.length;
        EXPECT_TRUE(log.Contains(c.message)) << c.message;
        // A refused block is taken over just like an accepted one, so the caller must not keep it
        // for a second try.
        EXPECT_EQ(block, nullptr);
    }
    // None of the refused blocks may have written a part of its data before being turned down.
    EXPECT_EQ(LevelBytes(texture, 0, 0, 128), std::vector<uint8_t>(128, 0));
}

TEST_F(TextureBufferTest, RetrievalReadsTexturesAndRenderTargets)
{
    BufferReference* texture = MakeTexture(BBF_RESOURCE_2D, BUFFER_ACCESS_STATIC, FORMAT_A8R8G8B8, 8, 4);
    BufferUpdatePtr fill = Counting(texture, 128);
    ASSERT_TRUE(m_renderer.UpdateBuffer(fill));
    BufferUpdatePtr read = AllocateBufferUpdate(texture, 8);
    // For a read without a region the offset counts bytes into the level. The level holds 1 to
    // 128, so bytes 4 to 11 read as 5 to 12.
    read->offset = 4;
    ASSERT_TRUE(m_renderer.RetrieveDeviceData(*read));
    EXPECT_EQ(std::vector<uint8_t>(read->data, read->data + 8),
              (std::vector<uint8_t>{5, 6, 7, 8, 9, 10, 11, 12}));
    // 124 + 8 = 132 passes the 128 bytes of the level, so the read is refused and not shortened.
    read->offset = 124;
    EXPECT_FALSE(m_renderer.RetrieveDeviceData(*read));

    // A render target is read through a copy of its region: two rows of two texels.
    BufferReference* target = MakeTexture(BBF_RESOURCE_2D, BUFFER_ACCESS_RENDERTARGET, FORMAT_A8R8G8B8, 8, 4);
    ASSERT_TRUE(m_renderer.CreateDeviceBuffer(target));
    {
        LockedRegion locked;
        ASSERT_TRUE(m_renderer.LockBuffer(target, 0, 0, nullptr, false, locked));
        // Each byte holds its own offset, so the values expected below can be read directly as
        // positions in the level.
        std::iota(locked.data, locked.data + 128, uint8_t(0));
        m_renderer.UnlockBuffer(target, 0, 0);
    }
    // Taken before the read so that the surfaces made for the copy can be shown to be gone
    // afterwards.
    const size_t surfaces = Device().GetSurfaceCount();
    BufferUpdatePtr back = AllocateBufferUpdate(target, 16);
    // The first row starts at 2 × 32 + 1 × 4 = 68 and the second 32 bytes later at 100. In the
    // block the two rows lie packed, 8 bytes each.
    back->region = BufferRegion{1, 2, 0, 2, 2, 0};
    // Unlike UpdateBuffer, this gets the block itself and leaves the pointer with the caller, who
    // reads the result from it.
    ASSERT_TRUE(m_renderer.RetrieveDeviceData(*back));
    const std::vector<uint8_t> expected{68,  69,  70,  71,  72,  73,  74,  75,
                                        100, 101, 102, 103, 104, 105, 106, 107};
    EXPECT_EQ(std::vector<uint8_t>(back->data, back->data + 16), expected);
    EXPECT_EQ(Device().GetSurfaceCount(), surfaces) << "the three surfaces are released";

    // Without a device side the block reads zeros.
    BufferReference* bare = MakeTexture(BBF_RESOURCE_2D, BUFFER_ACCESS_STATIC, FORMAT_A8R8G8B8, 2, 2);
    // Filled with 1 to 16 first, so the zeros found after the failed call must have been written
    // by it; a caller who ignores the result doesn't see old contents.
    BufferUpdatePtr empty = Counting(bare, 16);
    EXPECT_FALSE(m_renderer.RetrieveDeviceData(*empty));
    EXPECT_EQ(std::vector<uint8_t>(empty->data, empty->data + 16), std::vector<uint8_t>(16, 0));
}

TEST_F(TextureBufferTest, ResetKeepsRenderTargetsReadyAndResizeWarnsWhenAllocated)
{
    BufferReference* target = MakeTexture(BBF_RESOURCE_2D, BUFFER_ACCESS_RENDERTARGET, FORMAT_A8R8G8B8, 8, 4);
    BufferReference* dynamic = MakeTexture(BBF_RESOURCE_2D, BUFFER_ACCESS_DYNAMIC, FORMAT_A8R8G8B8, 8, 4);
    ASSERT_TRUE(m_renderer.CreateDeviceBuffer(target));
    ASSERT_TRUE(m_renderer.CreateDeviceBuffer(dynamic));
    // Both objects are in the default pool and are released for the reset. The render target stays
    // READY without a device side, since its contents are drawn and not uploaded, while the
    // dynamic texture is marked LOST.
    ASSERT_TRUE(m_renderer.ResetDevice(0, 0, 2, 2));
    EXPECT_FALSE(target->HasDeviceSide());
    EXPECT_EQ(target->GetStatus(), uint32_t(BUFFER_STATUS_READY));
    EXPECT_EQ(dynamic->GetStatus(), uint32_t(BUFFER_STATUS_NO_DEVICE_SIDE | BUFFER_STATUS_LOST));
    EXPECT_EQ(Device().GetTextureCount(), 0u);

    Texture holder;
    holder.m_pRef = MakeTexture(BBF_RESOURCE_2D, BUFFER_ACCESS_STATIC, FORMAT_A8R8G8B8, 8, 4);
    // The holder takes a count of its own, in addition to the one the new reference starts with.
    holder.m_pRef->AddRef();
    {
        Common::CLogCapture log;
        // Without a device object the new size is simply stored, and the creation below makes the
        // texture 32 wide.
        m_renderer.ResizeTexture(&holder, 32, 16);
        EXPECT_FALSE(log.Contains("can't resize allocated texture"));
    }
    ASSERT_TRUE(m_renderer.CreateDeviceBuffer(holder.m_pRef));
    EXPECT_EQ(Device().GetTextureDesc(holder.m_pRef->m_deviceTexture)->width, 32u);
    Common::CLogCapture log;
    // With a device object the call warns but still stores the new size, so the reference's
    // m_width becomes 64.
    m_renderer.ResizeTexture(&holder, 64, 64);
    EXPECT_TRUE(log.Contains("can't resize allocated texture"));
    EXPECT_EQ(holder.m_pRef->m_width, 64u);
    // Kept because DeleteTexture clears the holder's pointer, and the reference is looked at once
    // more below.
    BufferReference* reference = holder.m_pRef;
    m_renderer.DeleteTexture(&holder);
    EXPECT_EQ(holder.m_pRef, nullptr);
    // Deleting the texture gives back the holder's count only. The reference lives on with the
    // count it had before AddRef.
    EXPECT_EQ(reference->GetReferenceCount(), 1);
}

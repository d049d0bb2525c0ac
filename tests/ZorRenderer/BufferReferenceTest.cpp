// Buffer references and their device side on the null backend: pools and usages, the
// default-pool list across a reset, locks, system-memory blocks and reference counting.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "BufferTestSupport.h"
#include "Platform/Gpu/NullGpuDevice.h"
#include "RenderTestSupport.h"
#include "Support/LogCapture.h"
#include "ZorRenderer/BufferReference.h"
#include "ZorRenderer/DX9/DX9Format.h"
#include "ZorRenderer/InputLayout.h"

using namespace ZorRenderer;
using namespace Platform::Gpu;
using namespace RenderTest;

using BufferReferenceTest = BufferFixture;

// Stride and element count are derived from the layout and are not stored on the reference: a
// FORMAT_FLOAT3 layout gives 12 bytes, so 120 bytes hold 10 elements. No device buffer is made in
// this test, so the status calls act on the reference alone.
TEST_F(BufferReferenceTest, StrideAndElementCountComeFromTheLayout)
{
    BufferReference* reference =
        Make(BBF_RESOURCE_VERTEXBUFFER, BUFFER_ACCESS_STATIC, 120, Layout(FORMAT_FLOAT3));
    EXPECT_EQ(reference->GetStride(), 12u);
    EXPECT_EQ(reference->GetElementCount(), 10u);
    EXPECT_EQ(reference->GetStatus(), uint32_t(BUFFER_STATUS_NO_DEVICE_SIDE));
    // Without a layout the stride is 0, and the element count must then come out as 0 instead of
    // dividing by it.
    BufferReference* bare = Make(BBF_RESOURCE_VERTEXBUFFER, BUFFER_ACCESS_STATIC, 120, nullptr);
    EXPECT_EQ(bare->GetStride(), 0u);
    EXPECT_EQ(bare->GetElementCount(), 0u);
    // The status is a set of bits kept apart from the device handle. After these two calls the
    // no-device-side bit is gone, although no device buffer was created.
    reference->MarkChanged();
    reference->MarkValid();
    EXPECT_EQ(reference->GetStatus(), uint32_t(BUFFER_STATUS_CHANGED | BUFFER_STATUS_READY));
    // Only the changed bit goes; the ready bit must survive, so the two states can be tracked
    // independently.
    reference->ClearChanged();
    EXPECT_EQ(reference->GetStatus(), uint32_t(BUFFER_STATUS_READY));
}

// The resource flags and the layout's format pick the buffer kind, while the access picks usage
// and pool. Index width can come from either side: BBF_RESOURCE_INDEXBUFFER follows the format,
// 32-bit for FORMAT_INT32 and 16-bit for FORMAT_L16, but BBF_RESOURCE_INDEXBUFFER16 gives 16-bit
// indices even with a FORMAT_INT32 layout.
TEST_F(BufferReferenceTest, KindUsageAndPoolFollowFlagsAndAccess)
{
    const struct
    {
        uint32_t flags;
        uint32_t access;
        int32_t format;
        BufferKind kind;
        uint32_t usage;
        MemoryPool pool;
        // Expected true just for the row in MemoryPool::Default, because the renderer's list is
        // what lets a reset find the buffers it has to free.
        bool inDefaultList;
    } cases[] = {
        {BBF_RESOURCE_VERTEXBUFFER, BUFFER_ACCESS_STATIC, FORMAT_FLOAT3, BufferKind::Vertex, 0,
         MemoryPool::Managed, false},
        {BBF_RESOURCE_VERTEXBUFFER, BUFFER_ACCESS_DYNAMIC, FORMAT_FLOAT3, BufferKind::Vertex,
         USAGE_DYNAMIC | USAGE_WRITEONLY, MemoryPool::Default, true},
        {BBF_RESOURCE_VERTEXBUFFER, BUFFER_ACCESS_DYNAMIC_SYSTEMMEMORY, FORMAT_FLOAT3, BufferKind::Vertex,
         USAGE_DYNAMIC, MemoryPool::SystemMemory, false},
        {BBF_RESOURCE_INDEXBUFFER, BUFFER_ACCESS_STATIC, FORMAT_INT32, BufferKind::Index32, 0,
         MemoryPool::Managed, false},
        {BBF_RESOURCE_INDEXBUFFER, BUFFER_ACCESS_STATIC, ZorRenderer::FORMAT_L16, BufferKind::Index16, 0,
         MemoryPool::Managed, false},
        {BBF_RESOURCE_INDEXBUFFER16, BUFFER_ACCESS_STATIC, FORMAT_INT32, BufferKind::Index16, 0,
         MemoryPool::Managed, false},
    };
    for (const auto& c : cases)
    {
        // The references stay alive until TearDown, so the default-pool list still holds the
        // dynamic one while later rows run. The check below therefore looks for this row's
        // reference and not for an empty list.
        BufferReference* reference = Make(c.flags, c.access, 96, Layout(c.format));
        ASSERT_TRUE(m_renderer.CreateDeviceBuffer(reference));
        const BufferDesc* desc = Device().GetBufferDesc(reference->m_deviceBuffer);
        ASSERT_NE(desc, nullptr);
        EXPECT_EQ(desc->kind, c.kind) << c.flags;
        EXPECT_EQ(desc->usage, c.usage) << c.flags << " " << c.access;
        EXPECT_EQ(desc->pool, c.pool) << c.access;
        EXPECT_EQ(desc->size, 96u);
        const auto& list = m_renderer.GetDefaultPoolReferences();
        EXPECT_EQ(std::find(list.begin(), list.end(), reference) != list.end(), c.inDefaultList);
        // A second call keeps the device side it has.
        const BufferHandle handle = reference->m_deviceBuffer;
        EXPECT_TRUE(m_renderer.CreateDeviceBuffer(reference));
        EXPECT_EQ(reference->m_deviceBuffer, handle);
    }
}

// One buffer in each of two pools goes through the same reset. The default-pool one loses its
// handle and leaves the list, while the managed one keeps both its handle and its device buffer.
TEST_F(BufferReferenceTest, DeviceResetFreesTheDefaultPoolOnly)
{
    BufferReference* dynamic =
        Make(BBF_RESOURCE_VERTEXBUFFER, BUFFER_ACCESS_DYNAMIC, 48, Layout(FORMAT_FLOAT3));
    BufferReference* managed =
        Make(BBF_RESOURCE_VERTEXBUFFER, BUFFER_ACCESS_STATIC, 48, Layout(FORMAT_FLOAT3));
    ASSERT_TRUE(m_renderer.CreateDeviceBuffer(dynamic));
    ASSERT_TRUE(m_renderer.CreateDeviceBuffer(managed));
    // Sets the ready bit first, so the status check after the reset proves that the bit is cleared
    // and not merely that it was never set.
    dynamic->MarkValid();
    const BufferHandle kept = managed->m_deviceBuffer;
    // The null device refuses a reset while a default-pool buffer lives, as a real one does.
    ASSERT_TRUE(m_renderer.ResetDevice(0, 0, 2, 2));
    // A handle of 0 means no device buffer, which is what lets the later CreateDeviceBuffer make a
    // new one instead of keeping a stale handle.
    EXPECT_EQ(dynamic->m_deviceBuffer, 0u);
    // The lost bit tells a buffer dropped by a reset from one that was never created, which
    // carries the no-device-side bit alone.
    EXPECT_EQ(dynamic->GetStatus(), uint32_t(BUFFER_STATUS_NO_DEVICE_SIDE | BUFFER_STATUS_LOST));
    EXPECT_TRUE(m_renderer.GetDefaultPoolReferences().empty());
    EXPECT_EQ(managed->m_deviceBuffer, kept);
    EXPECT_NE(Device().GetBufferDesc(kept), nullptr);
    EXPECT_EQ(Device().GetBufferCount(), 1u);
    // Made again on next use.
    EXPECT_TRUE(m_renderer.CreateDeviceBuffer(dynamic));
    // Creating the buffer again also registers it again, exactly once, so the next reset will find
    // it.
    EXPECT_EQ(m_renderer.GetDefaultPoolReferences().size(), 1u);
}

// A lock takes a byte offset and a byte size, and the range is checked against the reference's
// size before anything is mapped. Writes through the returned pointer are looked for in the null
// device's own storage after the unlock.
TEST_F(BufferReferenceTest, LockedBytesReachTheDeviceBuffer)
{
    BufferReference* reference =
        Make(BBF_RESOURCE_VERTEXBUFFER, BUFFER_ACCESS_DYNAMIC, 24, Layout(FORMAT_FLOAT3));
    ASSERT_TRUE(m_renderer.CreateDeviceBuffer(reference));
    // The returned pointer already includes the offset, so the write starts at bytes[0] and lands
    // on bytes 8 to 11 of the buffer.
    auto* bytes = static_cast<uint8_t*>(m_renderer.LockBuffer(reference, 8, 4, false, false));
    ASSERT_NE(bytes, nullptr);
    std::memcpy(bytes, "\x01\x02\x03\x04", 4);
    m_renderer.UnlockBuffer(reference);
    EXPECT_TRUE(m_settings->Traced("LockBuffer " + std::to_string(reference->m_deviceBuffer) +
                                   " offset=8 size=4 flags=0x2000"));
    const std::vector<uint8_t>& stored = *Device().GetBufferBytes(reference->m_deviceBuffer);
    EXPECT_EQ(std::vector<uint8_t>(stored.begin() + 8, stored.begin() + 12),
              (std::vector<uint8_t>{1, 2, 3, 4}));
    // The byte just before the locked range is still 0, so the write did not start early.
    EXPECT_EQ(stored[7], 0);
    // Past the end: nothing is mapped.
    Common::CLogCapture log;
    // 20 + 8 = 28 passes the 24 bytes of the buffer.
    EXPECT_EQ(m_renderer.LockBuffer(reference, 20, 8, false, false), nullptr);
    // The offset is checked even for a size of 0: 25 lies past the end although no bytes are asked
    // for.
    EXPECT_EQ(m_renderer.LockBuffer(reference, 25, 0, false, false), nullptr);
    // Offset 0 with size 0 is a valid lock, unlike the one above. The two refused locks mapped
    // nothing, so the single unlock below pairs with this one.
    EXPECT_NE(m_renderer.LockBuffer(reference, 0, 0, true, true), nullptr);
    EXPECT_TRUE(m_settings->Traced("LockBuffer " + std::to_string(reference->m_deviceBuffer) +
                                   " offset=0 size=0 flags=0x10"));
    m_renderer.UnlockBuffer(reference);
}

// A system-memory reference gets a block of ordinary memory in place of a device buffer, and
// LockBuffer hands out pointers straight into that block. Asking for the block of a reference of
// another kind, or of null, gives null and a log message of its own.
TEST_F(BufferReferenceTest, ConstantBlocksLiveInZeroedSystemMemory)
{
    BufferReference* constants = CreateConstantBufferReference(
        40, BBF_RESOURCE_SYSTEMMEMORY | BBF_RESOURCE_CONSTANTS, Layout(FORMAT_INT32));
    // Takes the count by hand, as Make does for other references, so that TearDown releases this
    // one too.
    constants->AddRef();
    m_references.push_back(constants);
    EXPECT_EQ(constants->GetStatus(), uint32_t(BUFFER_STATUS_NO_DEVICE_SIDE));
    EXPECT_EQ(constants->m_access, uint32_t(BUFFER_ACCESS_STATIC));
    // Creation succeeds without touching the device: the handle stays 0 and the device's buffer
    // count stays 0. A caller must not read a zero handle as failure for these references.
    ASSERT_TRUE(m_renderer.CreateDeviceBuffer(constants));
    EXPECT_EQ(constants->m_deviceBuffer, 0u);
    EXPECT_EQ(Device().GetBufferCount(), 0u);
    unsigned char* data = m_renderer.GetSystemMemoryBlock(constants);
    ASSERT_NE(data, nullptr);
    // The block is aligned to 16 bytes.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(data) % 16, 0u);
    EXPECT_EQ(std::vector<unsigned char>(data, data + 40), std::vector<unsigned char>(40, 0));
    // 36 + 4 = 40 just fits the block, while 37 + 4 = 41 on the next line is one byte too many.
    EXPECT_EQ(m_renderer.LockBuffer(constants, 36, 4, false, false), data + 36);
    EXPECT_EQ(m_renderer.LockBuffer(constants, 37, 4, false, false), nullptr);

    Common::CLogCapture log;
    BufferReference* vertices =
        Make(BBF_RESOURCE_VERTEXBUFFER, BUFFER_ACCESS_STATIC, 12, Layout(FORMAT_FLOAT3));
    EXPECT_EQ(m_renderer.GetSystemMemoryBlock(vertices), nullptr);
    EXPECT_TRUE(log.Contains("Unvalid buffer reference"));
    EXPECT_EQ(m_renderer.GetSystemMemoryBlock(nullptr), nullptr);
    EXPECT_TRUE(log.Contains("Null buffer reference"));
}

// Each call breaks one precondition and keeps the others valid, so each message can be tied to its
// own check: a null reference, a missing layout, and flags that name no resource kind.
TEST_F(BufferReferenceTest, RefusedCreations)
{
    Common::CLogCapture log;
    EXPECT_FALSE(m_renderer.CreateDeviceBuffer(nullptr));
    EXPECT_TRUE(log.Contains("Null buffer reference"));
    EXPECT_FALSE(m_renderer.CreateDeviceBuffer(Make(BBF_RESOURCE_VERTEXBUFFER, 0, 12, nullptr)));
    EXPECT_TRUE(log.Contains("Input layout has to be created first"));
    EXPECT_FALSE(m_renderer.CreateDeviceBuffer(Make(0, 0, 12, Layout(FORMAT_FLOAT3))));
    EXPECT_TRUE(log.Contains("Unvalid Resource flags"));
    EXPECT_EQ(Device().GetBufferCount(), 0u);
}

// Make leaves the count at 1 and AddRef raises it to 2, so the first release keeps the device
// buffer and the second destroys it along with the reference. The reference leaves m_references
// first, because TearDown reads the count of whatever is still listed there.
TEST_F(BufferReferenceTest, CountingDeletesAtZeroAndNeverBelow)
{
    BufferReference* reference =
        Make(BBF_RESOURCE_VERTEXBUFFER, BUFFER_ACCESS_DYNAMIC, 12, Layout(FORMAT_FLOAT3));
    m_references.pop_back(); // deleted by the renderer below
    EXPECT_EQ(reference->AddRef(), 2);
    ASSERT_TRUE(m_renderer.CreateDeviceBuffer(reference));
    EXPECT_EQ(m_renderer.ReleaseReference(reference), 1);
    EXPECT_EQ(Device().GetBufferCount(), 1u);
    EXPECT_EQ(m_renderer.ReleaseReference(reference), 0);
    EXPECT_EQ(Device().GetBufferCount(), 0u);
    // The list holds plain pointers, so a deleted reference has to be taken out of it or a later
    // reset would follow a dangling one.
    EXPECT_TRUE(m_renderer.GetDefaultPoolReferences().empty());

    BufferReference* held = Make(BBF_RESOURCE_VERTEXBUFFER, BUFFER_ACCESS_STATIC, 12, Layout(FORMAT_FLOAT3));
    ASSERT_TRUE(m_renderer.CreateDeviceBuffer(held));
    // DecrementCount only lowers the number; unlike ReleaseReference it destroys nothing at 0.
    held->DecrementCount(); // a count already at 0 with a live device side
    Common::CLogCapture log;
    // The release returns 0 and not -1, reports the mismatch and leaves the device buffer alone.
    EXPECT_EQ(m_renderer.ReleaseReference(held), 0);
    EXPECT_TRUE(log.Contains("Null refcount but handle valid"));
    EXPECT_EQ(Device().GetBufferCount(), 1u);
    // DeleteBuffer works whatever the count is, and the pointer is dead afterwards, so it is
    // dropped from the fixture's list next.
    m_renderer.DeleteBuffer(held);
    m_references.pop_back();
    EXPECT_EQ(Device().GetBufferCount(), 0u);
}

// UpdateBuffer makes the device buffer itself when there is none, which is why nothing is created
// beforehand. It empties the caller's pointer after an upload and after a range error, but not
// when the block has no target.
TEST_F(BufferReferenceTest, UpdatesUploadAtTheirOffsetAndAreFreed)
{
    BufferReference* reference =
        Make(BBF_RESOURCE_VERTEXBUFFER, BUFFER_ACCESS_STATIC, 24, Layout(FORMAT_FLOAT3));
    // A length of 0 asks for a block as large as the whole buffer, here 24 bytes.
    BufferUpdatePtr whole = AllocateBufferUpdate(reference, 0);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->length, 24u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(whole->data) % 16, 0u);
    BufferUpdatePtr block = AllocateBufferUpdate(reference, 4);
    block->offset = 12;
    std::memcpy(block->data, "\x0A\x0B\x0C\x0D", 4);
    ASSERT_TRUE(m_renderer.UpdateBuffer(block));
    EXPECT_FALSE(block); // freed
    EXPECT_EQ(reference->GetStatus(), uint32_t(BUFFER_STATUS_CHANGED | BUFFER_STATUS_READY));
    const std::vector<uint8_t>& stored = *Device().GetBufferBytes(reference->m_deviceBuffer);
    // Bytes 11 to 16: the four uploaded ones at 12 to 15 with an untouched zero on either side.
    EXPECT_EQ(std::vector<uint8_t>(stored.begin() + 11, stored.begin() + 17),
              (std::vector<uint8_t>{0, 10, 11, 12, 13, 0}));

    // A block that passes the end changes nothing and is dropped.
    Common::CLogCapture log;
    // The first two pass the end by one byte: 21 + 4 and 0 + 25 are both 25. In the third the
    // 32-bit sum wraps round to 16, which would look valid in a 24-byte buffer if only the sum
    // were compared.
    for (const auto& [offset, length] : {std::pair<uint32_t, uint32_t>{21, 4}, {0, 25}, {0xFFFFFFF0u, 32}})
    {
        BufferUpdatePtr outside = AllocateBufferUpdate(reference, length);
        outside->offset = offset;
        // 0xEE occurs nowhere in the earlier contents, so finding none of it after the loop proves
        // that not even a part of a refused block was copied.
        std::memset(outside->data, 0xEE, length);
        EXPECT_FALSE(m_renderer.UpdateBuffer(outside)) << offset;
        EXPECT_FALSE(outside);
    }
    EXPECT_EQ(std::count(stored.begin(), stored.end(), 0xEE), 0);

    BufferUpdatePtr orphan = AllocateBufferUpdate(nullptr, 8);
    EXPECT_FALSE(m_renderer.UpdateBuffer(orphan));
    EXPECT_TRUE(log.Contains("Buffer has no device side reference"));
    EXPECT_TRUE(orphan); // kept

    BufferUpdatePtr overwritten = AllocateBufferUpdate(reference, 4);
    // A changed guard is reported, yet the upload still goes through and returns true.
    overwritten->guard = 1;
    EXPECT_TRUE(m_renderer.UpdateBuffer(overwritten));
    EXPECT_TRUE(log.Contains("Buffer alloc problem or overwritten"));
}

// RetrieveDeviceData fills a block the caller owns and can use again. On failure it zeroes the
// block, so the caller never sees what was in it before.
TEST_F(BufferReferenceTest, RetrievedBytesComeFromTheDeviceOrAreZero)
{
    BufferReference* reference =
        Make(BBF_RESOURCE_INDEXBUFFER, BUFFER_ACCESS_STATIC, 16, Layout(FORMAT_INT32));
    BufferUpdatePtr read = AllocateBufferUpdate(reference, 4);
    read->offset = 8;
    // Filled with a nonzero pattern so that the zeroing is visible.
    std::memset(read->data, 0x55, 4);
    // No device side yet: zero-filled.
    EXPECT_FALSE(m_renderer.RetrieveDeviceData(*read));
    EXPECT_EQ(std::vector<unsigned char>(read->data, read->data + 4), std::vector<unsigned char>(4, 0));

    BufferUpdatePtr write = AllocateBufferUpdate(reference, 0);
    // Byte i holds 0x30 + i, so the four bytes read from offset 8 must be 0x38 to 0x3B.
    for (uint32_t i = 0; i < 16; ++i)
        write->data[i] = uint8_t(0x30 + i);
    ASSERT_TRUE(m_renderer.UpdateBuffer(write));
    ASSERT_TRUE(m_renderer.RetrieveDeviceData(*read));
    EXPECT_EQ(std::vector<unsigned char>(read->data, read->data + 4),
              (std::vector<unsigned char>{0x38, 0x39, 0x3A, 0x3B}));
    // The device is locked at offset 0 with size 0 and not at the block's own range; the block's
    // offset of 8 is applied to the mapped memory afterwards.
    EXPECT_TRUE(m_settings->Traced("LockBuffer " + std::to_string(reference->m_deviceBuffer) +
                                   " offset=0 size=0 flags=0x10"));

    Common::CLogCapture log;
    // 13 + 4 = 17 passes the 16 bytes. The result is all zeros, not the three bytes that would
    // still fit.
    read->offset = 13;
    std::memset(read->data, 0x55, 4);
    EXPECT_FALSE(m_renderer.RetrieveDeviceData(*read));
    EXPECT_EQ(std::vector<unsigned char>(read->data, read->data + 4), std::vector<unsigned char>(4, 0));
    read->target = nullptr;
    EXPECT_FALSE(m_renderer.RetrieveDeviceData(*read));
    EXPECT_TRUE(log.Contains("Buffer has no device side reference"));
}

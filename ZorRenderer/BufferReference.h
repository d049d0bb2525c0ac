// BufferReference: the renderer's handle to one piece of graphics data (vertex or index
// buffer, texture, surface, or a block of shader constants in system memory). Any thread
// creates and counts references; the render thread gives them their device side.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "Common/Math/BoundingBox.h"
#include "Platform/Gpu/GpuTypes.h"

namespace ZorRenderer
{
class InputLayout;
class SerializationManager;
class Serializer;

enum BufferResourceFlags : uint32_t
{
    BBF_RESOURCE_VERTEXBUFFER = 0x1,
    BBF_RESOURCE_INDEXBUFFER = 0x2,
    BBF_RESOURCE_SYSTEMMEMORY = 0x4,
    BBF_RESOURCE_TEXTURE = 0x8,
    BBF_RESOURCE_2D = 0x20,
    BBF_RESOURCE_VOLUME = 0x40,
    BBF_RESOURCE_CUBE = 0x80,
    BBF_RESOURCE_MULTISAMPLED = 0x100,
    BBF_RESOURCE_NEEDRESOLVE = 0x200,
    BBF_RESOURCE_INDEXBUFFER16 = 0x400,
    BBF_RESOURCE_CONSTANTS = 0x1000,
};

enum BufferAccess : uint32_t
{
    BUFFER_ACCESS_STATIC = 0,
    BUFFER_ACCESS_DYNAMIC = 1,
    BUFFER_ACCESS_RENDERTARGET = 2,
    BUFFER_ACCESS_DYNAMIC_SYSTEMMEMORY = 4,
};

enum BufferStatus : uint32_t
{
    BUFFER_STATUS_READY = 0x1,
    // A load of its contents is under way.
    BUFFER_STATUS_LOADING = 0x4,
    BUFFER_STATUS_NO_DEVICE_SIDE = 0x8,
    BUFFER_STATUS_LOST = 0x10,
    BUFFER_STATUS_CHANGED = 0x800,
};

class BufferReferenceBase
{
public:
    virtual ~BufferReferenceBase() = default;
};

class BufferReference : public BufferReferenceBase
{
public:
    // Bytes before the data of a system-memory block: the size and the owning reference.
    static constexpr size_t kSystemHeaderSize = 16;

    BufferReference() = default;
    BufferReference(const BufferReference&) = delete;
    BufferReference& operator=(const BufferReference&) = delete;

    // References come from one locked pool of 16-byte aligned objects that grows by 1024 and
    // keeps freed ones for reuse.
    static void* operator new(size_t size);
    static void operator delete(void* memory, size_t size);
    // The objects the pool holds, free ones included.
    static size_t GetPoolCapacity();

    // The layout's stride in bytes, 0 without a layout.
    uint32_t GetStride() const;
    // Size ÷ stride; 0 without a layout or with stride 0.
    uint32_t GetElementCount() const;
    // Offset and size of the named layout element; 0 and 0 without a layout.
    void GetOffsetAndSize(const char* name, uint32_t& offset, uint32_t& size) const;

    int32_t AddRef() { return m_references.fetch_add(1) + 1; }
    // The count after one interlocked decrement.
    int32_t DecrementCount() { return m_references.fetch_sub(1) - 1; }
    int32_t GetReferenceCount() const { return m_references.load(); }

    void MarkChanged() { m_status.fetch_or(BUFFER_STATUS_CHANGED); }
    void ClearChanged() { m_status.fetch_and(~uint32_t(BUFFER_STATUS_CHANGED)); }
    void MarkValid()
    {
        m_status.fetch_and(~uint32_t(BUFFER_STATUS_NO_DEVICE_SIDE | BUFFER_STATUS_LOST));
        m_status.fetch_or(BUFFER_STATUS_READY);
    }
    uint32_t GetStatus() const { return m_status.load(); }
    void SetStatus(uint32_t status) { m_status.store(status); }

    bool HasDeviceSide() const
    {
        return m_deviceBuffer != 0 || m_deviceTexture != 0 || m_deviceSurface != 0 || m_systemBlock;
    }
    // The stored form (BufferReferenceStream.cpp): flags, layout, size, width, height, depth
    // and access kind, then, unless the reference holds shader constants or the stream only
    // counts, the whole contents. Saving reads them back from the device through the render
    // thread; loading refuses contents larger than the stream's rest before allocating and
    // queues them to the render thread as a whole-buffer update, holding one more count of
    // the reference until the update has run (so the reader must hold a count, and its owner
    // frees it by counting). Fails the run without a render thread ("No Render thread while
    // streaming"), unless a shape reads (LinkShape), which keeps the contents itself.
    void Serialize(Serializer serializer);
    // A reference a read run makes for a pointer field comes with one count that the run
    // holds until it ends (owners found meanwhile take counts of their own); the last count
    // of one with a device side is released on the render thread.
    static BufferReference* MakeForRead(SerializationManager& manager, uint32_t classId);
    static void ReleaseMadeForRead(SerializationManager& manager, BufferReference* reference);

    // The data of a system-memory block (null without one).
    unsigned char* GetSystemData() const
    {
        return m_systemBlock ? m_systemBlock.get() + kSystemHeaderSize : nullptr;
    }

    // The box of the "POSITION" elements of contents read from a file (empty otherwise).
    void KeepPositionBounds(const unsigned char* data);
    const Common::BoundingBox& GetPositionBounds() const { return m_positionBounds; }

    uint32_t m_flags = 0;
    InputLayout* m_pLayout = nullptr;
    uint32_t m_size = 0;
    uint32_t m_access = BUFFER_ACCESS_STATIC;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    uint16_t m_depth = 0;
    uint16_t m_level = 0;
    // The device side: a device buffer, or for system memory the zero-filled block.
    Platform::Gpu::BufferHandle m_deviceBuffer = 0;
    // The device side of a texture (2D, cube or volume), or of a resolve surface.
    Platform::Gpu::TextureHandle m_deviceTexture = 0;
    Platform::Gpu::SurfaceHandle m_deviceSurface = 0;
    struct FreeBlock
    {
        void operator()(unsigned char* block) const { std::free(block); }
    };
    std::unique_ptr<unsigned char, FreeBlock> m_systemBlock;

private:
    Common::BoundingBox m_positionBounds;
    std::atomic<int32_t> m_references{0};
    std::atomic<uint32_t> m_status{BUFFER_STATUS_NO_DEVICE_SIDE};
};

// The part of a texture level an update covers; width or height 0 means the whole level.
struct BufferRegion
{
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t z = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t depth = 0;
};

// New contents for part of a reference: one allocation, the data 16-byte aligned after it.
struct BufferUpdate
{
    uint32_t guard = 0; // stays 0; anything else means the block was overwritten
    uint32_t offset = 0;
    uint32_t length = 0;
    uint16_t level = 0;
    uint16_t face = 0;
    BufferRegion region;
    unsigned char* data = nullptr;
    BufferReference* target = nullptr;

    bool IsWhole() const { return region.width == 0 || region.height == 0; }
};
// The header's size, rounded up so that the data is 16-byte aligned.
constexpr size_t kBufferUpdateHeaderSize = (sizeof(BufferUpdate) + 15) & ~size_t(15);
struct FreeBufferUpdate
{
    void operator()(BufferUpdate* block) const;
};
using BufferUpdatePtr = std::unique_ptr<BufferUpdate, FreeBufferUpdate>;
// A block for length bytes of target (its whole size when length is 0), region zeroed.
BufferUpdatePtr AllocateBufferUpdate(BufferReference* target, uint32_t length);

class RenderThread;
// The device contents of the block's target into the block (zeros when the device has none),
// waiting for the render thread a poll at a time when called from another thread.
void RetrieveContents(RenderThread& thread, BufferUpdate& block, std::chrono::microseconds poll);

// A reference for a block of shader constants: no device side until first use, status 8.
BufferReference* CreateConstantBufferReference(uint32_t size, uint32_t flags, InputLayout* layout);
} // namespace ZorRenderer

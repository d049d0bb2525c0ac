// Renderer: the texture side of buffer references: 2D, cube and volume textures and resolve
// surfaces, their level locks, uploads from update blocks, read-backs, resizing and deletion.
#include <algorithm>
#include <cstring>

#include "Common/Logger.h"
#include "ZorRenderer/BufferReference.h"
#include "ZorRenderer/DX9/DX9Format.h"
#include "ZorRenderer/DX9/DX9Renderer.h"
#include "ZorRenderer/InputLayout.h"
#include "ZorRenderer/Texture.h"

using namespace Platform::Gpu;

namespace ZorRenderer
{
namespace
{
// Halves the extent once per level and never goes below 1: 256 at level 3 is 32, and 5 at level 4
// is 1. Shifting a 32-bit value by 32 or more is undefined, so such levels skip the shift.
uint32_t LevelExtent(uint32_t extent, uint32_t level)
{
    return std::max(1u, level < 32 ? extent >> level : 0u);
}

// Levels 0 asks for the whole chain down to 1 × 1.
uint32_t LevelCount(const BufferReference& reference)
{
    if (reference.m_level != 0)
        return reference.m_level;
    uint32_t levels = 1;
    // The largest dimension decides the length of the chain: 256 × 64 halves eight times before
    // reaching 1, giving 9 levels.
    for (uint32_t extent = std::max({reference.m_width, reference.m_height, uint32_t(reference.m_depth)});
         extent > 1; extent >>= 1)
        ++levels;
    return levels;
}

bool IsCube(const BufferReference& reference)
{
    return (reference.m_flags & BBF_RESOURCE_CUBE) != 0;
}

bool IsVolume(const BufferReference& reference)
{
    return (reference.m_flags & BBF_RESOURCE_VOLUME) != 0;
}

// The engine format of a texture reference: its layout's first element.
uint32_t TextureFormat(const BufferReference& reference)
{
    // 0 here means that no format is known; CreateDeviceTexture rejects a missing layout before it
    // uses the result.
    if (!reference.m_pLayout || reference.m_pLayout->GetElementCount() == 0)
        return 0;
    return uint32_t(reference.m_pLayout->GetElement(0).format);
}

// Texel sizes of one level of a reference.
struct LevelShape
{
    // Extents are in texels, while blockSize is the edge of a compression block, 1 for plain
    // formats. The bits are per texel, and 0 marks a format without a known size.
    uint32_t width = 1;
    uint32_t height = 1;
    uint32_t depth = 1;
    uint32_t blockSize = 1;
    uint32_t bits = 0;

    // Rounds up, because a partly covered block is still stored whole: 5 texels in blocks of 4
    // take 2 blocks.
    uint32_t BlocksAcross(uint32_t texels) const { return (texels + blockSize - 1) / blockSize; }
    // Blocks are square, so 4 × 4 texels at 4 bits take 8 bytes, and a plain 32-bit texel takes 4.
    uint32_t BlockBytes() const { return blockSize * blockSize * bits / 8; }
    // The row pitch a lock is expected to give (blocks of at least one block across).
    uint32_t PackedPitch() const { return std::max(width, blockSize) * blockSize * bits / 8; }
    // A pitch spans one row of blocks, not one row of texels, so it is multiplied by the number of
    // block rows. The 64-bit product keeps large sizes from wrapping.
    uint64_t SliceBytes(uint32_t pitch) const { return uint64_t(pitch) * BlocksAcross(height); }
};

// Derives the sizes of one level from the reference's top-level size and format. The lock, update
// and read functions all use it, so their bounds checks agree.
LevelShape ShapeOf(const BufferReference& reference, uint32_t level)
{
    const uint32_t format = TextureFormat(reference);
    LevelShape shape;
    shape.width = LevelExtent(reference.m_width, level);
    // Cube faces are square, so the stored height is ignored, just as CreateDeviceTexture does.
    shape.height = IsCube(reference) ? shape.width : LevelExtent(reference.m_height, level);
    shape.depth = IsVolume(reference) ? LevelExtent(reference.m_depth, level) : 1;
    shape.blockSize = GetFormatBlockSize(format);
    shape.bits = GetFormatBitSize(format);
    return shape;
}

// A region with a width and height must lie inside the level.
bool RegionInside(const BufferRegion& region, const LevelShape& shape, bool volume)
{
    // Each sum is widened to 64 bits so that a huge offset cannot wrap round and appear to fit. A
    // depth of 0 counts as one slice, and z is checked only for volumes.
    return uint64_t(region.x) + region.width <= shape.width &&
           uint64_t(region.y) + region.height <= shape.height &&
           (!volume || uint64_t(region.z) + std::max(region.depth, 1u) <= shape.depth);
}
} // namespace

// Creates either a texture or, for resolve references, an offscreen surface, and stores the handle
// in the reference. Exactly one kind is made per call. The pool argument is also an output: it
// changes when the resource has to live elsewhere than requested.
bool Renderer::CreateDeviceTexture(BufferReference& reference, uint32_t usage, MemoryPool& pool)
{
    if (!reference.m_pLayout || reference.m_pLayout->GetElementCount() == 0)
    {
        LogMessage(LOG_POS, "Should have at least one element for texture");
        return false;
    }
    const uint32_t format = TextureFormat(reference);
    const bool resolve = (reference.m_flags & BBF_RESOURCE_NEEDRESOLVE) != 0;
    // A format that is replaced by a substitute is accepted only on a resolve reference.
    if (GetSubstituteFormat(format) != 0 && !resolve)
    {
        LogMessage(LOG_POS, "Texture format need to be created with BBF_RESOURCE_NEEDRESOLVE flags");
        return false;
    }
    // The signed 64-bit result leaves room for every 32-bit format code, with negative values
    // meaning that there is none.
    const int64_t deviceFormat = GetD3DFormat(format);
    if (deviceFormat < 0)
    {
        LogMessage(LOG_POS, "Texture format %u has no device format", format);
        return false;
    }
    Platform::Gpu::TextureDesc desc;
    desc.width = reference.m_width;
    desc.height = reference.m_height;
    desc.levels = LevelCount(reference);
    desc.format = uint32_t(deviceFormat);
    desc.usage = usage;
    desc.pool = pool;
    // Cubes carry the 2D flag too, so they must be picked out before the resolve and plain 2D
    // branches below would claim them.
    if (reference.m_flags & BBF_RESOURCE_2D && IsCube(reference))
    {
        if (resolve)
        {
            LogMessage(LOG_POS, "Offscreen surface and cube texture not supported");
            return false;
        }
        desc.kind = TextureKind::Cube;
        desc.height = desc.width;
    }
    else if (reference.m_flags & BBF_RESOURCE_2D && resolve)
    {
        // An offscreen surface has a single level, so further levels are logged and ignored rather
        // than refused.
        if (reference.m_level > 1)
            LogMessage(LOG_POS, "Offscreen plain surface can't have mips");
        // Reports the pool actually used back to the caller, whatever it asked for.
        pool = MemoryPool::Default;
        reference.m_deviceSurface =
            m_pDevice->CreateOffscreenPlainSurface(desc.width, desc.height, desc.format, MemoryPool::Default);
        if (reference.m_deviceSurface == 0)
            LogMessage(LOG_POS, "m_pD3DDevice->CreateOffscreenPlainSurface( _pRef->m_width, _pRef->m_height, "
                                "format, D3DPOOL_DEFAULT, &pSurface, NULL ) failed");
        return reference.m_deviceSurface != 0;
    }
    else if (reference.m_flags & BBF_RESOURCE_2D)
    {
        desc.kind = TextureKind::Plain;
        // D3D9 does not allow render-target and depth-stencil usage together, so a depth format
        // trades one for the other and keeps its remaining usage bits.
        if (desc.format == FORMAT_D24S8)
            desc.usage = (desc.usage & ~uint32_t(USAGE_RENDERTARGET)) | USAGE_DEPTHSTENCIL;
    }
    else if (IsVolume(reference))
    {
        if (resolve)
        {
            LogMessage(LOG_POS, "Offscreen surface and volume texture not supported");
            return false;
        }
        desc.kind = TextureKind::Volume;
        desc.depth = reference.m_depth;
    }
    else
    {
        LogMessage(LOG_POS, "Unvalid Resource flags");
        return false;
    }
    reference.m_deviceTexture = m_pDevice->CreateTexture(desc);
    if (reference.m_deviceTexture == 0)
    {
        LogMessage(LOG_POS, "m_pD3DDevice->Create%sTexture( %u, %u, %u, %u, usage 0x%x, format %u ) failed",
                   desc.kind == TextureKind::Cube     ? "Cube"
                   : desc.kind == TextureKind::Volume ? "Volume"
                                                      : "",
                   desc.width, desc.height, desc.depth, desc.levels, desc.usage, desc.format);
        return false;
    }
    return true;
}

// Locks one level, or part of it, and returns the pointer and pitches in locked. A null region, or
// one with zero width or height, means the whole level. After success the caller must call
// UnlockBuffer with the same level and face; after failure locked is empty and there is nothing to
// unlock.
bool Renderer::LockBuffer(BufferReference* reference, uint32_t level, uint32_t face,
                          const BufferRegion* region, bool readOnly, LockedRegion& locked)
{
    locked = LockedRegion{};
    if (!reference)
    {
        LogMessage(LOG_POS, "Null buffer reference");
        return false;
    }
    if (!m_pDevice || (reference->m_deviceTexture == 0 && reference->m_deviceSurface == 0))
    {
        LogMessage(LOG_POS, "Vertex buffer not allocated");
        return false;
    }
    // Discard lets the driver hand out new memory instead of waiting for the GPU, at the price of
    // the old contents. A read needs those contents, so readOnly replaces the flag instead of
    // adding to it.
    uint32_t flags = reference->m_access == BUFFER_ACCESS_DYNAMIC ? uint32_t(LOCK_DISCARD) : 0u;
    if (readOnly)
        flags = LOCK_READONLY;
    const bool partial = region && region->width != 0 && region->height != 0;
    const LevelShape shape = ShapeOf(*reference, level);
    if (partial && !RegionInside(*region, shape, IsVolume(*reference)))
    {
        LogMessage(LOG_POS, "Lock region (%u %u %u, %ux%u) passes level %u of %ux%ux%u", region->x, region->y,
                   region->z, region->width, region->height, level, shape.width, shape.height, shape.depth);
        return false;
    }
    const Rect rect{int32_t(partial ? region->x : 0), int32_t(partial ? region->y : 0),
                    int32_t(partial ? region->x + region->width : 0),
                    int32_t(partial ? region->y + region->height : 0)};
    bool done = false;
    // An offscreen surface has no levels or faces, so both arguments matter only for textures.
    if (reference->m_deviceSurface != 0)
        done = m_pDevice->LockSurface(reference->m_deviceSurface, partial ? &rect : nullptr, flags, locked);
    else if (IsVolume(*reference))
    {
        // Volumes are locked whole and the pointer is then moved to the region. With 4 × 4 blocks
        // of 8 bytes, a region at x 8, y 4, z 1 starts one slice pitch, one row pitch and 16 bytes
        // in. The pitches returned are still those of the full level.
        done = m_pDevice->LockTexture(reference->m_deviceTexture, level, 0, nullptr, flags, locked);
        // The region's first texel, stepping by the format's blocks.
        if (done && partial)
            locked.data += uint64_t(region->z) * locked.slicePitch +
                           uint64_t(region->x / shape.blockSize) * shape.BlockBytes() +
                           uint64_t(region->y / shape.blockSize) * locked.rowPitch;
    }
    else
        done = m_pDevice->LockTexture(reference->m_deviceTexture, level,
                                      IsCube(*reference) ? GetD3DFace(face) : 0, partial ? &rect : nullptr,
                                      flags, locked);
    if (!done)
    {
        LogMessage(LOG_POS, "LockRect( level %u, face %u ) failed", level, face);
        locked = LockedRegion{};
    }
    return done;
}

// Picks surface or texture and maps the face just as LockBuffer does, so passing the same
// arguments releases the same lock.
void Renderer::UnlockBuffer(BufferReference* reference, uint32_t level, uint32_t face)
{
    if (!reference || !m_pDevice)
        return;
    if (reference->m_deviceSurface != 0)
        m_pDevice->UnlockSurface(reference->m_deviceSurface);
    else if (reference->m_deviceTexture != 0)
        m_pDevice->UnlockTexture(reference->m_deviceTexture, level,
                                 IsCube(*reference) ? GetD3DFace(face) : 0);
}

// Writes a block of data into one level: it checks the region, locks, copies in one piece or row
// by row, unlocks and then marks the reference. The block's target must be set, as it is
// dereferenced at once.
bool Renderer::UpdateTexture(BufferUpdate& block)
{
    BufferReference& reference = *block.target;
    const LevelShape shape = ShapeOf(reference, block.level);
    const bool volume = IsVolume(reference);
    const bool whole = block.IsWhole();
    // With 0 bits each computed row would be 0 bytes long, and the size check further down would
    // accept an update that copies nothing.
    if (shape.bits == 0)
    {
        LogMessage(LOG_POS, "Texture update without a texel size");
        return false;
    }
    // Sizes come from files: regions past the level are refused before the lock.
    if (!whole && !RegionInside(block.region, shape, volume))
    {
        LogMessage(LOG_POS, "Texture update region (%u %u %u, %ux%u) passes level %u of %ux%ux%u",
                   block.region.x, block.region.y, block.region.z, block.region.width, block.region.height,
                   block.level, shape.width, shape.height, shape.depth);
        return false;
    }
    LockedRegion locked;
    if (!LockBuffer(&reference, block.level, block.face, whole ? nullptr : &block.region, false, locked))
        return false;
    // The lock's own pitch is used because drivers may pad rows. The computed one is only a
    // fallback for a lock that reports 0, as is the slice pitch below.
    const uint32_t pitch =
        locked.rowPitch != 0 ? locked.rowPitch : shape.width * shape.blockSize * shape.bits / 8;
    const uint64_t slicePitch = locked.slicePitch != 0 ? locked.slicePitch : shape.SliceBytes(pitch);
    bool copied = false;
    // A single copy is right only when the device rows are packed like the source. With padding,
    // each row after the first would land in the wrong place, so that case goes to the row loop.
    if (whole && (locked.rowPitch == 0 || locked.rowPitch == shape.PackedPitch()))
    {
        // The offset counts bytes from the start of the level. It is added in 64 bits and checked
        // against all slices, so the copy cannot run past the lock.
        if (uint64_t(block.offset) + block.length <= slicePitch * shape.depth)
        {
            std::memcpy(locked.data + block.offset, block.data, block.length);
            copied = true;
        }
    }
    else
    {
        const BufferRegion region =
            whole ? BufferRegion{0, 0, 0, shape.width, shape.height, shape.depth} : block.region;
        // Whole blocks: a region narrower than a block still covers one.
        const uint32_t rows = shape.BlocksAcross(region.height);
        // Source rows are tightly packed blocks. A 5 × 5 region in 4 × 4 blocks of 8 bytes is 2
        // rows of 16 bytes, so the block must supply at least 32.
        const uint32_t rowBytes = shape.BlocksAcross(region.width) * shape.BlockBytes();
        const uint32_t slices = volume ? std::max(region.depth, 1u) : 1;
        if (uint64_t(rows) * rowBytes * slices <= block.length)
        {
            const unsigned char* source = block.data;
            for (uint32_t slice = 0; slice < slices; ++slice)
            {
                // The destination advances by the device's pitches and the source by packed rows,
                // which is how padding between rows and slices is skipped.
                uint8_t* destination = locked.data + slice * slicePitch;
                if (rowBytes == pitch)
                    std::memcpy(destination, source, size_t(rows) * rowBytes);
                else
                    for (uint32_t row = 0; row < rows; ++row)
                        std::memcpy(destination + size_t(row) * pitch, source + size_t(row) * rowBytes,
                                    rowBytes);
                source += size_t(rows) * rowBytes;
            }
            copied = true;
        }
    }
    // The unlock comes before the result is examined, so a rejected size does not leave the level
    // locked.
    UnlockBuffer(&reference, block.level, block.face);
    if (!copied)
    {
        LogMessage(LOG_POS, "Texture update of %u bytes at %u does not fit level %u", block.length,
                   block.offset, block.level);
        return false;
    }
    // Only a whole-level update passes READY; a partial one reports just the change, since the
    // rest of the level may not have been filled.
    reference.SetStatus(whole ? BUFFER_STATUS_CHANGED | BUFFER_STATUS_READY : BUFFER_STATUS_CHANGED);
    return true;
}

// Reads bytes back as they lie in the locked memory. Rows are not repacked, so a length spanning
// several rows includes the device's padding.
bool Renderer::RetrieveTextureData(BufferUpdate& block)
{
    BufferReference& reference = *block.target;
    const bool partial = !block.IsWhole();
    LockedRegion locked;
    if (!LockBuffer(&reference, block.level, block.face, partial ? &block.region : nullptr, true, locked))
        return false;
    const LevelShape shape = ShapeOf(reference, block.level);
    const uint64_t levelBytes = shape.SliceBytes(locked.rowPitch) * shape.depth;
    // The bytes left in the level after the locked pointer.
    uint64_t before = 0;
    // LockBuffer has already moved the pointer to the region, so that distance must count against
    // the level's size. At x 8, y 8 with 4 × 4 blocks of 8 bytes and a pitch of 512, it is 2 × 512
    // + 2 × 8 = 1040 bytes.
    if (partial)
        before = uint64_t(block.region.z) * locked.slicePitch +
                 uint64_t(block.region.y / shape.blockSize) * locked.rowPitch +
                 uint64_t(block.region.x / shape.blockSize) * shape.BlockBytes();
    const bool fits = uint64_t(block.offset) + block.length + before <= levelBytes;
    // Either the full length is copied or nothing is; both ways continue to the unlock.
    if (fits)
        std::memcpy(block.data, locked.data + block.offset, block.length);
    else
        LogMessage(LOG_POS, "Texture read of %u bytes at %u passes level %u", block.length, block.offset,
                   block.level);
    UnlockBuffer(&reference, block.level, block.face);
    return fits;
}

// Reads a target's pixels in three hops, since D3D9 does not let a render-target texture be locked
// directly: StretchRect into a temporary target, GetRenderTargetData into a system-memory surface,
// then a read-only lock of that surface.
bool Renderer::RetrieveRenderTargetData(BufferUpdate& block)
{
    BufferReference& reference = *block.target;
    if (reference.m_deviceTexture == 0 || IsVolume(reference) || IsCube(reference))
    {
        LogMessage(LOG_POS, "Buffer is not a render target");
        return false;
    }
    const SurfaceHandle level0 = m_pDevice->GetTextureSurface(reference.m_deviceTexture, 0, 0);
    SurfaceDesc desc;
    if (level0 == 0 || !m_pDevice->GetSurfaceDesc(level0, desc))
    {
        LogMessage(LOG_POS, "pTexture->GetSurfaceLevel( 0, &pSurface ) failed");
        return false;
    }
    const bool partial = !block.IsWhole();
    const Rect rect = partial ? Rect{int32_t(block.region.x), int32_t(block.region.y),
                                     int32_t(block.region.x + block.region.width),
                                     int32_t(block.region.y + block.region.height)}
                              : Rect{0, 0, int32_t(desc.width), int32_t(desc.height)};
    const uint32_t width = uint32_t(rect.right - rect.left);
    const uint32_t height = uint32_t(rect.bottom - rect.top);
    bool done = false;
    // The temporary target has the size of the region, not of the texture. GetRenderTargetData
    // copies only whole surfaces of equal size and format, so the cropping has to happen in the
    // StretchRect before it.
    const SurfaceHandle target = m_pDevice->CreateRenderTarget(width, height, desc.format, 0);
    const SurfaceHandle system =
        target ? m_pDevice->CreateOffscreenPlainSurface(width, height, desc.format, MemoryPool::SystemMemory)
               : 0;
    LockedRegion locked;
    // Each step depends on the one before. The first failure logs its own message, skips the rest
    // and leaves done false, and control still reaches the releases below.
    if (target == 0)
        LogMessage(LOG_POS, "m_pD3DDevice->CreateRenderTarget( _pRef->m_width, _pRef->m_height, format, "
                            "MultiSampleType, 0, false, &pSurface, NULL ) failed");
    else if (system == 0)
        LogMessage(LOG_POS, "m_pD3DDevice->CreateOffscreenPlainSurface( width, height, format, "
                            "D3DPOOL_SYSTEMMEM, &pSystemSurface, NULL ) failed");
    else if (!m_pDevice->StretchRect(level0, &rect, target, nullptr, TEXF_NONE))
        LogMessage(LOG_POS,
                   "m_pD3DDevice->StretchRect( pSurface, &rect, pTarget, NULL, D3DTEXF_NONE ) failed");
    else if (!m_pDevice->GetRenderTargetData(target, system))
        LogMessage(LOG_POS, "m_pD3DDevice->GetRenderTargetData( pTarget, pSystemSurface ) failed");
    else if (!m_pDevice->LockSurface(system, nullptr, LOCK_READONLY, locked))
        LogMessage(LOG_POS, "pSystemSurface->LockRect( &lockedRect, NULL, D3DLOCK_READONLY ) failed");
    else
    {
        const uint32_t rowBytes = width * reference.GetStride();
        // Limits the copy to the rows that fit the caller's buffer: at 256 bytes per row, 8192
        // bytes hold 32 rows. A zero row size gives no rows instead of a division by zero.
        const uint32_t rows = rowBytes == 0 ? 0 : std::min(height, block.length / rowBytes);
        // Output rows are packed while the surface's rows are a pitch apart. The smaller of the
        // two widths bounds each copy on both sides.
        for (uint32_t row = 0; row < rows; ++row)
            std::memcpy(block.data + size_t(row) * rowBytes, locked.data + size_t(row) * locked.rowPitch,
                        std::min(rowBytes, locked.rowPitch));
        m_pDevice->UnlockSurface(system);
        // A buffer too short for the region receives its first rows, yet the call returns false.
        done = rows == height;
    }
    // Handles of steps that were not reached are 0 and are skipped.
    for (const SurfaceHandle surface : {system, target, level0})
        if (surface != 0)
            m_pDevice->ReleaseSurface(surface);
    return done;
}

// Only records the new size; nothing is reallocated. The size takes effect when
// CreateDeviceTexture reads it, so call this before the texture is first used on the device.
void Renderer::ResizeTexture(Texture* texture, uint32_t width, uint32_t height)
{
    if (!texture || !texture->m_pRef)
        return;
    if (texture->m_pRef->HasDeviceSide())
        LogMessage(LOG_POS, "can't resize allocated texture");
    texture->m_pRef->m_width = width;
    texture->m_pRef->m_height = height;
}

// Hands the reference to ReleaseReference and clears the pointer, so a second call does nothing.
// The Texture object itself is not deleted here.
void Renderer::DeleteTexture(Texture* texture)
{
    if (!texture || !texture->m_pRef)
        return;
    ReleaseReference(texture->m_pRef);
    texture->m_pRef = nullptr;
}
} // namespace ZorRenderer

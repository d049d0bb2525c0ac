// How the device formats lay out their texels (block sizes, pitches, levels, rectangles), the
// sizes a device takes, and how many elements a draw reads: what every backend checks alike.
#include "Platform/Gpu/GpuTypes.h"

#include <algorithm>
#include <cstdint>

namespace Platform::Gpu
{
// Turns formats and extents into byte counts and checks sizes and ranges before a device uses
// them. The pitch, slice and offset functions build on the block size and block bytes given here,
// so plain formats pass through the same arithmetic as 1 × 1 blocks. The functions keep no state;
// the size and offset ones expect input that the matching check has accepted.
FormatBlocks GetFormatBlocks(uint32_t format)
{
    switch (format)
    {
    case FORMAT_DXT1:
        return {4, 8};
    case FORMAT_DXT2:
    case FORMAT_DXT3:
    case FORMAT_DXT4:
    case FORMAT_DXT5:
        return {4, 16};
    case FORMAT_A8:
    case FORMAT_L8:
        return {1, 1};
    case FORMAT_L16:
    case FORMAT_R16F:
    case FORMAT_UYVY:
        return {1, 2};
    case FORMAT_A8R8G8B8:
    case FORMAT_X8R8G8B8:
    case FORMAT_A8B8G8R8:
    case FORMAT_G16R16:
    case FORMAT_D24S8:
    case FORMAT_G16R16F:
    case FORMAT_R32F:
        return {1, 4};
    case FORMAT_A16B16G16R16:
    case FORMAT_A16B16G16R16F:
    case FORMAT_G32R32F:
        return {1, 8};
    case FORMAT_A32B32G32R32F:
        return {1, 16};
    default:
        // A block size of 1 keeps the divisions by it valid, while 0 bytes make IsTextureDescValid
        // refuse the format.
        return {1, 0};
    }
}

uint32_t GetRowPitch(uint32_t format, uint32_t width)
{
    const FormatBlocks blocks = GetFormatBlocks(format);
    // Partial blocks count as whole ones: a DXT1 row 10 texels wide takes 3 blocks, 24 bytes.
    return (width + blocks.blockSize - 1) / blocks.blockSize * blocks.blockBytes;
}

uint32_t GetSliceBytes(uint32_t format, uint32_t width, uint32_t height)
{
    const FormatBlocks blocks = GetFormatBlocks(format);
    return GetRowPitch(format, width) * ((height + blocks.blockSize - 1) / blocks.blockSize);
}

uint32_t GetLevelExtent(uint32_t extent, uint32_t level)
{
    // Shifting a 32-bit value by 32 or more is undefined, hence the level test. An extent of 256
    // gives 32 at level 3 and 1 from level 8 on.
    return std::max(1u, level < 32 ? extent >> level : 0u);
}

bool IsRectInside(const Rect& rect, uint32_t width, uint32_t height)
{
    // The sign and order tests come first, so right and bottom are positive when cast to unsigned.
    return rect.left >= 0 && rect.top >= 0 && rect.left < rect.right && rect.top < rect.bottom &&
           uint32_t(rect.right) <= width && uint32_t(rect.bottom) <= height;
}

size_t GetRectOffset(uint32_t format, uint32_t rowPitch, const Rect& rect)
{
    const FormatBlocks blocks = GetFormatBlocks(format);
    // Dividing first rounds down to the start of a block. For DXT1 with a pitch of 24, left 8 and
    // top 4 give 24 + 16 = 40.
    return size_t(rect.top) / blocks.blockSize * rowPitch +
           size_t(rect.left) / blocks.blockSize * blocks.blockBytes;
}

bool IsTextureDescValid(const TextureDesc& desc)
{
    const bool volume = desc.kind == TextureKind::Volume;
    if (!(desc.width != 0 && desc.height != 0 && desc.levels != 0 && (!volume || desc.depth != 0) &&
          GetFormatBlocks(desc.format).blockBytes != 0 && desc.levels <= 16 && desc.width <= 16384 &&
          desc.height <= 16384 && (!volume || desc.depth <= 2048)))
        return false;
    // The top level's bytes must fit the 32-bit pitches and sizes every level is handled by.
    const FormatBlocks blocks = GetFormatBlocks(desc.format);
    const uint64_t rows = (uint64_t(desc.height) + blocks.blockSize - 1) / blocks.blockSize;
    // A 16384 × 16384 texture of 16-byte texels needs 2^32 bytes, one more than the limit, and is
    // refused.
    return uint64_t(GetRowPitch(desc.format, desc.width)) * rows * (volume ? desc.depth : 1) <= UINT32_MAX;
}

uint64_t GetTextureBytes(const TextureDesc& desc)
{
    const bool volume = desc.kind == TextureKind::Volume;
    const uint64_t faces = desc.kind == TextureKind::Cube ? 6 : 1;
    uint64_t bytes = 0;
    // A 4 × 4 A8 texture with 3 levels sums to 16 + 4 + 1 = 21 bytes, as a cube 126. A volume's
    // depth shrinks per level too.
    for (uint32_t level = 0; level < desc.levels; ++level)
        bytes += uint64_t(GetSliceBytes(desc.format, GetLevelExtent(desc.width, level),
                                        GetLevelExtent(desc.height, level))) *
                 (volume ? GetLevelExtent(desc.depth, level) : 1);
    return bytes * faces;
}

bool IsSurfaceSizeValid(uint32_t width, uint32_t height)
{
    return width != 0 && height != 0 && width <= 16384 && height <= 16384;
}

bool GetBufferLockLength(uint32_t bufferSize, uint32_t offset, uint32_t size, uint32_t& length)
{
    if (offset > bufferSize)
        return false;
    const uint64_t wanted = size == 0 ? uint64_t(bufferSize) - offset : size;
    // The 64-bit sum cannot wrap. In a 100-byte buffer, offset 40 with size 0 covers 60 bytes,
    // while size 70 fails and leaves length unset.
    if (uint64_t(offset) + wanted > bufferSize)
        return false;
    length = uint32_t(wanted);
    return true;
}

uint64_t GetPrimitiveElements(uint32_t type, uint32_t count)
{
    // Strips share vertices between neighbours: 10 triangles read 30 elements as a list but 12 as
    // a strip.
    switch (type)
    {
    case PRIMITIVE_POINTLIST:
        return count;
    case PRIMITIVE_LINELIST:
        return uint64_t(count) * 2;
    case PRIMITIVE_LINESTRIP:
        return uint64_t(count) + 1;
    case PRIMITIVE_TRIANGLELIST:
        return uint64_t(count) * 3;
    case PRIMITIVE_TRIANGLESTRIP:
        return uint64_t(count) + 2;
    default:
        return 0;
    }
}
} // namespace Platform::Gpu

// How the device formats lay out their texels: block sizes and the pitches built from them.
#include "Platform/Gpu/GpuTypes.h"

namespace Platform::Gpu
{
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
        return {1, 0};
    }
}

uint32_t GetRowPitch(uint32_t format, uint32_t width)
{
    const FormatBlocks blocks = GetFormatBlocks(format);
    return (width + blocks.blockSize - 1) / blocks.blockSize * blocks.blockBytes;
}

uint32_t GetSliceBytes(uint32_t format, uint32_t width, uint32_t height)
{
    const FormatBlocks blocks = GetFormatBlocks(format);
    return GetRowPitch(format, width) * ((height + blocks.blockSize - 1) / blocks.blockSize);
}
} // namespace Platform::Gpu

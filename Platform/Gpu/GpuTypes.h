// The records and codes of the graphics device stand-in: formats, present parameters,
// display modes, viewports, render states, vertex elements and the cursor's vertices.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Platform::Gpu
{
constexpr uint32_t MakeFourCC(char a, char b, char c, char d)
{
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
           uint32_t(uint8_t(d)) << 24;
}

// Pixel formats by their device codes.
enum Format : uint32_t
{
    FORMAT_UNKNOWN = 0,
    FORMAT_A8R8G8B8 = 21,
    FORMAT_X8R8G8B8 = 22,
    FORMAT_A8 = 28,
    FORMAT_A8B8G8R8 = 32,
    FORMAT_G16R16 = 34,
    FORMAT_A16B16G16R16 = 36,
    FORMAT_L8 = 50,
    FORMAT_D24S8 = 75,
    FORMAT_L16 = 81,
    FORMAT_R16F = 111,
    FORMAT_G16R16F = 112,
    FORMAT_A16B16G16R16F = 113,
    FORMAT_R32F = 114,
    FORMAT_G32R32F = 115,
    FORMAT_A32B32G32R32F = 116,
    FORMAT_DXT1 = MakeFourCC('D', 'X', 'T', '1'),
    FORMAT_DXT2 = MakeFourCC('D', 'X', 'T', '2'),
    FORMAT_DXT3 = MakeFourCC('D', 'X', 'T', '3'),
    FORMAT_DXT4 = MakeFourCC('D', 'X', 'T', '4'),
    FORMAT_DXT5 = MakeFourCC('D', 'X', 'T', '5'),
    FORMAT_UYVY = MakeFourCC('U', 'Y', 'V', 'Y'),
    // A render target that takes no colour writes.
    FORMAT_NULL = MakeFourCC('N', 'U', 'L', 'L'),
};

enum class DeviceType
{
    Hardware,
    Reference,
    NullReference,
};

// Device creation flags.
enum CreateFlags : uint32_t
{
    CREATE_SOFTWARE_VERTEXPROCESSING = 0x20,
    CREATE_HARDWARE_VERTEXPROCESSING = 0x40,
    CREATE_MULTITHREADED = 0x4,
};

enum class SwapEffect
{
    Discard,
    Copy,
};

enum class PresentInterval
{
    One,
    Immediate,
};

// The present-parameter flag that lets the depth-stencil contents go after each present.
constexpr uint32_t PRESENTFLAG_DISCARD_DEPTHSTENCIL = 0x2;

struct PresentParameters
{
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t backBufferFormat = FORMAT_UNKNOWN;
    uint32_t backBufferCount = 0;
    // Samples per pixel, 0 for none.
    uint32_t multisampleType = 0;
    uint32_t multisampleQuality = 0;
    SwapEffect swapEffect = SwapEffect::Discard;
    void* window = nullptr;
    bool windowed = false;
    bool autoDepthStencil = false;
    uint32_t autoDepthStencilFormat = FORMAT_UNKNOWN;
    uint32_t flags = 0;
    uint32_t refreshRate = 0;
    PresentInterval presentationInterval = PresentInterval::One;
};

struct DisplayMode
{
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t refreshRate = 0;
    uint32_t format = FORMAT_X8R8G8B8;
};

enum class CooperativeLevel
{
    Ok,
    Lost,
    NotReset,
};

enum class PresentResult
{
    Ok,
    DeviceLost,
    Failed,
};

enum ClearFlags : uint32_t
{
    CLEAR_TARGET = 0x1,
    CLEAR_ZBUFFER = 0x2,
    CLEAR_STENCIL = 0x4,
};

struct Viewport
{
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    float minZ = 0.0f;
    float maxZ = 1.0f;
};

struct Rect
{
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// The part of the target a clear covers: the viewport, cut by the scissor when it is on.
inline Rect ClearRect(const Viewport& viewport, const Rect& scissor, bool scissorOn)
{
    Rect rect{int32_t(viewport.x), int32_t(viewport.y), int32_t(viewport.x + viewport.width),
              int32_t(viewport.y + viewport.height)};
    if (!scissorOn)
        return rect;
    rect.left = rect.left > scissor.left ? rect.left : scissor.left;
    rect.top = rect.top > scissor.top ? rect.top : scissor.top;
    rect.right = rect.right < scissor.right ? rect.right : scissor.right;
    rect.bottom = rect.bottom < scissor.bottom ? rect.bottom : scissor.bottom;
    return rect;
}

// The render states the renderer sets itself (effects set the rest).
enum class RenderState
{
    ScissorTestEnable,
    ColorWriteEnable,
    DepthBias,
    SlopeScaleDepthBias,
    AlphaBlendEnable,
    SrcBlend,
    DestBlend,
    AlphaTestEnable,
    ZEnable,
    CullMode,
};

enum BlendValue : uint32_t
{
    BLEND_SRCALPHA = 5,
    BLEND_INVSRCALPHA = 6,
};

constexpr uint32_t CULL_NONE = 1;

// What a format is checked for.
enum class FormatUsage
{
    DepthStencilTexture,
    RenderTargetSurface,
};

// Vertex element types, by their device codes.
enum DeclType : uint8_t
{
    DECLTYPE_FLOAT1 = 0,
    DECLTYPE_FLOAT2 = 1,
    DECLTYPE_FLOAT3 = 2,
    DECLTYPE_FLOAT4 = 3,
    DECLTYPE_D3DCOLOR = 4,
    DECLTYPE_UBYTE4 = 5,
    DECLTYPE_SHORT2 = 6,
    DECLTYPE_SHORT4 = 7,
    DECLTYPE_FLOAT16_2 = 15,
    DECLTYPE_FLOAT16_4 = 16,
    DECLTYPE_UNUSED = 17,
};

// Vertex usages, by their device codes; 14 in all.
enum DeclUsage : uint8_t
{
    DECLUSAGE_POSITION = 0,
    DECLUSAGE_BLENDWEIGHT = 1,
    DECLUSAGE_BLENDINDICES = 2,
    DECLUSAGE_NORMAL = 3,
    DECLUSAGE_PSIZE = 4,
    DECLUSAGE_TEXCOORD = 5,
    DECLUSAGE_TANGENT = 6,
    DECLUSAGE_BINORMAL = 7,
    DECLUSAGE_TESSFACTOR = 8,
    DECLUSAGE_POSITIONT = 9,
    DECLUSAGE_COLOR = 10,
    DECLUSAGE_FOG = 11,
    DECLUSAGE_DEPTH = 12,
    DECLUSAGE_SAMPLE = 13,
    DECLUSAGE_COUNT = 14,
};

struct VertexElement
{
    uint16_t stream = 0;
    uint16_t offset = 0;
    uint8_t type = DECLTYPE_UNUSED;
    uint8_t method = 0;
    uint8_t usage = 0;
    uint8_t usageIndex = 0;
};

// Fixed-function vertex formats the renderer selects.
enum FvfFormat : uint32_t
{
    FVF_XYZ = 0x002,
    FVF_XYZRHW_TEX1 = 0x004 | 0x100,
};

// A pre-transformed vertex with one texture coordinate (the cursor's).
struct ScreenVertex
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float rhw = 1.0f;
    float u = 0.0f;
    float v = 0.0f;
};

// Opaque handles of device objects; 0 is none.
using SurfaceHandle = uint32_t;
// The surfaces every device has from its start.
inline constexpr SurfaceHandle kBackBuffer = 1;
inline constexpr SurfaceHandle kDepthSurface = 2;
using QueryHandle = uint32_t;
using DeclarationHandle = uint32_t;
using BufferHandle = uint32_t;

// Vertex and index buffers.
enum class BufferKind : uint8_t
{
    Vertex,
    Index16,
    Index32,
};
// Where a resource lives: the default pool is lost at every reset and must be freed before it.
enum class MemoryPool : uint8_t
{
    Default,
    Managed,
    SystemMemory,
};
enum ResourceUsage : uint32_t
{
    USAGE_RENDERTARGET = 0x1,
    USAGE_DEPTHSTENCIL = 0x2,
    USAGE_WRITEONLY = 0x8,
    USAGE_DYNAMIC = 0x200,
};
enum LockFlags : uint32_t
{
    LOCK_READONLY = 0x10,
    LOCK_NOOVERWRITE = 0x1000,
    LOCK_DISCARD = 0x2000,
};
struct BufferDesc
{
    BufferKind kind = BufferKind::Vertex;
    uint32_t size = 0;
    uint32_t usage = 0;
    MemoryPool pool = MemoryPool::Managed;
};
// Textures and surfaces beyond the back buffer.
using TextureHandle = uint32_t;
enum class TextureKind : uint8_t
{
    Plain,
    Cube,
    Volume,
};
struct TextureDesc
{
    TextureKind kind = TextureKind::Plain;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t depth = 1;
    uint32_t levels = 1;
    uint32_t format = FORMAT_UNKNOWN;
    uint32_t usage = 0;
    MemoryPool pool = MemoryPool::Managed;
};
struct SurfaceDesc
{
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t format = FORMAT_UNKNOWN;
    uint32_t usage = 0;
    MemoryPool pool = MemoryPool::Default;
    uint32_t multisampleType = 0;
};
// A locked level: the first byte asked for and the pitches of its rows (of blocks for the
// block-compressed formats) and, for volumes, of its slices.
struct LockedRegion
{
    uint8_t* data = nullptr;
    uint32_t rowPitch = 0;
    uint32_t slicePitch = 0;
};
enum TextureFilter : uint32_t
{
    TEXF_NONE = 0,
    TEXF_POINT = 1,
    TEXF_LINEAR = 2,
};
// How a device format lays out its texels: blocks of blockSize × blockSize texels of
// blockBytes each (1 × 1 for the plain formats); 0 bytes for formats that hold no texels.
struct FormatBlocks
{
    uint32_t blockSize = 1;
    uint32_t blockBytes = 0;
};
FormatBlocks GetFormatBlocks(uint32_t format);
// Bytes of one row of blocks and of one slice of a width × height image.
uint32_t GetRowPitch(uint32_t format, uint32_t width);
uint32_t GetSliceBytes(uint32_t format, uint32_t width, uint32_t height);
// The extent of a mip level (never below 1).
uint32_t GetLevelExtent(uint32_t extent, uint32_t level);
// A rectangle inside a width × height image, non-empty.
bool IsRectInside(const Rect& rect, uint32_t width, uint32_t height);
// The byte offset of a rectangle's first texel (or block) in an image of the row pitch.
size_t GetRectOffset(uint32_t format, uint32_t rowPitch, const Rect& rect);
// Whether a device takes a texture or a surface of this size and description: within the
// limits of extents and levels, and a top level of at most 4 GiB.
bool IsTextureDescValid(const TextureDesc& desc);
// The bytes of every level and face of a valid description.
uint64_t GetTextureBytes(const TextureDesc& desc);
bool IsSurfaceSizeValid(uint32_t width, uint32_t height);
// The length a buffer lock of [offset, offset + size) covers (size 0: to the end); false when
// the range passes the end of a buffer of bufferSize bytes.
bool GetBufferLockLength(uint32_t bufferSize, uint32_t offset, uint32_t size, uint32_t& length);
// Primitive types of the draws, by their device codes.
enum PrimitiveType : uint32_t
{
    PRIMITIVE_INVALID = 0,
    PRIMITIVE_POINTLIST = 1,
    PRIMITIVE_LINELIST = 2,
    PRIMITIVE_LINESTRIP = 3,
    PRIMITIVE_TRIANGLELIST = 4,
    PRIMITIVE_TRIANGLESTRIP = 5,
};
// Stream frequency settings for instancing: the count in the low bits.
enum StreamFrequency : uint32_t
{
    STREAMSOURCE_INDEXEDDATA = 1u << 30,
    STREAMSOURCE_INSTANCEDATA = 2u << 30,
};
// The vertices (or indices) a draw of count primitives reads; 0 for an unknown type.
uint64_t GetPrimitiveElements(uint32_t type, uint32_t count);
} // namespace Platform::Gpu

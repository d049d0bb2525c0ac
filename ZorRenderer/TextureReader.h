// The DDS level reader: from a DDS header it decides a texture's size, levels, format and
// resource kind (the texture-quality rule drops the largest levels), then cuts the levels it
// is asked for, plain or in the engine's tiled layout, into update blocks that the render
// thread uploads, and marks the texture ready. Files are outside input: sizes are checked
// against the file before anything is queued. Also: a texture straight from pixels in memory.
#pragma once

#include <cstdint>

namespace ZorRenderer
{
class IOSTreamBase;
class RenderThread;
class Texture;
struct TextureLoadRequest;

// The fields of a DDS header the reader uses, at their byte offsets in the file.
struct DDSHeader
{
    static constexpr uint32_t kSize = 128;
    static constexpr uint32_t kPixelFormatRgb = 0x40;
    static constexpr uint32_t kPixelFormatTiled = 0x100000;
    static constexpr uint32_t kPixelFormatPrivate = 0x400000;
    static constexpr uint32_t kCaps2Cube = 0x200;
    // +X, -X, +Y, -Y, +Z, -Z.
    static constexpr uint32_t kCaps2Faces = 0xFC00;
    static constexpr uint32_t kCaps2FirstFace = 0x400;

    uint32_t height = 0;      // 12
    uint32_t width = 0;       // 16
    uint32_t depth = 0;       // 24: non-zero for a volume
    uint32_t mipCount = 0;    // 28
    uint32_t pixelFlags = 0;  // 80
    uint32_t fourCC = 0;      // 84
    uint32_t rgbBitCount = 0; // 88
    uint32_t caps2 = 0;       // 112

    bool IsRgb() const { return (pixelFlags & kPixelFormatRgb) != 0; }
    bool IsCube() const { return (caps2 & kCaps2Cube) != 0; }
};

// False unless the 128 bytes start with "DDS ".
bool ParseDDSHeader(const unsigned char* bytes, DDSHeader& header);

// How a file's levels are laid out and what the texture made of them is.
struct DDSLayout
{
    uint32_t format = 0;    // engine format code
    uint32_t bits = 0;      // bits per texel
    uint32_t blockSize = 1; // block dimension
    uint32_t tileSize = 1;  // tile edge at level 0
    uint32_t resourceFlags = 0;
    uint32_t faceCount = 1;
    // The device face of each face stored in the file, in file order.
    uint8_t faces[6] = {0, 1, 2, 3, 4, 5};
};
// The format rules: RGB of 32 bits → A8R8G8B8 (block 1, tile 1); else the four-character code
// ("DXT1" 4 bits, others 8; block 4; the private flag turns its third character into 'L'),
// tile 256 when tiled, else 4. Cube maps: 2D plus cube, a face per face flag; volumes when the
// depth is not 0; else 2D.
DDSLayout GetDDSLayout(const DDSHeader& header);
// Bytes of level of one face of the file (sizes halve per level, never below the block
// dimension, depth never below 1), and of all its levels; in 64 bits.
uint64_t GetDDSLevelBytes(const DDSHeader& header, const DDSLayout& layout, uint32_t level);
uint64_t GetDDSFaceBytes(const DDSHeader& header, const DDSLayout& layout);
// The edge of the tiles of a level in the tiled layout (halved per level, not below the
// block dimension).
uint32_t GetDDSTileSize(const DDSLayout& layout, uint32_t level);

// Reads a DDS file as the request asks (LoadTextureFromStream has checked it and rewound the
// stream). False for a wrong magic (the stream's cached block released) and for a file it
// refuses: no mips ("Bad DDS file"), a size of 0 or above 65536, more mips than the size has,
// RGB other than 32 bits, a file shorter than its levels, a layout of another format; those
// are logged and nothing is queued. Otherwise the blocks are queued (or the caller's block
// filled), a status of 1 queued for the texture's reference, and the result is true unless a
// block could not be had or filled.
bool LoadDDS(const TextureLoadRequest& request);

// A one-level 2D texture of the pixels: the reference must exist ("Buffer reference must be
// reserved") and have no device side ("Texture already created => use update texture
// instead"); its layout is named by the texture, with one element of the format; one
// whole-level block of width × bits × height ÷ 8 bytes is queued. False when refused.
bool CreateTextureFromMemory(RenderThread& thread, Texture* texture, const void* pixels, uint32_t width,
                             uint32_t height, uint32_t format);
} // namespace ZorRenderer

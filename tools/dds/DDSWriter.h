// DDSWriter: writes DDS files as the game's texture reader reads them: the 128-byte header
// with the fields the reader uses, then face by face the levels from the largest down, plain
// (rows of blocks) or in the engine's tiled layout. Levels come as their plain bytes, or from
// an image whose mip chain is made by halving and encoded as A8R8G8B8, DXT1 or DXT5.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace DDSTool
{
// An image of A8R8G8B8 texels, row by row.
struct Image
{
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint32_t> texels;

    uint32_t At(uint32_t x, uint32_t y) const { return texels[size_t(y) * width + x]; }
};

enum class Format
{
    A8R8G8B8,
    DXT1,
    DXT5,
};
// "argb", "dxt1", "dxt5"; false for another name.
bool ParseFormat(const std::string& name, Format& format);
// The four-character code of the header (0 for A8R8G8B8, which is written as 32-bit RGB).
uint32_t FourCCOf(Format format);

struct FileDesc
{
    uint32_t width = 0;
    uint32_t height = 0;
    // Not 0 for a volume.
    uint32_t depth = 0;
    uint32_t mipCount = 1;
    // 0 for 32-bit RGB.
    uint32_t fourCC = 0;
    bool tiled = false;
    bool privateFormat = false;
    // The face flags of a cube map (0x400 +X ... 0x8000 -Z); 0 when it is not one.
    uint32_t cubeFaces = 0;
};

// Levels of each face in their plain layout; false (error set) when a level has another size
// than the file's layout gives it.
bool WriteFile(const FileDesc& desc, const std::vector<std::vector<std::vector<uint8_t>>>& faces,
               std::vector<uint8_t>& file, std::string& error);
// The plain bytes of each level of the image in the format: mipCount levels (0: the whole chain
// down to 1 × 1), each the one before halved by a box filter.
std::vector<std::vector<uint8_t>> EncodeLevels(const Image& image, Format format, uint32_t mipCount);
// Levels in the whole chain of an image.
uint32_t FullMipCount(uint32_t width, uint32_t height);
// The plain bytes of a level as texels (DXT blocks decoded), width × height of the level.
Image DecodeLevel(const std::vector<uint8_t>& bytes, Format format, uint32_t width, uint32_t height);
// The plain bytes of one level of a file written by WriteFile (tiles put back in rows);
// empty when the file has no such level.
std::vector<uint8_t> ReadLevel(const std::vector<uint8_t>& file, uint32_t face, uint32_t level);
// A few lines on the file: header fields, then the size of every level.
std::string Describe(const std::vector<uint8_t>& file);
} // namespace DDSTool

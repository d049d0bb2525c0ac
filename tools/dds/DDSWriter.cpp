// DDSWriter: the header, the level sizes of the reader's own layout rules, the tiled order,
// the mip chain and its encoding.
#include "tools/dds/DDSWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Common/Utils/ByteOrder.h"
#include "Platform/Gpu/GpuTypes.h"
#include "ZorRenderer/TextureReader.h"
#include "tools/dds/DXTCodec.h"

namespace DDSTool
{
namespace
{
using ZorRenderer::DDSHeader;
using ZorRenderer::DDSLayout;

// Builds DDS files in memory and takes them apart again. EncodeLevels turns an image into the
// plain bytes of its mip chain, and WriteFile checks those bytes against the layout derived from
// the header, tiles them where the layout asks for it and appends them behind the header.
// ReadLevel goes the other way, finding a level by adding up computed sizes and undoing the tiles,
// and DecodeLevel turns the result into texels. No offsets are stored in the file, so writing and
// reading must derive sizes from the same header and layout functions.
constexpr uint32_t kFlagsCaps = 0x1;
constexpr uint32_t kFlagsHeight = 0x2;
constexpr uint32_t kFlagsWidth = 0x4;
constexpr uint32_t kFlagsPixelFormat = 0x1000;
constexpr uint32_t kFlagsMipCount = 0x20000;
constexpr uint32_t kFlagsDepth = 0x800000;
constexpr uint32_t kPixelFourCC = 0x4;
constexpr uint32_t kPixelAlpha = 0x1;

// The result serves twice in WriteFile: it is stored in the file and it yields the layout the
// levels are checked against, so the two cannot disagree. A fourCC of 0 selects 32-bit RGB with
// alpha; another value sets the four-character-code flag and leaves the bit count at 0.
DDSHeader HeaderOf(const FileDesc& desc)
{
    DDSHeader header;
    header.width = desc.width;
    header.height = desc.height;
    header.depth = desc.depth;
    header.mipCount = desc.mipCount;
    header.pixelFlags = desc.fourCC == 0 ? (DDSHeader::kPixelFormatRgb | kPixelAlpha) : kPixelFourCC;
    if (desc.tiled)
        header.pixelFlags |= DDSHeader::kPixelFormatTiled;
    if (desc.privateFormat)
        header.pixelFlags |= DDSHeader::kPixelFormatPrivate;
    header.fourCC = desc.fourCC;
    header.rgbBitCount = desc.fourCC == 0 ? 32 : 0;
    // The cube flag is added as soon as one face flag is given, and the face flags are kept beside
    // it.
    header.caps2 = desc.cubeFaces != 0 ? (DDSHeader::kCaps2Cube | desc.cubeFaces) : 0;
    return header;
}

// Needs room for DDSHeader::kSize bytes. They are cleared first because the fields that are not
// put below, such as the pitch at 20 and the reserved words from 32, must read as zero.
void StoreHeader(const DDSHeader& header, uint8_t* bytes)
{
    std::memset(bytes, 0, DDSHeader::kSize);
    std::memcpy(bytes, "DDS ", 4);
    const auto put = [bytes](uint32_t offset, uint32_t value)
    { Common::StoreLittle<uint32_t>(bytes + offset, value); };
    // The DDS header gives its own size without the four magic bytes; the 32 put at 76 is likewise
    // the size of the pixel format block.
    put(4, 124);
    put(8, kFlagsCaps | kFlagsHeight | kFlagsWidth | kFlagsPixelFormat | kFlagsMipCount |
               (header.depth ? kFlagsDepth : 0));
    put(12, header.height);
    put(16, header.width);
    put(24, header.depth);
    put(28, header.mipCount);
    put(76, 32);
    put(80, header.pixelFlags);
    put(84, header.fourCC);
    put(88, header.rgbBitCount);
    if (header.rgbBitCount == 32)
    {
        // The masks for red, green, blue and alpha match the A8R8G8B8 words that Encode stores in
        // little-endian order, so blue is the first byte of a texel.
        put(92, 0x00FF0000);
        put(96, 0x0000FF00);
        put(100, 0x000000FF);
        put(104, 0xFF000000);
    }
    // 0x1000 marks a texture and 0x400008 adds the mipmap and complex bits when there is more than
    // one level. A cube map sets the complex bit even with a single level.
    put(108, 0x1000 | (header.mipCount > 1 ? 0x400008 : 0) | (header.caps2 ? 0x8 : 0));
    put(112, header.caps2);
}

// Measures of one level as Retile needs them: width, height and tile are in texels, with width and
// height already rounded up to whole blocks, and depth counts slices.
struct LevelGeometry
{
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t depth = 1;
    uint32_t tile = 1;
};

LevelGeometry GeometryOf(const DDSHeader& header, const DDSLayout& layout, uint32_t level)
{
    const auto edge = [&](uint32_t size)
    {
        // Shifting a 32-bit value by 32 or more is undefined in C++, hence the test on level; an
        // edge that shrinks to nothing counts as 1.
        const uint32_t halved = std::max(level < 32 ? size >> level : 0, 1u);
        // Rounds up to whole blocks. With a blockSize of 4, an edge of 10 at level 1 is halved to
        // 5 and becomes 8.
        return (halved + layout.blockSize - 1) / layout.blockSize * layout.blockSize;
    };
    LevelGeometry geometry;
    geometry.width = edge(header.width);
    geometry.height = edge(header.height);
    // Only a volume has more than one slice, and its depth halves with the level down to 1. The
    // faces of a cube map are handled one at a time, so each counts as a single slice.
    geometry.depth = header.depth && !header.IsCube() ? std::max(header.depth >> level, 1u) : 1;
    geometry.tile = ZorRenderer::GetDDSTileSize(layout, level);
    return geometry;
}

// Plain rows of blocks to tiles (toTiles) or back.
std::vector<uint8_t> Retile(const std::vector<uint8_t>& bytes, const LevelGeometry& level,
                            const DDSLayout& layout, bool toTiles)
{
    const uint32_t tile = level.tile;
    const uint32_t block = layout.blockSize;
    // A tile no larger than a block holds one block, so the tiled order equals the plain one and
    // the bytes are returned unchanged.
    if (tile <= block)
        return bytes;
    std::vector<uint8_t> result(bytes.size());
    // Bytes of one row of blocks inside a tile, the unit that is copied. With a tile of 32, blocks
    // of 4 and 4 bits per texel it is 32 * 4 * 4 / 8 = 64 bytes, or 8 blocks of 8 bytes.
    const size_t tileRowBytes = size_t(tile) * block * layout.bits / 8;
    const size_t planeRow = size_t(level.width) * block * layout.bits / 8;
    const size_t sliceBytes = size_t(level.width) * level.height * layout.bits / 8;
    // The tiled side is read or written strictly in sequence, so a running offset is enough; only
    // the plain side needs its position computed. The loops walk whole tiles, so the level's edges
    // must be multiples of tile for every byte to be moved.
    size_t tiled = 0;
    for (uint32_t slice = 0; slice < level.depth; ++slice)
        for (uint32_t row = 0; row < level.height / tile; ++row)
            for (uint32_t column = 0; column < level.width / tile; ++column)
                for (uint32_t k = 0; k < tile / block; ++k)
                {
                    // Skips the earlier slices, then the rows of blocks above, then the tiles to
                    // the left. With the numbers above and a level 64 wide, planeRow is 128, so in
                    // the top row of tiles, column 1 and k 1 give plain offset 128 + 64 = 192,
                    // while the tiled offset is 512 + 64 = 576.
                    const size_t plain = slice * sliceBytes + (size_t(row) * (tile / block) + k) * planeRow +
                                         size_t(column) * tileRowBytes;
                    if (toTiles)
                        std::memcpy(result.data() + tiled, bytes.data() + plain, tileRowBytes);
                    else
                        std::memcpy(result.data() + plain, bytes.data() + tiled, tileRowBytes);
                    tiled += tileRowBytes;
                }
    return result;
}

// Averages the 2 x 2 texels from (x, y) on. At the right or bottom edge the neighbour is clamped
// to the last texel, so an image one texel wide averages each texel with itself across and still
// blends downwards.
uint32_t BoxTexel(const Image& image, uint32_t x, uint32_t y)
{
    const uint32_t x1 = std::min(x + 1, image.width - 1);
    const uint32_t y1 = std::min(y + 1, image.height - 1);
    const uint32_t texels[4] = {image.At(x, y), image.At(x1, y), image.At(x, y1), image.At(x1, y1)};
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        uint32_t sum = 0;
        for (const uint32_t texel : texels)
            sum += (texel >> shift) & 0xFF;
        // Adding 2 before dividing rounds to nearest: 0, 0, 1 and 1 sum to 2 and give 1. The
        // result is at most (1020 + 2) / 4 = 255, so no channel spills into the next.
        result |= ((sum + 2) / 4) << shift;
    }
    return result;
}

// Edges are halved rounding down with a minimum of 1, which agrees with the shift in GeometryOf: 5
// becomes 2. A 1 x 1 image stays 1 x 1.
Image Halve(const Image& image)
{
    Image half;
    half.width = std::max(image.width / 2, 1u);
    half.height = std::max(image.height / 2, 1u);
    half.texels.resize(size_t(half.width) * half.height);
    for (uint32_t y = 0; y < half.height; ++y)
        for (uint32_t x = 0; x < half.width; ++x)
            half.texels[size_t(y) * half.width + x] =
                BoxTexel(image, std::min(x * 2, image.width - 1), std::min(y * 2, image.height - 1));
    return half;
}

// Gives the plain order that WriteFile expects: texels row by row for A8R8G8B8, otherwise blocks
// row by row, with 8 bytes each for DXT1 and 16 for DXT5.
std::vector<uint8_t> Encode(const Image& image, Format format)
{
    if (format == Format::A8R8G8B8)
    {
        std::vector<uint8_t> bytes(image.texels.size() * 4);
        for (size_t i = 0; i < image.texels.size(); ++i)
            Common::StoreLittle<uint32_t>(bytes.data() + i * 4, image.texels[i]);
        return bytes;
    }
    // Partly covered blocks count as whole ones, so a width of 6 takes 2 blocks and a level of 1 x
    // 1 still takes one.
    const uint32_t across = std::max((image.width + 3) / 4, 1u);
    const uint32_t down = std::max((image.height + 3) / 4, 1u);
    const size_t blockBytes = format == Format::DXT1 ? 8 : 16;
    std::vector<uint8_t> bytes(size_t(across) * down * blockBytes);
    for (uint32_t by = 0; by < down; ++by)
        for (uint32_t bx = 0; bx < across; ++bx)
        {
            uint32_t texels[16];
            // Texels beyond the image repeat its last column or row. In an image 6 wide the second
            // block reads columns 4, 5, 5, 5, so the padding brings no foreign colour into the
            // block's endpoints.
            for (uint32_t i = 0; i < 16; ++i)
                texels[i] = image.At(std::min(bx * 4 + i % 4, image.width - 1),
                                     std::min(by * 4 + i / 4, image.height - 1));
            uint8_t* out = bytes.data() + (size_t(by) * across + bx) * blockBytes;
            if (format == Format::DXT1)
            {
                uint8_t block[8];
                EncodeDXT1Block(texels, block);
                std::memcpy(out, block, 8);
            }
            else
            {
                uint8_t block[16];
                EncodeDXT5Block(texels, block);
                std::memcpy(out, block, 16);
            }
        }
    return bytes;
}

// ParseDDSHeader receives only a pointer and cannot know how much is behind it, so the size is
// tested first and the && keeps a short file from reaching it.
bool HeaderOfFile(const std::vector<uint8_t>& file, DDSHeader& header)
{
    return file.size() >= DDSHeader::kSize && ZorRenderer::ParseDDSHeader(file.data(), header);
}
} // namespace

// The names are matched exactly, in lower case, and format is left as it was when the result is
// false.
bool ParseFormat(const std::string& name, Format& format)
{
    if (name == "argb")
        format = Format::A8R8G8B8;
    else if (name == "dxt1")
        format = Format::DXT1;
    else if (name == "dxt5")
        format = Format::DXT5;
    else
        return false;
    return true;
}

uint32_t FourCCOf(Format format)
{
    switch (format)
    {
    case Format::DXT1:
        return Platform::Gpu::FORMAT_DXT1;
    case Format::DXT5:
        return Platform::Gpu::FORMAT_DXT5;
    case Format::A8R8G8B8:
        break;
    }
    return 0;
}

// With a wrong number of faces, file is left untouched. A wrong level count or size is found
// later, when file already holds the header and the levels before it, so its contents are of use
// only after true.
bool WriteFile(const FileDesc& desc, const std::vector<std::vector<std::vector<uint8_t>>>& faces,
               std::vector<uint8_t>& file, std::string& error)
{
    const DDSHeader header = HeaderOf(desc);
    const DDSLayout layout = ZorRenderer::GetDDSLayout(header);
    if (faces.size() != layout.faceCount)
    {
        error = "the file holds " + std::to_string(layout.faceCount) + " faces, " +
                std::to_string(faces.size()) + " were given";
        return false;
    }
    file.assign(DDSHeader::kSize, 0);
    StoreHeader(header, file.data());
    for (size_t face = 0; face < faces.size(); ++face)
    {
        if (faces[face].size() != desc.mipCount)
        {
            error = "face " + std::to_string(face) + " has " + std::to_string(faces[face].size()) +
                    " levels, not " + std::to_string(desc.mipCount);
            return false;
        }
        for (uint32_t level = 0; level < desc.mipCount; ++level)
        {
            const std::vector<uint8_t>& bytes = faces[face][level];
            // A level of another size would shift everything behind it, since ReadLevel locates
            // levels by adding up these same computed sizes.
            if (bytes.size() != ZorRenderer::GetDDSLevelBytes(header, layout, level))
            {
                error = "level " + std::to_string(level) + " holds " + std::to_string(bytes.size()) +
                        " bytes, not " + std::to_string(ZorRenderer::GetDDSLevelBytes(header, layout, level));
                return false;
            }
            const std::vector<uint8_t> stored =
                Retile(bytes, GeometryOf(header, layout, level), layout, true);
            file.insert(file.end(), stored.begin(), stored.end());
        }
    }
    return true;
}

// One level plus one for each halving of the longer edge until it is 1: 256 x 64 goes through
// eight halvings and gives 9. The shorter edge stays at 1 once it gets there.
uint32_t FullMipCount(uint32_t width, uint32_t height)
{
    uint32_t levels = 1;
    for (uint32_t edge = std::max(width, height); edge > 1; edge >>= 1)
        ++levels;
    return levels;
}

std::vector<std::vector<uint8_t>> EncodeLevels(const Image& image, Format format, uint32_t mipCount)
{
    if (mipCount == 0)
        mipCount = FullMipCount(image.width, image.height);
    std::vector<std::vector<uint8_t>> levels;
    Image current = image;
    // A mipCount above the full chain is not cut down; the extra levels repeat the 1 x 1 image.
    for (uint32_t level = 0; level < mipCount; ++level)
    {
        levels.push_back(Encode(current, format));
        // The next level is made from the unencoded texels, so the losses of DXT encoding do not
        // add up along the chain.
        current = Halve(current);
    }
    return levels;
}

// The image always has width x height texels. Where bytes is too short to hold a texel or its
// block, that texel stays 0 and no error is reported.
Image DecodeLevel(const std::vector<uint8_t>& bytes, Format format, uint32_t width, uint32_t height)
{
    Image image;
    image.width = width;
    image.height = height;
    image.texels.assign(size_t(width) * height, 0);
    if (format == Format::A8R8G8B8)
    {
        for (size_t i = 0; i < image.texels.size() && i * 4 + 4 <= bytes.size(); ++i)
            image.texels[i] = Common::LoadOrdered<uint32_t>(bytes.data() + i * 4, false);
        return image;
    }
    const uint32_t across = std::max((width + 3) / 4, 1u);
    const size_t blockBytes = format == Format::DXT1 ? 8 : 16;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
        {
            // Each texel finds and decodes its own block. In a level 8 wide, texel (5, 6) lies in
            // block column 1 of block row 1, so its offset is 3 blocks and its index within the
            // block is 2 * 4 + 1 = 9.
            const size_t offset = (size_t(y / 4) * across + x / 4) * blockBytes;
            if (offset + blockBytes > bytes.size())
                continue;
            uint32_t texels[16];
            if (format == Format::DXT1)
                DecodeDXT1Block(bytes.data() + offset, texels);
            else
                DecodeDXT5Block(bytes.data() + offset, texels);
            image.texels[size_t(y) * width + x] = texels[(y % 4) * 4 + x % 4];
        }
    return image;
}

std::vector<uint8_t> ReadLevel(const std::vector<uint8_t>& file, uint32_t face, uint32_t level)
{
    DDSHeader header;
    if (!HeaderOfFile(file, header) || level >= header.mipCount)
        return {};
    const DDSLayout layout = ZorRenderer::GetDDSLayout(header);
    if (face >= layout.faceCount)
        return {};
    // Each face holds a full chain of levels and takes the same number of bytes, so whole faces
    // are skipped first, then the larger levels of this face.
    uint64_t offset = DDSHeader::kSize + face * ZorRenderer::GetDDSFaceBytes(header, layout);
    for (uint32_t i = 0; i < level; ++i)
        offset += ZorRenderer::GetDDSLevelBytes(header, layout, i);
    const uint64_t size = ZorRenderer::GetDDSLevelBytes(header, layout, level);
    // The header may announce more than the file holds; a level that is cut short is returned as
    // empty rather than in part.
    if (offset + size > file.size())
        return {};
    const std::vector<uint8_t> stored(file.begin() + std::ptrdiff_t(offset),
                                      file.begin() + std::ptrdiff_t(offset + size));
    return Retile(stored, GeometryOf(header, layout, level), layout, false);
}

std::string Describe(const std::vector<uint8_t>& file)
{
    DDSHeader header;
    if (!HeaderOfFile(file, header))
        return "not a DDS file\n";
    const DDSLayout layout = ZorRenderer::GetDDSLayout(header);
    char line[256];
    std::string text;
    // The code's first character is in the lowest byte, so the bytes are taken from the bottom up;
    // the closing 0 makes them a string for %s.
    const char code[5] = {char(layout.format), char(layout.format >> 8), char(layout.format >> 16),
                          char(layout.format >> 24), 0};
    std::snprintf(line, sizeof(line), "size %u x %u, depth %u, mips %u, format %s, %u bits, faces %u%s%s\n",
                  header.width, header.height, header.depth, header.mipCount,
                  header.IsRgb() ? "A8R8G8B8" : code, layout.bits, layout.faceCount,
                  (header.pixelFlags & DDSHeader::kPixelFormatTiled) ? ", tiled" : "",
                  (header.pixelFlags & DDSHeader::kPixelFormatPrivate) ? ", private" : "");
    text += line;
    // mipCount comes from the file, so the limit of 32 keeps a damaged header from producing
    // endless lines.
    for (uint32_t level = 0; level < header.mipCount && level < 32; ++level)
    {
        std::snprintf(line, sizeof(line), "level %u: %llu bytes, tiles of %u\n", level,
                      static_cast<unsigned long long>(ZorRenderer::GetDDSLevelBytes(header, layout, level)),
                      ZorRenderer::GetDDSTileSize(layout, level));
        text += line;
    }
    // The header plus all faces, for comparison with the real size: a smaller file has been cut
    // short, a larger one carries extra bytes.
    const uint64_t expected =
        DDSHeader::kSize + layout.faceCount * ZorRenderer::GetDDSFaceBytes(header, layout);
    std::snprintf(line, sizeof(line), "file %zu bytes, levels announce %llu\n", file.size(),
                  static_cast<unsigned long long>(expected));
    text += line;
    return text;
}
} // namespace DDSTool

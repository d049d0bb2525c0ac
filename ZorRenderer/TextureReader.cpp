// The DDS level reader: header checks, the quality rule, the texture's shape, and the level
// copier (plain and tiled layouts) that fills update blocks for the render thread.
#include "ZorRenderer/TextureReader.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "Common/Assert.h"
#include "Common/Logger.h"
#include "Common/Stream/IOSTreamBase.h"
#include "Common/Utils/ByteOrder.h"
#include "ZorRenderer/Bucket.h"
#include "ZorRenderer/BufferReference.h"
#include "ZorRenderer/DDSReader.h"
#include "ZorRenderer/DX9/DX9Format.h"
#include "ZorRenderer/InputLayout.h"
#include "ZorRenderer/InputLayoutTree.h"
#include "ZorRenderer/RenderThread.h"
#include "ZorRenderer/Texture.h"

namespace ZorRenderer
{
namespace
{
// Turns an open DDS file into update blocks for the render thread. LoadDDS parses and checks the
// header, applies the quality rule, shapes the buffer reference, and then has CopyFace walk the
// levels of each face, reading every level through the plain or the tiled copier. The decisions
// travel in one LevelCopy, and all faces share one cursor that only moves forward, so faces,
// levels and rows must be visited in file order. When the caller supplies a block, one level is
// read into it and nothing is queued. CreateTextureFromMemory is a separate way in that queues
// ready pixels as a single level.
constexpr uint32_t kMaxDimension = 65536;
// The depth ends up in a 16-bit field of the buffer reference, and this is the largest value that
// survives the cast.
constexpr uint32_t kMaxDepth = 65535;
constexpr uint32_t kFileTileSize = 256;

uint32_t Field(const unsigned char* bytes, uint32_t offset)
{
    return Common::LoadOrdered<uint32_t>(bytes + offset, false);
}

uint32_t RoundUp(uint32_t value, uint32_t block)
{
    // Rounds up to a multiple of block, which must not be 0: 5 with a block of 4 gives 8.
    return (value + block - 1) / block * block;
}

// A level's edge in the file: halved per level, never below the block dimension.
uint32_t LevelEdge(uint32_t edge, uint32_t level, uint32_t block)
{
    // Shifting a 32-bit value by 32 or more is undefined in C++, hence the test.
    const uint32_t halved = level < 32 ? edge >> level : 0;
    // The floor of 1 comes before the rounding, because 0 would round to 0. An edge of 10 at level
    // 2 is halved to 2 and stored as 4 with a block of 4.
    return RoundUp(std::max(halved, 1u), block);
}

uint32_t LevelDepth(const DDSHeader& header, uint32_t level)
{
    // Cube files are counted face by face, so a depth in their header does not multiply the level
    // size.
    if (header.depth == 0 || header.IsCube())
        return 1;
    return std::max(level < 32 ? header.depth >> level : 0, 1u);
}

// A part of a level, in that level's texels.
struct Region
{
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t z = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t depth = 1;
    // The mip level that the start and size are measured at; HalveRegion raises it along with each
    // halving.
    uint32_t level = 0;
};

// Keeps a region inside an extent: a size no larger than it, a start that leaves it inside.
void ClampSpan(uint32_t& start, uint32_t& size, uint32_t extent)
{
    // The size is cut first so that extent - size cannot wrap below zero. With an extent of 100, a
    // start of 90 and a size of 20 become a start of 80 and a size of 20.
    size = std::min(size, extent);
    start = std::min(start, extent - size);
}

Region ClampRegion(Region region, uint32_t width, uint32_t height, uint32_t depth)
{
    ClampSpan(region.x, region.width, width);
    ClampSpan(region.y, region.height, height);
    ClampSpan(region.z, region.depth, std::max(depth, 1u));
    // The depth multiplies the byte count and drives the slice loops, so 0 would copy nothing.
    region.depth = std::max(region.depth, 1u);
    return region;
}

// One level down: starts halved and aligned to the block, sizes halved (not below the block).
void HalveRegion(Region& region, uint32_t block)
{
    // With a block of 4, a start of 20 is halved to 10 and aligned down to 8, so that it still
    // falls on a block edge.
    region.x = region.x / 2 / block * block;
    region.y = region.y / 2 / block * block;
    region.z = region.z / 2;
    // A compressed level stores whole blocks even when its picture is smaller, so the size stops
    // at one block.
    region.width = std::max(region.width / 2, block);
    region.height = std::max(region.height / 2, block);
    // A depth of 1 is kept, as halving it would give 0; 3 becomes 1.
    if (region.depth != 1)
        region.depth /= 2;
    ++region.level;
}

uint64_t RegionBytes(const Region& region, uint32_t bits)
{
    // The first factor is widened so that the product does not wrap in 32 bits. bits is per texel:
    // 256 x 256 x 1 at 4 bits is 32768 bytes.
    return uint64_t(region.width) * region.height * region.depth * bits / 8;
}

// Reads at absolute offsets of the stream, in increasing order, skipping what lies between.
class DDSCursor
{
public:
    explicit DDSCursor(IOSTreamBase& stream) : m_stream(stream) {}

    bool SeekTo(uint64_t target)
    {
        // Skip only goes forward, so a target behind the position is refused and the stream is
        // left where it is.
        if (target < m_position)
            return false;
        for (uint64_t left = target - m_position; left != 0;)
        {
            // Skip is given a 32-bit count, so a long distance is covered in steps of at most
            // 0x40000000 bytes.
            const uint32_t step = uint32_t(std::min<uint64_t>(left, 0x40000000u));
            m_stream.Skip(step);
            left -= step;
        }
        m_position = target;
        return true;
    }
    bool ReadAt(uint64_t offset, unsigned char* destination, uint32_t length)
    {
        if (!SeekTo(offset) || !m_stream.ReadExact(destination, length))
            return false;
        // Advanced only after a full read. After a failed one the position no longer describes the
        // stream, and the callers give up the load.
        m_position += length;
        return true;
    }
    // Records where the stream already stands and moves nothing.
    void Start(uint64_t position) { m_position = position; }

private:
    IOSTreamBase& m_stream;
    uint64_t m_position = 0;
};

// Everything the level copier needs, decided by LoadDDS.
struct LevelCopy
{
    const TextureLoadRequest* request = nullptr;
    RenderThread* thread = nullptr;
    BufferReference* reference = nullptr;
    DDSHeader header;
    DDSLayout layout;
    // Bytes of one face with its whole mip chain, which is the distance between two faces in the
    // file.
    uint64_t faceBytes = 0;
    // File levels, both ends included. They differ from the texture's own levels when the quality
    // rule leaves out the top ones.
    uint32_t firstLoad = 0;
    uint32_t lastLoad = 0;
    Region source;
    // Its level counts the texture's levels, while the source's counts the file's.
    Region destination;
};

// The shape of one file level.
struct LevelShape
{
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t depth = 1;
    // Equal to the block size when the level is stored plainly.
    uint32_t tile = 1;
    uint64_t start = 0; // offset of the level in the file
};

LevelShape ShapeOf(const LevelCopy& copy, uint64_t faceStart, uint32_t level)
{
    LevelShape shape;
    shape.width = LevelEdge(copy.header.width, level, copy.layout.blockSize);
    shape.height = LevelEdge(copy.header.height, level, copy.layout.blockSize);
    shape.depth = LevelDepth(copy.header, level);
    shape.tile = GetDDSTileSize(copy.layout, level);
    shape.start = faceStart;
    // Levels lie one after another, so the start is the sum of those before it. For a 512 x 512
    // file at 4 bits, level 2 starts 131072 + 32768 = 163840 bytes into its face.
    for (uint32_t i = 0; i < level; ++i)
        shape.start += GetDDSLevelBytes(copy.header, copy.layout, i);
    return shape;
}

// Plain layout: block rows of the region, one after another, slice by slice.
bool CopyPlain(DDSCursor& cursor, const LevelShape& level, const Region& region, uint32_t bits,
               uint32_t block, unsigned char* destination)
{
    const uint32_t rows = region.height / block;
    // The bytes of one row of blocks: 64 texels across with a block of 4 at 4 bits are 128 bytes,
    // or 16 blocks of 8.
    const uint32_t rowBytes = region.width * block * bits / 8;
    const uint64_t fileRow = uint64_t(level.width) * block * bits / 8;
    // Rows as wide as the level lie next to each other in the file, so a whole slice can go in one
    // read.
    const bool wholeRows = region.x == 0 && region.width == level.width;
    for (uint32_t slice = 0; slice < region.depth; ++slice)
    {
        // The offset is summed in texels and turned into bytes at the end. A block holds block *
        // block texels, so x = 8 with a block of 4 adds 2 * 16 = 32 texels, which is 16 bytes at 4
        // bits.
        const uint64_t sliceStart =
            level.start + (uint64_t(region.z + slice) * level.height * level.width +
                           uint64_t(level.width) * region.y + uint64_t(region.x / block) * block * block) *
                              bits / 8;
        unsigned char* out = destination + uint64_t(slice) * rows * rowBytes;
        if (wholeRows)
        {
            if (!cursor.ReadAt(sliceStart, out, rows * rowBytes))
                return false;
            continue;
        }
        // A narrower region steps by the file's full row on the reading side and by its own row on
        // the writing side, so the destination has no gaps.
        for (uint32_t row = 0; row < rows; ++row)
            if (!cursor.ReadAt(sliceStart + row * fileRow, out + uint64_t(row) * rowBytes, rowBytes))
                return false;
    }
    return true;
}

// Tiled layout: square tiles, tile rows top to bottom, tiles left to right, each tile as its
// block rows; block row k of a tile goes to block row k of its tile row in the destination.
bool CopyTiled(DDSCursor& cursor, const LevelShape& level, const Region& region, uint32_t bits,
               uint32_t block, unsigned char* destination, uint64_t destinationBytes)
{
    const uint32_t tile = level.tile;
    const uint32_t tileRows = region.height / tile;
    const uint32_t tilesAcross = region.width / tile;
    // Only whole tiles are copied, so what they do not cover is zeroed first. A region 640 wide
    // with tiles of 256 gets two tiles across, and its last 128 columns stay 0.
    if (tileRows * tile != region.height || tilesAcross * tile != region.width)
        std::memset(destination, 0, destinationBytes);
    // A region smaller than one tile is no failure: the block keeps its zeros and the load goes
    // on.
    if (tileRows == 0 || tilesAcross == 0)
    {
        LogMessage(LOG_POS, "Can't load block below tile size : %u", kFileTileSize);
        return true;
    }
    // One block row of a single tile: a tile of 256 with a block of 4 at 4 bits gives 512 bytes,
    // and there are 64 such rows in the tile.
    const uint32_t tileRowBytes = tile * block * bits / 8;
    const uint32_t blockRowsPerTile = tile / block;
    const uint64_t destinationRow = uint64_t(region.width) * block * bits / 8;
    for (uint32_t slice = 0; slice < region.depth; ++slice)
        for (uint32_t tileRow = 0; tileRow < tileRows; ++tileRow)
            for (uint32_t column = 0; column < tilesAcross; ++column)
            {
                // The region's start is rounded down to a whole tile. Each tile to the left adds
                // tile * tile texels, as a tile's data is stored in one piece.
                const uint64_t tileStart =
                    level.start + (uint64_t(region.z + slice) * level.height * level.width +
                                   uint64_t(region.y / tile + tileRow) * tile * level.width +
                                   uint64_t(region.x / tile + column) * tile * tile) *
                                      bits / 8;
                for (uint32_t k = 0; k < blockRowsPerTile; ++k)
                {
                    // The block row in the destination, slices included: in the first slice, tile
                    // row 1 and k = 3 with 64 block rows per tile give row 67.
                    const uint64_t row =
                        uint64_t(slice) * (region.height / block) + uint64_t(tileRow) * blockRowsPerTile + k;
                    // Tiles side by side share destination rows, so each column is shifted by one
                    // tile's row length.
                    unsigned char* out = destination + row * destinationRow + uint64_t(column) * tileRowBytes;
                    if (!cursor.ReadAt(tileStart + uint64_t(k) * tileRowBytes, out, tileRowBytes))
                        return false;
                }
            }
    return true;
}

bool IsWholeLevel(const BufferReference& reference, const Region& destination, bool volume)
{
    // Halves a size of the reference down to the destination's level, not below 1.
    const auto edge = [&](uint32_t size)
    { return std::max(destination.level < 32 ? size >> destination.level : 0, 1u); };
    const uint32_t width = edge(reference.m_width);
    const uint32_t height = edge(reference.m_height);
    const uint32_t depth = edge(std::max<uint32_t>(reference.m_depth, 1));
    const bool equal =
        destination.width == width && destination.height == height && (!volume || destination.depth == depth);
    // A size beyond the level counts as whole too. A 2 x 2 level of a block format arrives as a 4
    // x 4 region, since regions are not halved below a block.
    return equal || destination.width > width || destination.height > height ||
           (volume && destination.depth > depth);
}

// The block a level goes into: the caller's, or one from the render thread.
BufferUpdatePtr TakeBlock(const LevelCopy& copy, const Region& destination, uint64_t bytes, uint32_t face)
{
    // The destination's kind decides: a 2D file level may fill one slice of a volume.
    const bool volume = (copy.reference->m_flags & BBF_RESOURCE_VOLUME) != 0;
    // Block lengths are passed as 32-bit values; the null makes CopyFace log and fail.
    if (bytes > 0xFFFFFFFFu)
        return nullptr;
    if (IsWholeLevel(*copy.reference, destination, volume))
        return RenderThread::AllocBufferUpdate(copy.reference, uint32_t(bytes), 0,
                                               uint16_t(destination.level), uint16_t(face));
    const BufferRegion rectangle{destination.x,     destination.y,      destination.z,
                                 destination.width, destination.height, destination.depth};
    return RenderThread::AllocTextureUpdate(copy.reference, rectangle, nullptr, uint16_t(destination.level),
                                            uint16_t(face));
}

enum class FaceResult
{
    Done,
    Stopped, // the caller's block was filled
    Failed,
};

FaceResult CopyFace(LevelCopy& copy, DDSCursor& cursor, uint32_t faceIndex)
{
    const TextureLoadRequest& request = *copy.request;
    const uint32_t block = copy.layout.blockSize;
    const uint32_t bits = copy.layout.bits;
    // faceIndex is the face's place in the file, whereas layout.faces gives the cube face it
    // belongs to. In a file with faces 0 and 2 alone, index 1 is face 2.
    const uint64_t faceStart = DDSHeader::kSize + uint64_t(faceIndex) * copy.faceBytes;
    const uint32_t face = copy.layout.faces[faceIndex];
    // Each face works on copies, because the loops halve both regions and the next face has to
    // start from the full ones.
    Region source = copy.source;
    Region destination = copy.destination;
    // Brings the source down to the first level loaded. A region given at level 1 with a first
    // level of 3 is halved for levels 1 and 2 but not for level 0, which lies above it.
    for (uint32_t level = 0; level < copy.firstLoad; ++level)
        if (level >= source.level)
            HalveRegion(source, block);
    for (uint32_t level = copy.firstLoad; level <= copy.lastLoad; ++level)
    {
        // The texture may have fewer levels than the file, so the walk ends once its levels are
        // filled.
        if (destination.level >= copy.reference->m_level)
            break;
        const LevelShape shape = ShapeOf(copy, faceStart, level);
        // Clamped into a separate region, so that the source goes on being halved from its own
        // unclamped values.
        const Region region = ClampRegion(source, shape.width, shape.height, shape.depth);
        const uint64_t bytes = RegionBytes(region, bits);
        BufferUpdatePtr owned;
        BufferUpdate* target = request.block;
        if (target)
        {
            // A caller's block has to match the level region exactly; even a larger one is
            // refused.
            if (target->length != bytes)
            {
                Common::EngineAssert(LOG_POS, "Uncorrect capacity for manual texture loading");
                return FaceResult::Failed;
            }
        }
        else
        {
            owned = TakeBlock(copy, destination, bytes, face);
            if (!owned || owned->length < bytes)
            {
                LogMessage(LOG_POS, "No block for level %u of a %u x %u texture", destination.level,
                           copy.reference->m_width, copy.reference->m_height);
                return FaceResult::Failed;
            }
            target = owned.get();
        }
        // Added up in 64 bits and held at the 32-bit maximum instead of wrapping.
        copy.reference->m_size = uint32_t(std::min<uint64_t>(copy.reference->m_size + bytes, 0xFFFFFFFFu));
        // Tiles shrink with the levels until they are a single block, and from there on the level
        // is read plainly. A tile of 256 reaches 4 at level 6.
        const bool tiled = shape.tile > block;
        const bool read = tiled ? CopyTiled(cursor, shape, region, bits, block, target->data, bytes)
                                : CopyPlain(cursor, shape, region, bits, block, target->data);
        if (!read)
        {
            LogMessage(LOG_POS, "DDS file ends inside level %u", level);
            return FaceResult::Failed;
        }
        // The block holds one level of one face, so the load ends here and the caller keeps the
        // data.
        if (request.block)
            return FaceResult::Stopped;
        // Set before each UpdateBuffer so that the block is queued with the query of this load in
        // place.
        copy.thread->SetQuery(request.query);
        // Ownership moves to the render thread here; target points into the same block and must
        // not be used afterwards.
        copy.thread->UpdateBuffer(std::move(owned));
        // Source and destination go down together, which keeps each file level paired with the
        // right texture level.
        HalveRegion(source, block);
        HalveRegion(destination, block);
    }
    return FaceResult::Done;
}

// Sizes a file must have before anything is read of its levels; false (logged) when refused.
bool CheckHeader(const DDSHeader& header, const DDSLayout& layout, IOSTreamBase& stream)
{
    if (header.mipCount == 0)
    {
        Common::EngineAssert(LOG_POS, "Bad DDS file");
        return false;
    }
    if (header.width == 0 || header.height == 0 || header.width > kMaxDimension ||
        header.height > kMaxDimension || header.depth > kMaxDepth)
    {
        LogMessage(LOG_POS, "DDS file of %u x %u x %u refused", header.width, header.height, header.depth);
        return false;
    }
    // A full chain has as many levels as the largest size has bits: 256 gives 9, from 256 down to
    // 1. With sizes up to 65536 this limits a file to 17 levels.
    const uint32_t largest = std::max({header.width, header.height, header.depth});
    if (header.mipCount > uint32_t(std::bit_width(largest)))
    {
        LogMessage(LOG_POS, "DDS file of %u x %u announces %u mips", header.width, header.height,
                   header.mipCount);
        return false;
    }
    if (header.IsRgb() && header.rgbBitCount != 32)
    {
        Common::EngineAssert(LOG_POS, "Alpha channel is needed for RGB (RGB unsupported on D3D10)");
        return false;
    }
    // Runs for tiled files alone, as plain ones have a tile equal to the block. A tiled file 1000
    // wide is refused, because 1000 is no multiple of 256.
    if (layout.tileSize > layout.blockSize &&
        (header.width % layout.tileSize != 0 || header.height % layout.tileSize != 0))
    {
        LogMessage(LOG_POS, "Tiled DDS file of %u x %u is not made of %u tiles", header.width, header.height,
                   layout.tileSize);
        return false;
    }
    const uint64_t announced =
        DDSHeader::kSize + uint64_t(layout.faceCount) * GetDDSFaceBytes(header, layout);
    const int size = stream.GetSize();
    // A negative size skips this check; a file that is too short then shows up as a failed read in
    // the copiers.
    if (size >= 0 && uint64_t(size) < announced)
    {
        LogMessage(LOG_POS, "DDS file of %d bytes is shorter than the %llu bytes its header announces", size,
                   static_cast<unsigned long long>(announced));
        return false;
    }
    return true;
}

bool ReadHeader(const TextureLoadRequest& request, DDSHeader& header)
{
    unsigned char bytes[DDSHeader::kSize];
    const bool read = request.peekRead ? request.stream->ReadBlock(bytes, DDSHeader::kSize)
                                       : request.stream->ReadExact(bytes, DDSHeader::kSize);
    if (!read || !ParseDDSHeader(bytes, header))
    {
        request.stream->ReleaseCache();
        return false;
    }
    return true;
}

// The quality rule: top levels skipped, and the levels kept.
void ApplyQuality(const TextureLoadRequest& request, const DDSHeader& header, uint32_t& skip, uint32_t& limit)
{
    skip = 0;
    limit = header.mipCount;
    // Top levels are dropped only when a whole texture is created with the default level range. An
    // explicit range, region or tile counts in file levels, and a single level leaves nothing to
    // drop.
    if (!request.create || request.firstLevel != 0 || request.lastLevel != 0 || request.region ||
        request.tile || header.mipCount < 2)
        return;
    skip = Bucket::GetTextureQuality();
    // Steps back until both sides keep at least 8 texels. A 64 x 16 file with a quality of 3 has
    // heights of 2, 4 and 8 at skips 3, 2 and 1, so it ends with a skip of 1.
    while (skip > 0 && (skip >= 32 || (header.width >> skip) < 8 || (header.height >> skip) < 8))
        --skip;
    // A file no deeper than the skip keeps its last level.
    skip = std::min(skip, header.mipCount - 1);
    // A limit of 0 means none, and the file's own count stays.
    if (Bucket::GetMipLevelLimit() != 0)
        limit = Bucket::GetMipLevelLimit();
}

// The reference's shape and layout when creating; false (logged) when its layout holds
// another format.
bool CreateShape(const TextureLoadRequest& request, const DDSHeader& header, const DDSLayout& layout,
                 uint32_t skip, uint32_t limit, uint32_t& levels)
{
    BufferReference& reference = *request.texture->m_pRef;
    levels = header.mipCount;
    if (!request.create)
        return true;
    // The reference takes the size of the first level kept: 1024 with a skip of 2 becomes 256.
    reference.m_width = header.width >> skip;
    reference.m_height = header.height >> skip;
    reference.m_depth = uint16_t(header.depth);
    levels = std::min(header.mipCount - skip, limit);
    if (levels == 0)
        levels = 1;
    reference.m_level = uint16_t(levels);
    // CopyFace adds the bytes of each level, so a reload has to start from 0.
    reference.m_size = 0;
    // The three shape flags are cleared before the new one is set; otherwise a volume reloaded as
    // a flat texture would carry both.
    reference.m_flags =
        (reference.m_flags & ~uint32_t(BBF_RESOURCE_2D | BBF_RESOURCE_VOLUME | BBF_RESOURCE_CUBE)) |
        BBF_RESOURCE_TEXTURE | layout.resourceFlags;
    if (reference.m_pLayout)
    {
        // A layout from an earlier load is kept and compared by bits per element only, so a format
        // of equal size passes.
        if (reference.m_pLayout->GetElementCount() == 0 ||
            InputLayout::GetElementBits(reference.m_pLayout->GetElement(0)) != layout.bits)
        {
            Common::EngineAssert(LOG_POS,
                                 "Invalid InputLayout : Format has change between loading/reloading ?");
            return false;
        }
        return true;
    }
    const InputElementDesc element =
        InputElementDesc::Make(request.texture->GetName(), int32_t(layout.format), 1);
    reference.m_pLayout = InputLayoutTree::GetInstance().GetLayout(&element, 1);
    return true;
}

Region SourceRegion(const TextureLoadRequest& request, const DDSHeader& header)
{
    const uint32_t depth = std::max(header.depth, 1u);
    if (!request.region)
        return Region{0, 0, 0, header.width, header.height, depth, 0};
    const TextureRegion& given = *request.region;
    Region region{given.x, given.y, given.z, given.width, given.height, given.depth, given.level};
    region = ClampRegion(region, header.width, header.height, depth);
    region.level = std::min(region.level, header.mipCount);
    return region;
}

Region DestinationRegion(const TextureLoadRequest& request, const Region& source)
{
    const BufferReference& reference = *request.texture->m_pRef;
    Region region = source;
    if (request.tile)
    {
        const TextureRegion& tile = *request.tile;
        region = Region{tile.x, tile.y, tile.z, tile.width, tile.height, tile.depth, tile.level};
    }
    // Clamped to the reference and not to the file. When the quality rule skips two levels of a
    // 1024 file, the reference is 256 wide and the destination is cut to 256, the same size the
    // source reaches after two halvings.
    return ClampRegion(region, std::max(reference.m_width, 1u), std::max(reference.m_height, 1u),
                       std::max<uint32_t>(reference.m_depth, 1));
}

RenderThread* ThreadOf(const TextureLoadRequest& request)
{
    return request.bucket ? &request.bucket->GetOwner() : RenderThread::GetInstance();
}
} // namespace

bool ParseDDSHeader(const unsigned char* bytes, DDSHeader& header)
{
    // Reset first, so a buffer without the "DDS " mark leaves a default header behind.
    header = DDSHeader();
    if (std::memcmp(bytes, "DDS ", 4) != 0)
        return false;
    // The offsets count from the start of the file, the four bytes of the mark included. Fields
    // the loader has no use for are not kept.
    header.height = Field(bytes, 12);
    header.width = Field(bytes, 16);
    header.depth = Field(bytes, 24);
    header.mipCount = Field(bytes, 28);
    header.pixelFlags = Field(bytes, 80);
    header.fourCC = Field(bytes, 84);
    header.rgbBitCount = Field(bytes, 88);
    header.caps2 = Field(bytes, 112);
    return true;
}

DDSLayout GetDDSLayout(const DDSHeader& header)
{
    DDSLayout layout;
    const bool tiled = (header.pixelFlags & DDSHeader::kPixelFormatTiled) != 0;
    if (header.IsRgb())
    {
        // Uncompressed files have a block and a tile of one texel, so they take the plain path
        // even when the tiled flag is set.
        layout.format = Platform::Gpu::FORMAT_A8R8G8B8;
        layout.bits = 32;
        layout.blockSize = 1;
        layout.tileSize = 1;
    }
    else
    {
        layout.format = header.fourCC;
        // Bits per texel: DXT1 packs 16 texels into 8 bytes, which is 4 bits. Every other code is
        // counted as 8 bits, or 16 bytes a block.
        layout.bits = header.fourCC == Platform::Gpu::FORMAT_DXT1 ? 4 : 8;
        layout.blockSize = 4;
        // Replaces the third character of the code with L, so DXT5 becomes DXL5. The bits above
        // are taken from the code as the file has it.
        if (header.pixelFlags & DDSHeader::kPixelFormatPrivate)
            layout.format = (layout.format & ~0x00FF0000u) | (uint32_t('L') << 16);
        layout.tileSize = tiled ? kFileTileSize : 4;
    }
    if (header.IsCube())
    {
        layout.resourceFlags = BBF_RESOURCE_2D | BBF_RESOURCE_CUBE;
        // Counted from the header's face bits, since a cube file may hold only some of the six.
        // The faces are listed in ascending order, which is the order they are read in.
        layout.faceCount = 0;
        for (uint32_t face = 0; face < 6; ++face)
            if (header.caps2 & (DDSHeader::kCaps2FirstFace << face))
                layout.faces[layout.faceCount++] = uint8_t(face);
    }
    else
        layout.resourceFlags = header.depth != 0 ? BBF_RESOURCE_VOLUME : BBF_RESOURCE_2D;
    return layout;
}

uint64_t GetDDSLevelBytes(const DDSHeader& header, const DDSLayout& layout, uint32_t level)
{
    // Uses the rounded edges: a 10 x 10 level with a block of 4 at 4 bits counts as 12 x 12, or 72
    // bytes.
    return uint64_t(LevelEdge(header.width, level, layout.blockSize)) *
           LevelEdge(header.height, level, layout.blockSize) * LevelDepth(header, level) * layout.bits / 8;
}

uint64_t GetDDSFaceBytes(const DDSHeader& header, const DDSLayout& layout)
{
    uint64_t bytes = 0;
    for (uint32_t level = 0; level < header.mipCount && level < 32; ++level)
        bytes += GetDDSLevelBytes(header, layout, level);
    return bytes;
}

uint32_t GetDDSTileSize(const DDSLayout& layout, uint32_t level)
{
    // The tile halves with the level but not below a block: 256 gives 32 at level 3, and 4 from
    // level 6 on.
    return std::max(level < 32 ? layout.tileSize >> level : 0, layout.blockSize);
}

bool LoadDDS(const TextureLoadRequest& request)
{
    if (!request.texture || !request.texture->m_pRef || !request.stream)
        return false;
    DDSHeader header;
    if (!ReadHeader(request, header))
        return false;
    const DDSLayout layout = GetDDSLayout(header);
    if (!CheckHeader(header, layout, *request.stream))
        return false;
    RenderThread* thread = ThreadOf(request);
    // Tested before CreateShape, so a load that cannot be queued leaves the reference's shape
    // alone.
    if (!thread)
    {
        LogMessage(LOG_POS, "No render thread to load a texture");
        return false;
    }
    uint32_t skip = 0;
    uint32_t limit = 0;
    ApplyQuality(request, header, skip, limit);
    uint32_t levels = 0;
    if (!CreateShape(request, header, layout, skip, limit, levels))
        return false;

    LevelCopy copy;
    copy.request = &request;
    copy.thread = thread;
    copy.reference = request.texture->m_pRef;
    copy.header = header;
    copy.layout = layout;
    copy.faceBytes = GetDDSFaceBytes(header, layout);
    // CheckHeader has refused a count of 0, so this cannot wrap.
    const uint32_t last = header.mipCount - 1;
    const uint32_t firstLevel = std::min(request.firstLevel, last);
    // A last level of 0 stands for the end of the chain, so a request of 0 to 0 loads every level.
    const uint32_t lastLevel = request.lastLevel == 0 ? last : std::min(request.lastLevel, last);
    copy.firstLoad = firstLevel + skip;
    // The sum may reach one level past the texture's last. With 11 file levels, a skip of 2 and a
    // limit of 3 it gives 5, and CopyFace stops before level 5 because the texture's three levels
    // are full.
    copy.lastLoad = std::min(lastLevel, firstLevel + skip + levels);
    copy.source = SourceRegion(request, header);
    copy.destination = DestinationRegion(request, copy.source);

    DDSCursor cursor(*request.stream);
    // Offsets count from the start of the file, so the cursor begins just behind the header.
    cursor.Start(DDSHeader::kSize);
    bool loaded = true;
    for (uint32_t face = 0; face < layout.faceCount && loaded; ++face)
    {
        const FaceResult result = CopyFace(copy, cursor, face);
        loaded = result != FaceResult::Failed;
        if (result == FaceResult::Stopped)
            break;
    }
    if (!loaded)
        return false;
    // Skips the levels that were not loaded, so the stream is left behind the last face. A load
    // into a caller's block stays where its level ended.
    if (!request.block)
        cursor.SeekTo(DDSHeader::kSize + uint64_t(layout.faceCount) * copy.faceBytes);
    // Reached only when no face failed, and after the blocks have been queued.
    thread->UpdateBufferStatus(copy.reference, BUFFER_STATUS_READY);
    return true;
}

bool CreateTextureFromMemory(RenderThread& thread, Texture* texture, const void* pixels, uint32_t width,
                             uint32_t height, uint32_t format)
{
    if (!texture || !texture->m_pRef)
    {
        Common::EngineAssert(LOG_POS, "Buffer reference must be reserved");
        return false;
    }
    BufferReference& reference = *texture->m_pRef;
    // This path shapes a new texture and rewrites its size and level count, so a reference that
    // already has a device side is refused.
    if (reference.HasDeviceSide())
    {
        Common::EngineAssert(LOG_POS, "Texture already created => use update texture instead");
        return false;
    }
    // Widened before multiplying: 256 x 256 at 32 bits gives 262144 bytes.
    const uint64_t bytes = uint64_t(width) * GetFormatBitSize(format) * height / 8;
    // The zero test catches an empty size as well as a format whose bit size is 0; the upper bound
    // keeps the casts to 32 bits below exact.
    if (!pixels || bytes == 0 || bytes > 0xFFFFFFFFu)
    {
        LogMessage(LOG_POS, "Texture of %u x %u in format %u refused", width, height, format);
        return false;
    }
    reference.m_width = width;
    reference.m_height = height;
    reference.m_depth = 0;
    reference.m_level = 1;
    reference.m_flags |= BBF_RESOURCE_TEXTURE | BBF_RESOURCE_2D;
    reference.m_size = uint32_t(bytes);
    // A layout set earlier is kept as it is, and the format then matters only for the byte count.
    if (!reference.m_pLayout)
    {
        const InputElementDesc element = InputElementDesc::Make(texture->GetName(), int32_t(format), 1);
        reference.m_pLayout = InputLayoutTree::GetInstance().GetLayout(&element, 1);
    }
    BufferUpdatePtr block = RenderThread::AllocBufferUpdate(&reference, uint32_t(bytes), 0, 0, 0);
    if (!block)
        return false;
    // The pixels are copied without row padding, so the source rows must be tightly packed. The
    // caller may free them once the function returns.
    std::memcpy(block->data, pixels, size_t(bytes));
    thread.UpdateBuffer(std::move(block));
    return true;
}
} // namespace ZorRenderer

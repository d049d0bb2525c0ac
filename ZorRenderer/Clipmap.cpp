// Clipmap: the setup, the level computation, the two textures, the uploads of the pyramid and
// the windows, the constants and the stored form.
#include "ZorRenderer/Clipmap.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "Common/Assert.h"
#include "Common/Logger.h"
#include "Common/Serialization/SerializationManager.h"
#include "ZorRenderer/Bucket.h"
#include "ZorRenderer/BufferReference.h"
#include "ZorRenderer/DDSReader.h"
#include "ZorRenderer/InputLayoutTree.h"
#include "ZorRenderer/PropertyVisitor.h"
#include "ZorRenderer/RenderThread.h"
#include "ZorRenderer/Texture.h"

namespace ZorRenderer
{
namespace
{
constexpr int32_t kFormatTwoValues = 115;
constexpr int32_t kFormatOneValue = 21;
constexpr int32_t kFormatFloat = 114;

// The shared layout of one element named after the texture's slot.
void GiveLayout(Texture& texture, int32_t format)
{
    BufferReference* reference = texture.m_pRef;
    // The layout belongs to the buffer reference and is given once; a second call leaves the first
    // in place.
    if (reference->m_pLayout)
    {
        ENGINE_ASSERT(false, "InputLayout already set !");
        return;
    }
    const InputElementDesc element = InputElementDesc::Make(texture.GetName(), format, 1, 0);
    reference->m_pLayout = InputLayoutTree::GetInstance().GetLayout(&element, 1);
}

// Writes value (size bytes, the expected item size) into the named element of the block, when
// the block's layout has it; true when written.
bool WriteElement(PropertyBufferBlock& block, const char* name, const void* value, uint32_t size)
{
    uint32_t offset = 0;
    uint32_t item = 0;
    // The element is asked for twice: with true for the size of one item, with false for the size
    // of the whole element. An item size of 0 means the layout has no such name, which callers
    // treat as nothing written.
    block.layout->GetOffsetAndSize(name, true, offset, item);
    if (item == 0)
        return false;
    uint32_t total = 0;
    block.layout->GetOffsetAndSize(name, false, offset, total);
    if (item != size)
        ENGINE_ASSERT(false, "Size of element is not valid !");
    // The copy is limited to the element's own size, so a value of the wrong size cannot spill
    // into the next element.
    const uint32_t written = std::min(size, total);
    // The sum is made in 64 bits so that a large offset cannot wrap and pass the test.
    if (uint64_t(offset) + written > block.size)
        return false;
    std::memcpy(block.data + offset, value, written);
    return true;
}
} // namespace

void Clipmap::Setup(const char* path, uint32_t width, uint32_t height, uint32_t depth, uint32_t mipCount,
                    int32_t format, uint32_t windowSize)
{
    // The depth is only checked here and is not stored; the rest of the class works in width and
    // height.
    if (depth > 1)
        Common::EngineAssert(LOG_POS, "Don't manage volume texture clipmap.");
    SetSourcePath(path);
    m_sourceWidth = width;
    m_sourceHeight = height;
    m_sourceMipCount = mipCount;
    m_format = format;
    m_windowSize = windowSize;
    // Textures and constants are withheld from here until Compute succeeds with the new values.
    m_bComputed = false;
}

void Clipmap::SetSourcePath(const char* path)
{
    // A null path becomes an empty one. The string and the descriptor must stay in step:
    // CreateTextures names its textures from the string, while Serialize stores the descriptor.
    m_sourcePath = path ? path : "";
    m_sourceDesc.SetPath(m_sourcePath.c_str());
}

void Clipmap::SetUpdateCentre(float u, float v)
{
    m_updateCentre[0] = u;
    m_updateCentre[1] = v;
}

// Runs in a fixed order: the level count sizes the textures, and the uploads need both. The flag
// is cleared first and set last, so a failure at any step leaves the clipmap marked as not
// computed.
bool Clipmap::Compute(Bucket* bucket)
{
    m_bComputed = false;
    if (!ComputeLevels() || !bucket || !CreateTextures(*bucket))
        return false;
    QueueUpload(bucket->GetOwner(), true);
    m_bComputed = true;
    return true;
}

bool Clipmap::ComputeLevels()
{
    if (m_levelCount != 0)
        Common::EngineAssert(LOG_POS, "Clipmap already computed !");
    m_levelCount = 0;
    const uint32_t size = std::max(m_sourceWidth, m_sourceHeight);
    // A 4096 source gives bit_width(4097) = 13 mips, from 4096 down to 1. The 64-bit sum keeps the
    // addition from wrapping.
    m_pyramidMipCount = uint32_t(std::bit_width(uint64_t(size) + 1));
    uint32_t levels = 0;
    // Counts the halvings until the larger side fits the window: 8192 with a window of 1024 passes
    // 8192, 4096 and 2048 and stops at 3 levels. The limit of 32 keeps the shift below the width
    // of the type, where it would be undefined.
    while (levels < 32 && (size >> levels) > m_windowSize)
        ++levels;
    SetUpdateCentre(0.5f, 0.5f);
    m_shaderCentre[0] = 0.5f;
    m_shaderCentre[1] = 0.5f;
    // The update lists track five levels; a source needing more (or none) is not computed.
    if (levels == 0 || levels > kMaxLevels)
    {
        Common::EngineAssert(LOG_POS, "Wrong Clipmap parameters");
        LogMessage(LOG_POS, "Clipmap of %u x %u with a window of %u needs %u levels (1 to %u)", m_sourceWidth,
                   m_sourceHeight, m_windowSize, levels, kMaxLevels);
        return false;
    }
    m_levelCount = uint16_t(levels);
    m_levelRecords.assign(size_t(levels) * 2, 0);
    // Up to four levels give 256 and five give 512 (32 << 4). Each level shifts this size down by
    // its own index, so five levels use blocks of 512, 256, 128, 64 and 32 texels.
    const uint32_t block = 32u << (levels - 1);
    m_blockSize = uint16_t(block > 224 ? block : 256);
    return true;
}

bool Clipmap::CreateTextures(Bucket& bucket)
{
    // The pyramid begins at the first source level that fits the window: 8192 x 4096 with 3 levels
    // gives 1024 x 512. The minimum of 1 keeps a very narrow source from ending up with an empty
    // side.
    const uint32_t width = std::max(m_sourceWidth >> m_levelCount, 1u);
    const uint32_t height = std::max(m_sourceHeight >> m_levelCount, 1u);
    const uint32_t mips = uint32_t(std::bit_width(uint64_t(std::max(width, height)) + 1));
    m_pPyramid =
        bucket.CreateTexture(TextureDesc(m_sourcePath.c_str(), "PYRAMID"), 0, width, height, mips, {});
    m_pPyramid->m_pRef->m_flags = BBF_RESOURCE_TEXTURE | BBF_RESOURCE_2D;
    m_pPyramid->m_pRef->m_depth = 0;
    // The stack has a single mip and one slice per level, each slice a full window in size.
    m_pClipStack = bucket.CreateTexture(TextureDesc(m_sourcePath.c_str(), "CLIPSTACK"), 0, m_windowSize,
                                        m_windowSize, 1, {});
    BufferReference* stack = m_pClipStack->m_pRef;
    stack->m_flags = BBF_RESOURCE_TEXTURE | BBF_RESOURCE_VOLUME;
    stack->m_depth = m_levelCount;
    // The access must be chosen before the device side exists, so this has to stay close to the
    // creation.
    if (stack->HasDeviceSide())
        ENGINE_ASSERT(false, "Can't change usage after being created by device.");
    stack->m_access = BUFFER_ACCESS_DYNAMIC;
    GiveLayout(*m_pPyramid, m_format);
    GiveLayout(*m_pClipStack, m_format);
    return true;
}

Clipmap::Upload Clipmap::MakeUpload(const UpdateRecord& record, uint32_t size) const
{
    Upload upload;
    upload.texture = m_pClipStack;
    // Level n of the source lands in slice n of the stack, and equal first and last levels limit
    // the upload to that one mip.
    upload.sourceLevel = record.level;
    upload.lastLevel = record.level;
    upload.sourceX = record.sourceX;
    upload.sourceY = record.sourceY;
    upload.width = size;
    upload.height = size;
    upload.destinationX = record.destinationX;
    upload.destinationY = record.destinationY;
    upload.slice = record.level;
    return upload;
}

void Clipmap::Record(const UpdateRecord& record)
{
    // Records are unique by destination. A repeated destination takes the newer source in place,
    // which avoids a second upload and keeps the list in the row order that FlushLevel needs for
    // merging.
    std::vector<UpdateRecord>& list = m_pending[record.level];
    for (UpdateRecord& held : list)
        if (held.destinationX == record.destinationX && held.destinationY == record.destinationY)
        {
            held.sourceX = record.sourceX;
            held.sourceY = record.sourceY;
            return;
        }
    list.push_back(record);
}

void Clipmap::FlushLevel(uint32_t level, std::vector<Upload>& uploads)
{
    std::vector<UpdateRecord>& list = m_pending[level];
    // Must be the same step as in BuildUploads, or neighbouring records would no longer meet edge
    // to edge and merge.
    const uint32_t step = std::max<uint32_t>(m_blockSize >> level, 1);
    bool running = false;
    Upload rectangle;
    for (const UpdateRecord& record : list)
    {
        if (running)
        {
            // A rectangle grows sideways only while it is one block high, and downwards only while
            // it is one block wide, so it never claims blocks that were not recorded. With a
            // window of 1024 and blocks of 256, the 16 records become four strips of 1024 x 256.
            // Source and destination must both continue, so a wrapped source column starts a new
            // rectangle.
            const bool besideInRow = rectangle.height == step && record.sourceY == rectangle.sourceY &&
                                     record.destinationY == rectangle.destinationY &&
                                     record.sourceX == rectangle.sourceX + int32_t(rectangle.width) &&
                                     record.destinationX == rectangle.destinationX + rectangle.width;
            const bool belowInColumn = rectangle.width == step && record.sourceX == rectangle.sourceX &&
                                       record.destinationX == rectangle.destinationX &&
                                       record.sourceY == rectangle.sourceY + int32_t(rectangle.height) &&
                                       record.destinationY == rectangle.destinationY + rectangle.height;
            if (besideInRow)
            {
                rectangle.width += step;
                continue;
            }
            if (belowInColumn)
            {
                rectangle.height += step;
                continue;
            }
            uploads.push_back(rectangle);
        }
        rectangle = MakeUpload(record, step);
        running = true;
    }
    // The last rectangle is still open when the loop ends.
    if (running)
        uploads.push_back(rectangle);
    list.clear();
}

std::vector<Clipmap::Upload> Clipmap::BuildUploads(bool wholePyramid)
{
    std::vector<Upload> uploads;
    // The level count indexes m_pending, so a count above kMaxLevels must not get past this point.
    if (m_levelCount == 0 || m_levelCount > kMaxLevels || !m_pPyramid || !m_pClipStack)
        return uploads;
    if (wholePyramid)
    {
        Upload pyramid;
        pyramid.texture = m_pPyramid;
        // The top of the pyramid is source level m_levelCount, matching the size CreateTextures
        // gave it.
        pyramid.sourceLevel = m_levelCount;
        pyramid.lastLevel = 0;
        pyramid.width = m_pPyramid->GetWidth();
        pyramid.height = m_pPyramid->GetHeight();
        uploads.push_back(pyramid);
    }
    const int32_t window = int32_t(m_windowSize);
    for (uint32_t level = 0; level < m_levelCount; ++level)
    {
        const int32_t levelWidth = int32_t(m_sourceWidth >> level);
        const int32_t levelHeight = int32_t(m_sourceHeight >> level);
        // The window keeps its texel size on each level while the source halves, so each level
        // covers twice the extent of the one before. With a source width of 8192, a window of 1024
        // and the centre at 0.5, the starts are 3584, 1536 and 512.
        const int32_t startX = int32_t(m_updateCentre[0] * float(levelWidth) - float(window / 2));
        const int32_t startY = int32_t(m_updateCentre[1] * float(levelHeight) - float(window / 2));
        const int32_t step = std::max(int32_t(m_blockSize >> level), 1);
        // Row and column count from 0 inside the window, independent of where it lies in the
        // source.
        uint32_t row = 0;
        for (int32_t y = startY; y < startY + window; y += step, row += uint32_t(step))
        {
            uint32_t column = 0;
            for (int32_t x = startX; x < startX + window; x += step, column += uint32_t(step))
            {
                UpdateRecord record;
                record.level = level;
                // A negative column wraps round to the right edge: -256 in a level 8192 wide
                // becomes 7936. Rows keep their sign until QueueUpload.
                record.sourceX = x < 0 ? x + levelWidth : x;
                record.sourceY = y;
                record.destinationX = column;
                record.destinationY = row;
                Record(record);
            }
        }
        FlushLevel(level, uploads);
    }
    return uploads;
}

void Clipmap::QueueUpload(RenderThread& thread, bool wholePyramid)
{
    for (const Upload& upload : BuildUploads(wholePyramid))
    {
        // A block larger than the window (few levels over a large source) fills the window.
        const bool window = upload.texture == m_pClipStack;
        // Destinations start inside the window, so the subtraction cannot go below zero. A block
        // of 512 over a window of 256 is cut to 256, and a merged strip of 1024 over a window of
        // 1000 to 1000.
        const uint32_t width =
            window ? std::min(upload.width, m_windowSize - upload.destinationX) : upload.width;
        const uint32_t height =
            window ? std::min(upload.height, m_windowSize - upload.destinationY) : upload.height;
        // Rows above the source are not wrapped: they start at its top.
        const TextureRegion source{
            uint32_t(std::max(upload.sourceX, 0)), uint32_t(std::max(upload.sourceY, 0)), 0, width, height, 1,
            uint16_t(upload.sourceLevel)};
        const TextureRegion destination{
            upload.destinationX, upload.destinationY, upload.slice, width, height, 1, 0};
        thread.UpdateTexture(upload.texture, upload.sourceLevel, upload.lastLevel, &source, &destination,
                             true);
    }
}

uint32_t Clipmap::GetTextureCount() const
{
    return m_bComputed ? uint32_t(m_levelCount) + 1 : 0;
}

Texture* Clipmap::GetTexture(uint32_t index) const
{
    if (!m_bComputed)
        return nullptr;
    if (index == 0)
        return m_pPyramid;
    return index == 1 ? m_pClipStack : nullptr;
}

bool Clipmap::IsComputedAndReady() const
{
    // Being computed means only that the textures were created and their uploads queued, so both
    // textures are asked as well.
    return m_bComputed && m_pPyramid && m_pClipStack && m_pPyramid->IsReady() && m_pClipStack->IsReady();
}

bool Clipmap::Accept(PropertyVisitor& visitor)
{
    return visitor.VisitClipmap(*this);
}

void Clipmap::DeclareConstants(std::vector<InputElementDesc>& elements)
{
    // The names must match those Apply writes, since WriteElement finds its target by name and
    // passes over one it cannot find.
    elements.push_back(InputElementDesc::Make("SOURCESIZE", kFormatTwoValues, 1, 0));
    elements.push_back(InputElementDesc::Make("STACKCENTER", kFormatTwoValues, 1, 0));
    elements.push_back(InputElementDesc::Make("STACKDEPTH", kFormatOneValue, 1, 0));
    elements.push_back(InputElementDesc::Make("SCALEFACTOR", kFormatTwoValues, 1, 0));
    elements.push_back(InputElementDesc::Make("FADE", kFormatFloat, 1, 0));
}

bool Clipmap::Apply(Property*, PropertyBufferBlock* block, DrawGeometry*, const RenderDrawItem*)
{
    if (!block)
    {
        ENGINE_ASSERT(false, "Null buffer");
        return false;
    }
    // Before the clipmap is computed there is nothing to write, and this still counts as success.
    if (!m_bComputed)
        return true;
    if (!block->layout || !block->data)
        return false;
    const uint32_t sourceSize[2] = {m_sourceWidth, m_sourceHeight};
    const uint32_t depth = m_levelCount;
    // Keeps a window size of 0 from dividing by zero below.
    const uint32_t window = std::max(m_windowSize, 1u);
    // The division is done in whole numbers before the conversion: 8192 over 1024 gives 8.
    const float scale[2] = {float(m_sourceWidth / window), float(m_sourceHeight / window)};
    bool written = WriteElement(*block, "SOURCESIZE", sourceSize, 8);
    // The call stands before the || so that each element is tried; the other way round, the first
    // success would skip the rest. The result is true when at least one was written.
    written = WriteElement(*block, "STACKCENTER", m_shaderCentre, 8) || written;
    written = WriteElement(*block, "STACKDEPTH", &depth, 4) || written;
    written = WriteElement(*block, "SCALEFACTOR", scale, 8) || written;
    written = WriteElement(*block, "FADE", &m_fade, 4) || written;
    return written;
}

void Clipmap::Serialize(Serializer serializer)
{
    SerializationManager& manager = serializer.GetManager();
    // Only the descriptor and the window size are stored, and reading depends on this same order.
    m_sourceDesc.Serialize(Serializer(manager));
    serializer.SerializeUInt(&m_windowSize);
    // Writing ends here, and a skipped or failed read must not start a load from values that were
    // not filled in.
    if (!serializer.IsReading() || serializer.IsSkipping() || serializer.HasFailed())
        return;
    m_sourcePath = m_sourceDesc.GetPath();
    // Without a bucket, only the path and the window size are restored.
    if (Bucket* bucket = manager.GetBucket())
        bucket->LoadClipmap(this, m_windowSize);
}
} // namespace ZorRenderer

// Clipmaps: levels, pyramid and block size from the source and window, refused sizes, the two
// textures, the uploads of the pyramid and the windows (wrapped columns, merged neighbours
// that cover exactly the level's blocks), the constants written into a property's block.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "RenderTestSupport.h"
#include "Support/AssertCapture.h"
#include "ZorRenderer/Bucket.h"
#include "ZorRenderer/BufferReference.h"
#include "ZorRenderer/Clipmap.h"
#include "ZorRenderer/InputLayout.h"
#include "ZorRenderer/InputLayoutTree.h"
#include "ZorRenderer/Texture.h"

using namespace ZorRenderer;
using namespace RenderTest;

namespace
{
constexpr int32_t kDXT1 = Platform::Gpu::FORMAT_DXT1;

class ClipmapTest : public RenderThreadFixture
{
protected:
    void TearDown() override
    {
        // The uploads of sources that are not there read nothing.
        WaitUntil([&] { return m_thread->GetLoadingThread().GetRemainingWork() == 0; });
        // The base tear-down comes last: the wait above still needs the render thread and its
        // loading thread.
        RenderThreadFixture::TearDown();
    }
    Bucket* Default() { return m_thread->GetDefaultBucket(); }
    // Uploads of one level of the clip stack.
    static std::vector<Clipmap::Upload> OfLevel(const std::vector<Clipmap::Upload>& uploads, uint32_t level)
    {
        std::vector<Clipmap::Upload> result;
        // All three fields must agree, which also keeps the pyramid out: its last level is 0 but
        // its source level is not.
        for (const Clipmap::Upload& upload : uploads)
            if (upload.slice == level && upload.lastLevel == level && upload.sourceLevel == level)
                result.push_back(upload);
        return result;
    }
};
} // namespace

TEST_F(ClipmapTest, LevelsPyramidAndBlocksFollowTheSourceAndWindow)
{
    struct Case
    {
        uint32_t width, height, window;
        uint32_t levels, pyramidMips, block;
    };
    // The level count is how often the wider side must be halved to fit the window: 4096 / 256 =
    // 16 takes four halvings, 6000 / 256 is about 23.4 and takes five, 1024 takes two. The
    // pyramid's mips match a full chain of the wider side: 4096 halves twelve times down to 1,
    // which makes 13 mips, and 1024 makes 11, fewer than the 13 passed to Setup.
    const Case cases[] = {
        {4096, 2048, 256, 4, 13, 256},
        {6000, 6000, 256, 5, 13, 512},
        {1024, 512, 256, 2, 11, 256},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.width);
        Clipmap clipmap;
        clipmap.Setup("ground.dds", c.width, c.height, 0, 13, kDXT1, c.window);
        ASSERT_TRUE(clipmap.ComputeLevels());
        EXPECT_EQ(clipmap.GetLevelCount(), c.levels);
        EXPECT_EQ(clipmap.GetPyramidMipCount(), c.pyramidMips);
        EXPECT_EQ(clipmap.GetBlockSize(), c.block);
    }
}

TEST_F(ClipmapTest, ComputingMakesThePyramidAndTheClipStack)
{
    Clipmap clipmap;
    clipmap.Setup("ground.dds", 4096, 2048, 0, 13, kDXT1, 256);
    EXPECT_EQ(clipmap.GetTextureCount(), 0u);
    EXPECT_EQ(clipmap.GetTexture(0), nullptr);
    ASSERT_TRUE(clipmap.Compute(Default()));
    EXPECT_TRUE(clipmap.IsComputed());
    // Five for four levels, although only indexes 0 and 1 return a texture: the levels share the
    // clip stack as its slices.
    EXPECT_EQ(clipmap.GetTextureCount(), 5u);
    Texture* pyramid = clipmap.GetTexture(0);
    Texture* stack = clipmap.GetTexture(1);
    ASSERT_NE(pyramid, nullptr);
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(clipmap.GetTexture(2), nullptr);
    EXPECT_STREQ(pyramid->GetName(), "PYRAMID");
    EXPECT_STREQ(pyramid->m_desc.GetPath(), "ground.dds");
    // The source shrunk by its four levels: 4096 >> 4 = 256 and 2048 >> 4 = 128. The nine mips run
    // from 256 down to 1.
    EXPECT_EQ(pyramid->m_pRef->m_width, 256u);
    EXPECT_EQ(pyramid->m_pRef->m_height, 128u);
    EXPECT_EQ(pyramid->m_pRef->m_level, 9);
    EXPECT_EQ(pyramid->m_pRef->m_flags, 0x28u);
    EXPECT_STREQ(stack->GetName(), "CLIPSTACK");
    EXPECT_EQ(stack->m_pRef->m_width, 256u);
    EXPECT_EQ(stack->m_pRef->m_height, 256u);
    // One slice for each clip level, each the size of the window and with a single mip.
    EXPECT_EQ(stack->m_pRef->m_depth, 4);
    EXPECT_EQ(stack->m_pRef->m_level, 1);
    EXPECT_EQ(stack->m_pRef->m_flags, 0x48u);
    EXPECT_EQ(stack->m_pRef->m_access, uint32_t(BUFFER_ACCESS_DYNAMIC));
    for (Texture* texture : {pyramid, stack})
    {
        ASSERT_NE(texture->m_pRef->m_pLayout, nullptr);
        const InputElementDesc& element = texture->m_pRef->m_pLayout->GetElement(0);
        EXPECT_STREQ(element.name, texture->GetName());
        EXPECT_EQ(element.format, kDXT1);
        EXPECT_EQ(element.Quantity, 1u);
    }
    // Nothing was read: the textures are not ready.
    EXPECT_FALSE(clipmap.IsComputedAndReady());

    Common::CAssertCapture asserts;
    // Computing a second time is reported but still returns true, so a caller can't tell it from
    // the first time by the result.
    EXPECT_TRUE(clipmap.ComputeLevels());
    EXPECT_TRUE(asserts.Contains("Clipmap already computed !"));
}

TEST_F(ClipmapTest, SourcesWithoutLevelsOrWithTooManyAreNotComputed)
{
    // The first two already fit the window and need no level. The third needs six halvings, 16384
    // / 256 = 64, one more than the five that a 6000 wide source gets.
    const uint32_t sizes[][2] = {{256, 256}, {200, 128}, {16384, 16384}};
    for (const auto& size : sizes)
    {
        SCOPED_TRACE(size[0]);
        Common::CAssertCapture asserts;
        Clipmap clipmap;
        clipmap.Setup("ground.dds", size[0], size[1], 0, 1, kDXT1, 256);
        // The bucket's count is compared with itself because it may hold textures of its own; a
        // refused clipmap must add none.
        const int textures = Default()->GetTextureCount();
        EXPECT_FALSE(clipmap.Compute(Default()));
        EXPECT_TRUE(asserts.Contains("Wrong Clipmap parameters"));
        EXPECT_FALSE(clipmap.IsComputed());
        EXPECT_EQ(clipmap.GetLevelCount(), 0u);
        EXPECT_EQ(clipmap.GetTextureCount(), 0u);
        EXPECT_EQ(Default()->GetTextureCount(), textures);
        EXPECT_TRUE(clipmap.BuildUploads(true).empty());
    }
}

TEST_F(ClipmapTest, UploadsFillThePyramidThenEachLevelsWindowInMergedBlocks)
{
    Clipmap clipmap;
    clipmap.Setup("ground.dds", 4096, 2048, 0, 13, kDXT1, 256);
    ASSERT_TRUE(clipmap.ComputeLevels());
    // The levels come first because they set the sizes of the textures, and the uploads need both:
    // they carry texture pointers as well as rectangles.
    ASSERT_TRUE(clipmap.CreateTextures(*Default()));
    const std::vector<Clipmap::Upload> uploads = clipmap.BuildUploads(true);
    ASSERT_FALSE(uploads.empty());
    const Clipmap::Upload& pyramid = uploads.front();
    ASSERT_NE(pyramid.texture, nullptr);
    EXPECT_STREQ(pyramid.texture->GetName(), "PYRAMID");
    // Source level 4 is the first that fits the window, 4096 >> 4 = 256 by 2048 >> 4 = 128, so the
    // pyramid takes it whole and without an offset.
    EXPECT_EQ(pyramid.sourceLevel, 4u);
    EXPECT_EQ(pyramid.lastLevel, 0u);
    EXPECT_EQ(pyramid.width, 256u);
    EXPECT_EQ(pyramid.height, 128u);
    EXPECT_EQ(pyramid.destinationX, 0u);
    EXPECT_EQ(pyramid.destinationY, 0u);

    // Level 0: one block of 256 at the window around the centre.
    const auto level0 = OfLevel(uploads, 0);
    ASSERT_EQ(level0.size(), 1u);
    // With the centre at its default of one half, the window starts half its size before the
    // middle: 2048 - 128 = 1920 across and 1024 - 128 = 896 down.
    EXPECT_EQ(level0[0].sourceX, 2048 - 128);
    EXPECT_EQ(level0[0].sourceY, 1024 - 128);
    EXPECT_EQ(level0[0].width, 256u);
    // Level 3: 8 × 8 blocks of 32 texels, each row of blocks merged into one update.
    const auto level3 = OfLevel(uploads, 3);
    // A level's block is the base block halved once per level, 256 >> 3 = 32. Unmerged, the window
    // would take 64 updates instead of 8. The checks below also rely on the rows coming from top
    // to bottom.
    ASSERT_EQ(level3.size(), 8u);
    for (uint32_t row = 0; row < 8; ++row)
    {
        EXPECT_EQ(level3[row].width, 256u);
        EXPECT_EQ(level3[row].height, 32u);
        EXPECT_EQ(level3[row].destinationY, row * 32);
        // Level 3 is 512 × 256: the window starts at (256 - 128, 128 - 128).
        EXPECT_EQ(level3[row].sourceX, 256 - 128);
        // Source and destination rows agree here because level 3 is exactly as high as the window,
        // so its window starts at row 0.
        EXPECT_EQ(level3[row].sourceY, int32_t(row * 32));
    }
    // Without the pyramid only the windows are sent.
    EXPECT_EQ(clipmap.BuildUploads(false).size(), uploads.size() - 1);
}

TEST_F(ClipmapTest, AWindowLeftOfTheSourceWrapsItsColumnsButNotItsRows)
{
    Clipmap clipmap;
    clipmap.Setup("ground.dds", 4096, 2048, 0, 13, kDXT1, 256);
    ASSERT_TRUE(clipmap.ComputeLevels());
    ASSERT_TRUE(clipmap.CreateTextures(*Default()));
    // A centre on the source's corner puts half of each window outside it, to the left and above.
    clipmap.SetUpdateCentre(0.0f, 0.0f);
    const std::vector<Clipmap::Upload> uploads = clipmap.BuildUploads(false);
    // Level 2 (1024 × 512, blocks of 64): the window starts at (-128, -128).
    const auto level2 = OfLevel(uploads, 2);
    std::set<std::pair<int32_t, int32_t>> starts;
    for (const Clipmap::Upload& upload : level2)
        starts.insert({upload.sourceX, upload.sourceY});
    // Column -128 wraps to 1024 - 128 = 896 while row -128 stays negative. This is why source
    // positions are signed.
    EXPECT_TRUE(starts.count({1024 - 128, -128}));
    EXPECT_TRUE(starts.count({0, -128}));
    for (const Clipmap::Upload& upload : level2)
    {
        // Each row of four blocks splits at the seam: two blocks from 896 to 1024 merge, and two
        // from 0 to 128 merge. A start at any other column would mean a missed merge or a wrong
        // wrap.
        EXPECT_TRUE(upload.sourceX == 1024 - 128 || upload.sourceX == 0) << upload.sourceX;
        EXPECT_LT(upload.sourceY, 128);
    }
}

TEST_F(ClipmapTest, ALevelsMergedRectanglesCoverExactlyItsBlocks)
{
    // The second and third centres push windows over the edges. At level 0 the second starts at 60
    // - 128 = -68 across; the third reaches 2970 + 128 = 3098 down, past the 3000 rows.
    const float centres[][2] = {{0.5f, 0.5f}, {0.01f, 0.3f}, {0.97f, 0.99f}};
    for (const auto& centre : centres)
    {
        Clipmap clipmap;
        clipmap.Setup("ground.dds", 6000, 3000, 0, 13, kDXT1, 256);
        ASSERT_TRUE(clipmap.ComputeLevels());
        ASSERT_TRUE(clipmap.CreateTextures(*Default()));
        clipmap.SetUpdateCentre(centre[0], centre[1]);
        const std::vector<Clipmap::Upload> uploads = clipmap.BuildUploads(false);
        for (uint32_t level = 0; level < clipmap.GetLevelCount(); ++level)
        {
            SCOPED_TRACE(level);
            const uint32_t step = clipmap.GetBlockSize() >> level;
            // A multiset keeps duplicates, so a block sent twice fails the comparison just as a
            // missing one does.
            std::multiset<std::pair<uint32_t, uint32_t>> covered;
            for (const Clipmap::Upload& upload : OfLevel(uploads, level))
            {
                // Merged sizes must be whole multiples of the block, or the loops below would cut
                // a rectangle at places that are no block's corner.
                EXPECT_EQ(upload.width % step, 0u);
                EXPECT_EQ(upload.height % step, 0u);
                for (uint32_t y = 0; y < upload.height; y += step)
                    for (uint32_t x = 0; x < upload.width; x += step)
                        covered.insert({upload.destinationX + x, upload.destinationY + y});
            }
            std::multiset<std::pair<uint32_t, uint32_t>> blocks;
            for (uint32_t y = 0; y < 256; y += step)
                for (uint32_t x = 0; x < 256; x += step)
                    blocks.insert({x, y});
            EXPECT_EQ(covered, blocks);
        }
    }
}

TEST_F(ClipmapTest, ConstantsAreWrittenIntoTheElementsTheBlockHas)
{
    Clipmap clipmap;
    std::vector<InputElementDesc> elements;
    clipmap.DeclareConstants(elements);
    ASSERT_EQ(elements.size(), 5u);
    const char* names[] = {"SOURCESIZE", "STACKCENTER", "STACKDEPTH", "SCALEFACTOR", "FADE"};
    const int32_t formats[] = {115, 115, 21, 115, 114};
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_STREQ(elements[i].name, names[i]);
        EXPECT_EQ(elements[i].format, formats[i]);
        EXPECT_EQ(elements[i].Quantity, 1u);
        EXPECT_EQ(elements[i].value, 0u);
    }
    InputLayout* layout = InputLayoutTree::GetInstance().GetLayout(elements.data(), 5);
    // Packed without gaps: 8 + 8 + 4 + 8 + 4 bytes put the elements at 0, 8, 16, 20 and 28, the
    // offsets read back below.
    ASSERT_EQ(layout->GetSize(), 32u);
    // A fill other than zero makes untouched bytes recognizable.
    std::vector<unsigned char> data(32, 0xAB);
    PropertyBufferBlock block{nullptr, layout, data.data(), 32};
    // Before computing nothing is written.
    EXPECT_TRUE(clipmap.Apply(nullptr, &block, nullptr, nullptr));
    EXPECT_EQ(data, std::vector<unsigned char>(32, 0xAB));

    clipmap.Setup("ground.dds", 4096, 2048, 0, 13, kDXT1, 256);
    clipmap.SetFade(0.25f);
    ASSERT_TRUE(clipmap.Compute(Default()));
    ASSERT_TRUE(clipmap.Apply(nullptr, &block, nullptr, nullptr));
    uint32_t size[2];
    float centre[2];
    uint32_t depth = 0;
    float scale[2];
    float fade = 0;
    std::memcpy(size, data.data(), 8);
    std::memcpy(centre, data.data() + 8, 8);
    std::memcpy(&depth, data.data() + 16, 4);
    std::memcpy(scale, data.data() + 20, 8);
    std::memcpy(&fade, data.data() + 28, 4);
    EXPECT_EQ(size[0], 4096u);
    EXPECT_EQ(size[1], 2048u);
    EXPECT_EQ(centre[0], 0.5f);
    EXPECT_EQ(centre[1], 0.5f);
    EXPECT_EQ(depth, 4u);
    // The scale is the source size over the window size: 4096 / 256 = 16 and 2048 / 256 = 8.
    EXPECT_EQ(scale[0], 16.0f);
    EXPECT_EQ(scale[1], 8.0f);
    EXPECT_EQ(fade, 0.25f);

    // A layout with only some of them, one of another item size: reported, written inside it.
    const InputElementDesc partial[] = {InputElementDesc::Make("STACKDEPTH", 114, 1, 0),
                                        InputElementDesc::Make("SOURCESIZE", 114, 1, 0),
                                        InputElementDesc::Make("OTHER", 114, 1, 0)};
    InputLayout* other = InputLayoutTree::GetInstance().GetLayout(partial, 3);
    std::vector<unsigned char> small(12, 0xCD);
    // Each element has four bytes here, so the two values of SOURCESIZE do not fit, and the
    // elements this layout lacks are skipped.
    PropertyBufferBlock smallBlock{nullptr, other, small.data(), 12};
    Common::CAssertCapture asserts;
    EXPECT_TRUE(clipmap.Apply(nullptr, &smallBlock, nullptr, nullptr));
    EXPECT_TRUE(asserts.Contains("Size of element is not valid !"));
    std::memcpy(&depth, small.data(), 4);
    EXPECT_EQ(depth, 4u);
    uint32_t width = 0;
    std::memcpy(&width, small.data() + 4, 4);
    // Only the width fits. Writing the height as well would run into the bytes of OTHER, which
    // must keep their fill.
    EXPECT_EQ(width, 4096u);
    EXPECT_EQ(std::vector<unsigned char>(small.begin() + 8, small.end()),
              std::vector<unsigned char>(4, 0xCD));

    // Unlike a clipmap that isn't computed, a missing block is a failure: it is reported and Apply
    // returns false.
    EXPECT_FALSE(clipmap.Apply(nullptr, nullptr, nullptr, nullptr));
    EXPECT_TRUE(asserts.Contains("Null buffer"));
}

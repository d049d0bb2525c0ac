// The font tool: DejaVu rendered through FreeType at exact metrics, glyphs packed into one page
// that holds nothing outside their rectangles, the outline ring in alpha only, and the files it
// writes read back by the game's font reader and DDS reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "Support/AssertCapture.h"
#include "Support/TempFolder.h"
#include "ZorGui/Font.h"
#include "ZorGui/TextureManager.h"
#include "tools/fonts/FontRenderer.h"

namespace
{
// Renders a real face with the font tool and checks the result at three levels: the glyph records,
// the texels of the page, and the files on disk. Options and Render turn a list of hexadecimal
// code points into a description and a page, which the tests compare with fixed metrics, with each
// other or with what the readers return. The records and the page belong together, as a record's
// rectangle is a place in that page. The last test runs the built tool as a process of its own.
const std::string kSans = std::string(FontTool::kDejaVuFolder) + "DejaVuSans.ttf";

// The list is hexadecimal, so "41" is 'A'. A list that does not parse is reported with EXPECT,
// because ASSERT cannot be used in a function that returns a value; the caller goes on with what
// was parsed.
FontTool::RenderOptions Options(const std::string& chars, bool outline = false)
{
    FontTool::RenderOptions options;
    options.facePath = kSans;
    options.pixelSize = 16;
    options.outline = outline;
    options.pageName = "Test_0.dds";
    EXPECT_TRUE(FontTool::ParseCodePoints(chars, options.codePoints)) << chars;
    return options;
}

struct Rendered
{
    FontTool::FontDesc desc;
    DDSTool::Image page;
};

// A failed rendering is reported with the tool's error text, and the result is still returned, so
// the checks of the caller may fail after it.
Rendered Render(const FontTool::RenderOptions& options)
{
    Rendered rendered;
    std::string error;
    EXPECT_TRUE(FontTool::RenderFont(options, rendered.desc, rendered.page, error)) << error;
    return rendered;
}

// The pointer leads into desc.glyphs and holds only as long as that description does. It is null
// for a code point that has no record.
const FontTool::GlyphRecord* Find(const FontTool::FontDesc& desc, uint32_t id)
{
    for (const FontTool::GlyphRecord& glyph : desc.glyphs)
        if (glyph.id == id)
            return &glyph;
    return nullptr;
}

// The right and bottom edges are outside: x 10 with width 3 covers 10, 11 and 12. A glyph without
// width or height, such as the blank, therefore contains no texel.
bool Inside(const FontTool::GlyphRecord& glyph, uint32_t x, uint32_t y)
{
    return x >= glyph.x && x < uint32_t(glyph.x + glyph.width) && y >= glyph.y &&
           y < uint32_t(glyph.y + glyph.height);
}

// A texel is 0xAARRGGBB: for 0x80402010 the alpha is 0x80 and the red 0x40.
uint8_t Alpha(uint32_t texel)
{
    return uint8_t(texel >> 24);
}

uint8_t Red(uint32_t texel)
{
    // The cast drops the alpha that is still above the red after the shift.
    return uint8_t(texel >> 16);
}

TEST(FontRenderer, DejaVuSansAtSixteenPixelsHasItsMetrics)
{
    // These are 'A', 'g', the blank, the ellipsis and U+FFFF. A code point that the face lacks is
    // left out of the records and does not make the rendering fail.
    const Rendered font = Render(Options("41,67,20,2026,FFFF"));
    EXPECT_EQ(font.desc.lineHeight, 19);
    EXPECT_EQ(font.desc.base, 15);
    EXPECT_EQ(font.desc.fontSize, 16);
    EXPECT_EQ(font.desc.outline, 0);
    EXPECT_EQ(font.desc.faceName, "DejaVu Sans Book");
    EXPECT_EQ(font.desc.pages, std::vector<std::string>{"Test_0.dds"});
    EXPECT_EQ(font.desc.scaleW, 256);
    EXPECT_EQ(font.desc.scaleH, 16) << "the smallest power of two that holds one row";
    EXPECT_EQ(font.page.width, 256u);
    EXPECT_EQ(font.page.height, 16u);

    std::vector<uint32_t> ids;
    for (const FontTool::GlyphRecord& glyph : font.desc.glyphs)
        ids.push_back(glyph.id);
    EXPECT_EQ(ids, (std::vector<uint32_t>{0x41, 0x67, 0x20, 0x2026})) << "U+FFFF is not in the face";

    const FontTool::GlyphRecord* a = Find(font.desc, 'A');
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->xAdvance, 11);
    // yOffset counts down from the top of the line, so with a height of 12 and the base at 15 the
    // glyph starts at 3.
    EXPECT_EQ(a->yOffset + a->height, 15) << "'A' stands on the base line";
    EXPECT_EQ(a->height, 12);
    EXPECT_EQ(a->channel, 15);
    EXPECT_EQ(a->page, 0);
    const FontTool::GlyphRecord* g = Find(font.desc, 'g');
    ASSERT_NE(g, nullptr);
    EXPECT_GT(g->yOffset + g->height, 15) << "'g' reaches below it";
    const FontTool::GlyphRecord* blank = Find(font.desc, ' ');
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(blank->xAdvance, 5);
    // A blank has no texels, yet it keeps its record, because its advance is what moves the pen.
    EXPECT_EQ(blank->width, 0);
    EXPECT_EQ(blank->height, 0);
    const FontTool::GlyphRecord* ellipsis = Find(font.desc, 0x2026);
    ASSERT_NE(ellipsis, nullptr);
    EXPECT_EQ(ellipsis->xAdvance, 16) << "one em";
}

TEST(FontRenderer, ThePageHoldsEachGlyphInAllChannelsInsideItsRectangleOnly)
{
    const Rendered font = Render(Options("20-7E,A0-FF,2026"));
    // 20-7E are 95 code points and A0-FF are 96; the ellipsis is the last one. The exact count
    // also shows that the face has every one of them.
    ASSERT_EQ(font.desc.glyphs.size(), 95u + 96u + 1u);
    const auto& glyphs = font.desc.glyphs;
    for (size_t i = 0; i < glyphs.size(); ++i)
    {
        EXPECT_LE(glyphs[i].x + glyphs[i].width, font.desc.scaleW) << glyphs[i].id;
        EXPECT_LE(glyphs[i].y + glyphs[i].height, font.desc.scaleH) << glyphs[i].id;
        // Each pair is compared once. Two rectangles are apart when one ends at or before the
        // start of the other on either axis, so neighbours may touch but not overlap.
        for (size_t j = i + 1; j < glyphs.size(); ++j)
        {
            const bool apart = glyphs[i].x + glyphs[i].width <= glyphs[j].x ||
                               glyphs[j].x + glyphs[j].width <= glyphs[i].x ||
                               glyphs[i].y + glyphs[i].height <= glyphs[j].y ||
                               glyphs[j].y + glyphs[j].height <= glyphs[i].y;
            EXPECT_TRUE(apart) << glyphs[i].id << " and " << glyphs[j].id;
        }
    }
    std::vector<size_t> lit(glyphs.size(), 0);
    for (uint32_t y = 0; y < font.page.height; ++y)
        for (uint32_t x = 0; x < font.page.width; ++x)
        {
            const uint32_t texel = font.page.At(x, y);
            const uint8_t value = Alpha(texel);
            // The multiplication copies the byte into all four channels, 0x80 becoming 0x80808080.
            // A value of 0 thus means that the whole texel is 0, which is why such texels can be
            // skipped next.
            ASSERT_EQ(texel, uint32_t(value) * 0x01010101u)
                << "every channel holds the glyph at " << x << "," << y;
            if (value == 0)
                continue;
            // The rectangles do not overlap, so the first one that contains the texel is its only
            // owner.
            const auto owner =
                std::find_if(glyphs.begin(), glyphs.end(),
                             [&](const FontTool::GlyphRecord& glyph) { return Inside(glyph, x, y); });
            ASSERT_NE(owner, glyphs.end()) << "lit texel outside every glyph at " << x << "," << y;
            ++lit[size_t(owner - glyphs.begin())];
        }
    // This is the other direction: a glyph whose rectangle has an area must have lit at least one
    // texel of it. Blanks have no area and are passed over.
    for (size_t i = 0; i < glyphs.size(); ++i)
        if (glyphs[i].width > 0 && glyphs[i].height > 0)
            EXPECT_GT(lit[i], 0u) << glyphs[i].id;
}

TEST(FontRenderer, AnOutlineRingsTheGlyphInAlphaOnly)
{
    const Rendered plain = Render(Options("41,6F"));
    const Rendered outlined = Render(Options("41,6F", true));
    EXPECT_EQ(outlined.desc.outline, 1);
    ASSERT_EQ(outlined.desc.glyphs.size(), plain.desc.glyphs.size());
    for (size_t i = 0; i < plain.desc.glyphs.size(); ++i)
    {
        const FontTool::GlyphRecord& thin = plain.desc.glyphs[i];
        const FontTool::GlyphRecord& ringed = outlined.desc.glyphs[i];
        // The ring takes one texel on each side, so the size grows by 2 and the offsets move back
        // by 1, which leaves the glyph itself where it was on the line. The advance is the same,
        // so outlined text is as wide as plain text.
        EXPECT_EQ(ringed.width, thin.width + 2);
        EXPECT_EQ(ringed.height, thin.height + 2);
        EXPECT_EQ(ringed.xOffset, thin.xOffset - 1);
        EXPECT_EQ(ringed.yOffset, thin.yOffset - 1);
        EXPECT_EQ(ringed.xAdvance, thin.xAdvance);
        size_t ring = 0;
        for (uint32_t y = 0; y < ringed.height; ++y)
            for (uint32_t x = 0; x < ringed.width; ++x)
            {
                const uint32_t texel = outlined.page.At(ringed.x + x, ringed.y + y);
                // In the ringed rectangle the glyph begins at 1,1. With a width of 11, columns 1
                // to 11 map to 0 to 10 of the plain glyph, and columns 0 and 12 are frame. The
                // test also keeps the unsigned x - 1 from wrapping at 0.
                const bool inGlyph = x >= 1 && y >= 1 && x <= thin.width && y <= thin.height;
                // The plain page has the same value in every channel, so its red can stand for the
                // glyph's coverage.
                const uint8_t glyph = inGlyph ? Red(plain.page.At(thin.x + x - 1, thin.y + y - 1)) : 0;
                ASSERT_EQ(Red(texel), glyph) << "the colour channels hold the glyph itself";
                ASSERT_EQ(uint8_t(texel >> 8), glyph);
                ASSERT_EQ(uint8_t(texel), glyph);
                // The outline may only add to the alpha; an alpha below the glyph's own value
                // would thin the letter.
                ASSERT_GE(Alpha(texel), glyph);
                if (Alpha(texel) > 0 && glyph == 0)
                    ++ring;
            }
        EXPECT_GT(ring, 0u) << "a ring of alpha only round " << ringed.id;
        // The frame's corners stay clear: no glyph texel touches them.
        EXPECT_EQ(Alpha(outlined.page.At(ringed.x, ringed.y)), 0);
    }
}

TEST(FontRenderer, TheWrittenFilesReadBackInTheGame)
{
    TestSupport::CTempFolder folder;
    FontTool::RenderOptions options = Options("20-7E", true);
    const std::string fontPath = (folder.Path() / "Droid.fnt").string();
    // The page's name is set before rendering because Render puts it into the description, and the
    // font file has to name the page that is written beside it.
    options.pageName = FontTool::PageNameOf(fontPath);
    EXPECT_EQ(options.pageName, "Droid_0.dds");
    const Rendered font = Render(options);
    std::string error;
    ASSERT_TRUE(FontTool::WriteFontFiles(fontPath, font.desc, font.page, error)) << error;

    const std::string bytes = TestSupport::ReadFile(fontPath);
    ZorGui::TextureManager textures;
    // The font is given the texture manager, so the manager is declared first and destroyed after
    // it.
    ZorGui::Font read("Droid", textures);
    Common::CAssertCapture asserts; // no GUI system: the page is not loaded
    ASSERT_TRUE(read.Parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    EXPECT_EQ(read.GetLineHeight(), font.desc.lineHeight);
    EXPECT_EQ(read.GetBase(), font.desc.base);
    EXPECT_TRUE(read.IsOutlined());
    EXPECT_EQ(read.GetGlyphCount(), 95);
    // The name in the options has no folder; the path the game's font reports has one before it.
    EXPECT_STREQ(read.GetTexturePath(), "gui\\fonts\\Droid_0.dds");
    for (const FontTool::GlyphRecord& glyph : font.desc.glyphs)
    {
        ASSERT_TRUE(read.HasGlyph(glyph.id)) << glyph.id;
        const ZorGui::Font::Glyph* got = read.GetGlyph(glyph.id);
        EXPECT_EQ(got->xAdvance, glyph.xAdvance);
        EXPECT_EQ(got->xOffset, glyph.xOffset);
        EXPECT_EQ(got->yOffset, glyph.yOffset);
        EXPECT_EQ(got->width, glyph.width);
        EXPECT_EQ(got->height, glyph.height);
        EXPECT_EQ(got->channel, 3);
        // The reader keeps the rectangle as fractions of the page: x 64 on a page 256 wide gives
        // 0.25. The bottom edge is y plus height, the first row below the glyph.
        EXPECT_FLOAT_EQ(got->textureRect.left, float(glyph.x) / font.desc.scaleW);
        EXPECT_FLOAT_EQ(got->textureRect.bottom, float(glyph.y + glyph.height) / font.desc.scaleH);
    }

    const std::string page = TestSupport::ReadFile((folder.Path() / "Droid_0.dds").string());
    const std::vector<uint8_t> pageBytes(page.begin(), page.end());
    EXPECT_NE(DDSTool::Describe(pageBytes).find("format A8R8G8B8"), std::string::npos)
        << DDSTool::Describe(pageBytes);
    const DDSTool::Image level = DDSTool::DecodeLevel(
        DDSTool::ReadLevel(pageBytes, 0, 0), DDSTool::Format::A8R8G8B8, font.page.width, font.page.height);
    // A8R8G8B8 is not compressed, so the texels must come back exactly and not just nearly.
    EXPECT_EQ(level.texels, font.page.texels);
    EXPECT_TRUE(DDSTool::ReadLevel(pageBytes, 0, 1).empty()) << "one level";
}

TEST(FontRenderer, CodePointListsParse)
{
    // first holds the code points a list must begin with and count how many it gives in all. An
    // empty item after a last comma is accepted, but an empty list is not. A range needs both ends
    // in rising order, and 110000 is one past the last Unicode code point, 10FFFF.
    const struct
    {
        const char* text;
        bool parses;
        std::vector<uint32_t> first;
        size_t count;
    } cases[] = {
        {"20-7E", true, {0x20, 0x21}, 95},
        {"2026", true, {0x2026}, 1},
        {"41,a0-A2,2026", true, {0x41, 0xA0, 0xA1, 0xA2, 0x2026}, 5},
        {"7E-20", false, {}, 0},
        {"", false, {}, 0},
        {"41,", true, {0x41}, 1},
        {"4G", false, {}, 0},
        {"-41", false, {}, 0},
        {"41-", false, {}, 0},
        {"110000", false, {}, 0},
    };
    for (const auto& c : cases)
    {
        std::vector<uint32_t> codePoints;
        EXPECT_EQ(FontTool::ParseCodePoints(c.text, codePoints), c.parses) << c.text;
        // After a refusal only the return value counts; what is in the vector is not checked.
        if (!c.parses)
            continue;
        EXPECT_EQ(codePoints.size(), c.count) << c.text;
        EXPECT_TRUE(std::equal(c.first.begin(), c.first.end(), codePoints.begin())) << c.text;
    }
}

TEST(FontRenderer, RefusesWhatItCannotMake)
{
    FontTool::FontDesc desc;
    DDSTool::Image page;
    std::string error;
    // Each case starts from options that work and spoils one thing, so the refusal has a single
    // cause.
    FontTool::RenderOptions missing = Options("41");
    missing.facePath = "/nowhere/face.ttf";
    EXPECT_FALSE(FontTool::RenderFont(missing, desc, page, error));
    EXPECT_EQ(error, "cannot load the face /nowhere/face.ttf");

    // 57 is hexadecimal for 'W', while the error names it in decimal, 87. At 64 pixels it cannot
    // fit into a row of 16.
    FontTool::RenderOptions narrow = Options("57");
    narrow.pixelSize = 64;
    narrow.pageWidth = 16;
    EXPECT_FALSE(FontTool::RenderFont(narrow, desc, page, error));
    EXPECT_EQ(error, "glyph 87 is wider than the page");

    FontTool::RenderOptions sizeless = Options("41");
    sizeless.pixelSize = 0;
    EXPECT_FALSE(FontTool::RenderFont(sizeless, desc, page, error));

    TestSupport::CTempFolder folder;
    const Rendered font = Render(Options("41"));
    // The page image is still passed, so the missing name alone makes the writing fail.
    FontTool::FontDesc pageless = font.desc;
    pageless.pages.clear();
    EXPECT_FALSE(FontTool::WriteFontFiles((folder.Path() / "a.fnt").string(), pageless, font.page, error));
    EXPECT_EQ(error, "the font names no page");
}

TEST(FontTool, TheToolBuildsAFontAndItsPage)
{
    TestSupport::CTempFolder folder;
    const std::string font = (folder.Path() / "Title.fnt").string();
    const std::string command = std::string(VORLUND_FONTS_TOOL) + " build --face " + kSans +
                                " --size 20 --outline --chars 20-7E,2026 " + font;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::string bytes = TestSupport::ReadFile(font);
    // A file that is too short ends the test here, before single bytes of it are read.
    ASSERT_GT(bytes.size(), 23u);
    // The octal escape \3 is one byte, the version that follows the letters BMF in a binary BMFont
    // file.
    EXPECT_EQ(bytes.substr(0, 4), std::string("BMF\3"));
    EXPECT_EQ(bytes[FontTool::kOutlineOffset], 1);
    EXPECT_NE(bytes.find("Title_0.dds"), std::string::npos);
    EXPECT_FALSE(TestSupport::ReadFile((folder.Path() / "Title_0.dds").string()).empty());

    // The command lacks --face and must exit with something other than 0. Its complaint is
    // expected and goes to /dev/null to keep it out of the test's output.
    const std::string bad = std::string(VORLUND_FONTS_TOOL) + " build --size 20 " + font + " 2>/dev/null";
    EXPECT_NE(std::system(bad.c_str()), 0) << "no face";
}
} // namespace

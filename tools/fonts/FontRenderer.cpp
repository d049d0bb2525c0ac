// FontRenderer: rendering and packing the glyphs of a face.
#include "tools/fonts/FontRenderer.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <type_traits>

namespace FontTool
{
namespace
{
// Turns a font face into a texture page and the records that locate glyphs on it, and saves both.
// RenderFont opens the face, has RenderGlyph rasterise each code point, lets Pack assign positions
// and the page height, and only then sizes the page and draws. FreeType reuses the face's glyph
// slot for each load, so the coverage is copied out before the next one. The closers release
// FreeType's handles through unique_ptr; the library's owner is declared before the face's, so the
// face goes first.
struct LibraryCloser
{
    void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FaceCloser
{
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using LibraryPtr = std::unique_ptr<std::remove_pointer_t<FT_Library>, LibraryCloser>;
using FacePtr = std::unique_ptr<std::remove_pointer_t<FT_Face>, FaceCloser>;

// One glyph's coverage, row by row.
struct Coverage
{
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> values;

    // Reads 0 outside the bitmap, so Framed and Grown can sample past the edges without checks of
    // their own. The coordinates are signed so that 0 - 1 is -1 and does not wrap.
    uint8_t At(int64_t x, int64_t y) const
    {
        if (x < 0 || y < 0 || x >= int64_t(width) || y >= int64_t(height))
            return 0;
        return values[size_t(y) * width + size_t(x)];
    }
};

// The record's x and y stay 0 until Pack sets them; its width and height are those of the
// coverage, frame included.
struct RenderedGlyph
{
    GlyphRecord record;
    Coverage glyph;
    // The glyph and its outline; empty without an outline.
    Coverage grown;
};

Coverage CoverageOf(const FT_Bitmap& bitmap)
{
    Coverage coverage;
    coverage.width = bitmap.width;
    coverage.height = bitmap.rows;
    coverage.values.resize(size_t(bitmap.width) * bitmap.rows);
    // FreeType's rows lie pitch bytes apart, which can be more than the width, while the copy is
    // packed tight: with width 5 and pitch 8, row 2 starts at byte 16 there and at 10 here.
    for (uint32_t y = 0; y < bitmap.rows; ++y)
        for (uint32_t x = 0; x < bitmap.width; ++x)
            coverage.values[size_t(y) * bitmap.width + x] = bitmap.buffer[int64_t(y) * bitmap.pitch + x];
    return coverage;
}

// The coverage moved by one pixel into a frame one pixel wider on each side.
Coverage Framed(const Coverage& coverage)
{
    Coverage framed;
    // The border gives Grown room to spread; without it the outline would be cut off where the
    // glyph touches its bitmap's edge. A 5 x 7 glyph becomes 7 x 9.
    framed.width = coverage.width + 2;
    framed.height = coverage.height + 2;
    framed.values.resize(size_t(framed.width) * framed.height);
    for (uint32_t y = 0; y < framed.height; ++y)
        for (uint32_t x = 0; x < framed.width; ++x)
            framed.values[size_t(y) * framed.width + x] = coverage.At(int64_t(x) - 1, int64_t(y) - 1);
    return framed;
}

// Each value the largest of its 3 x 3 neighbours.
Coverage Grown(const Coverage& coverage)
{
    // The loop reads the source and writes the copy. Growing in place would carry a raised value
    // on along the row, far beyond one pixel.
    Coverage grown = coverage;
    for (uint32_t y = 0; y < coverage.height; ++y)
        for (uint32_t x = 0; x < coverage.width; ++x)
        {
            uint8_t largest = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    largest = std::max(largest, coverage.At(int64_t(x) + dx, int64_t(y) + dy));
            grown.values[size_t(y) * coverage.width + x] = largest;
        }
    return grown;
}

bool RenderGlyph(FT_Face face, uint32_t codePoint, bool outline, int base, RenderedGlyph& rendered)
{
    const FT_UInt index = FT_Get_Char_Index(face, codePoint);
    // Index 0 is the face's missing glyph, so a code point the face lacks is refused here instead
    // of being drawn as a placeholder.
    if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_RENDER) != 0)
        return false;
    const FT_GlyphSlot slot = face->glyph;
    // A glyph without rows, such as a blank, passes whatever its pixel mode, and keeps its record
    // for the advance. With an outline its frame turns 0 x 0 into 2 x 2 empty texels.
    if (slot->bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && slot->bitmap.rows > 0)
        return false;
    rendered.glyph = CoverageOf(slot->bitmap);
    const int frame = outline ? 1 : 0;
    if (outline)
    {
        rendered.glyph = Framed(rendered.glyph);
        rendered.grown = Grown(rendered.glyph);
    }
    GlyphRecord& record = rendered.record;
    record.id = codePoint;
    record.width = uint16_t(rendered.glyph.width);
    record.height = uint16_t(rendered.glyph.height);
    // FreeType's left and top are those of the unframed bitmap, so the frame moves the glyph back
    // by one pixel. With base 15 and bitmap_top 12, yOffset is 3 plain and 2 outlined.
    record.xOffset = int16_t(slot->bitmap_left - frame);
    record.yOffset = int16_t(base - slot->bitmap_top - frame);
    // The advance comes in 64ths of a pixel; adding 32 rounds to the nearest: 620 (about 9.7
    // pixels) gives 652 >> 6 = 10. An outline does not widen it.
    record.xAdvance = int16_t((slot->advance.x + 32) >> 6);
    record.channel = 15;
    return true;
}

// Places the glyphs row by row, one pixel apart; the page height that holds them.
bool Pack(std::vector<RenderedGlyph>& glyphs, uint32_t pageWidth, uint32_t& pageHeight, std::string& error)
{
    // Starting at 1 keeps a free column and row along the page's left and top edges.
    uint32_t x = 1;
    uint32_t y = 1;
    uint32_t rowHeight = 0;
    for (RenderedGlyph& glyph : glyphs)
    {
        const uint32_t width = glyph.record.width;
        // Needs a free column on both sides, so a page 256 wide takes glyphs up to 254. This also
        // ensures that a glyph moved to a new row fits there.
        if (width + 2 > pageWidth)
        {
            error = "glyph " + std::to_string(glyph.record.id) + " is wider than the page";
            return false;
        }
        // On a page 256 wide, at x = 240, a glyph 15 wide still fits (240 + 15 + 1 = 256) and one
        // 16 wide opens a new row.
        if (x + width + 1 > pageWidth)
        {
            x = 1;
            y += rowHeight + 1;
            rowHeight = 0;
        }
        glyph.record.x = uint16_t(x);
        glyph.record.y = uint16_t(y);
        x += width + 1;
        rowHeight = std::max(rowHeight, uint32_t(glyph.record.height));
    }
    // Includes the free row below the last glyphs. A value of 130 gives a page of 256 rows;
    // without glyphs it is 2, and so is the page.
    const uint32_t used = y + rowHeight + 1;
    pageHeight = 1;
    while (pageHeight < used)
        pageHeight *= 2;
    if (pageHeight > 4096)
    {
        error = "the glyphs do not fit a page of 4096 rows";
        return false;
    }
    return true;
}

void Draw(const RenderedGlyph& glyph, DDSTool::Image& page)
{
    // RenderGlyph fills grown only for an outline, and then it has the same size as the glyph, so
    // one pair of coordinates serves both.
    const bool outlined = !glyph.grown.values.empty();
    for (uint32_t y = 0; y < glyph.glyph.height; ++y)
        for (uint32_t x = 0; x < glyph.glyph.width; ++x)
        {
            const uint32_t colour = glyph.glyph.At(x, y);
            const uint32_t alpha = outlined ? glyph.grown.At(x, y) : colour;
            // Not checked against the page: the texels must already have the size Pack worked out.
            // A ring texel with colour 0 and grown 200 becomes C8000000.
            page.texels[size_t(glyph.record.y + y) * page.width + glyph.record.x + x] =
                alpha << 24 | colour << 16 | colour << 8 | colour;
        }
}
} // namespace

bool RenderFont(const RenderOptions& options, FontDesc& desc, DDSTool::Image& page, std::string& error)
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
    {
        error = "FreeType does not start";
        return false;
    }
    const LibraryPtr libraryOwner(library);
    FT_Face face = nullptr;
    if (FT_New_Face(library, options.facePath.c_str(), 0, &face) != 0)
    {
        error = "cannot load the face " + options.facePath;
        return false;
    }
    const FacePtr faceOwner(face);
    // The width of 0 tells FreeType to take it from the height; a height of 0 would then give no
    // size at all, so it is refused first.
    if (options.pixelSize == 0 || FT_Set_Pixel_Sizes(face, 0, options.pixelSize) != 0)
    {
        error = "the face has no size of " + std::to_string(options.pixelSize) + " pixels";
        return false;
    }
    // Whole pixels from the top of a line to its baseline; RenderGlyph measures yOffset from that
    // top.
    const int base = int(face->size->metrics.ascender >> 6);
    std::vector<RenderedGlyph> glyphs;
    for (const uint32_t codePoint : options.codePoints)
    {
        RenderedGlyph rendered;
        if (RenderGlyph(face, codePoint, options.outline, base, rendered))
            glyphs.push_back(std::move(rendered));
    }
    uint32_t pageHeight = 0;
    // Neither desc nor page has been touched yet, so a failure up to here leaves the caller's
    // values as they were.
    if (!Pack(glyphs, options.pageWidth, pageHeight, error))
        return false;

    page.width = options.pageWidth;
    page.height = pageHeight;
    // Texels no glyph covers, the gaps included, stay 0 and so fully transparent.
    page.texels.assign(size_t(page.width) * page.height, 0);
    // Drops the glyphs of an earlier call, which the loop below would otherwise add to.
    desc = FontDesc();
    // FreeType may leave either name null; it then counts as empty and the blank between them
    // remains.
    desc.faceName = std::string(face->family_name ? face->family_name : "") + " " +
                    std::string(face->style_name ? face->style_name : "");
    desc.fontSize = int16_t(options.pixelSize);
    desc.outline = options.outline ? 1 : 0;
    desc.lineHeight = uint16_t(face->size->metrics.height >> 6);
    desc.base = uint16_t(base);
    desc.scaleW = uint16_t(page.width);
    desc.scaleH = uint16_t(page.height);
    desc.pages = {options.pageName};
    for (const RenderedGlyph& glyph : glyphs)
    {
        Draw(glyph, page);
        desc.glyphs.push_back(glyph.record);
    }
    return true;
}

bool ParseCodePoints(const std::string& text, std::vector<uint32_t>& codePoints)
{
    // The list is replaced, not extended. After a failure it may hold the items before the bad
    // one.
    codePoints.clear();
    std::stringstream items(text);
    std::string item;
    while (std::getline(items, item, ','))
    {
        const size_t dash = item.find('-');
        // Without a dash, substr takes the whole item and the number is a range of one: "20-7E"
        // gives 95 code points, "2026" one.
        const std::string first = item.substr(0, dash);
        const std::string last = dash == std::string::npos ? first : item.substr(dash + 1);
        char* end = nullptr;
        const unsigned long from = std::strtoul(first.c_str(), &end, 16);
        // An empty string needs its own test: strtoul returns 0 for it and leaves end on the
        // terminator, as after a good number.
        if (first.empty() || *end != '\0')
            return false;
        const unsigned long to = std::strtoul(last.c_str(), &end, 16);
        // With from no larger than to, the upper limit covers both ends and bounds the loop below.
        if (last.empty() || *end != '\0' || to < from || to > 0x10FFFF)
            return false;
        for (unsigned long codePoint = from; codePoint <= to; ++codePoint)
            codePoints.push_back(uint32_t(codePoint));
    }
    return !codePoints.empty();
}

std::string PageNameOf(const std::string& fontPath)
{
    return std::filesystem::path(fontPath).stem().string() + "_0.dds";
}

bool WriteFontFiles(const std::string& fontPath, const FontDesc& desc, const DDSTool::Image& page,
                    std::string& error)
{
    // An empty name would make the page's path the font's folder itself.
    if (desc.pages.empty() || desc.pages.front().empty())
    {
        error = "the font names no page";
        return false;
    }
    DDSTool::FileDesc fileDesc;
    fileDesc.width = page.width;
    fileDesc.height = page.height;
    fileDesc.mipCount = 1;
    std::vector<uint8_t> pageFile;
    // Encoded before either file is opened, so a failure here leaves existing files alone. The
    // outer braces make a list of one face.
    if (!DDSTool::WriteFile(fileDesc, {DDSTool::EncodeLevels(page, DDSTool::Format::A8R8G8B8, 1)}, pageFile,
                            error))
        return false;
    const std::vector<uint8_t> fontFile = WriteBMFont(desc);
    // A font path without a folder has an empty parent, which puts the page in the working folder
    // too.
    const std::filesystem::path pagePath = std::filesystem::path(fontPath).parent_path() / desc.pages.front();
    std::ofstream fontOut(fontPath, std::ios::binary);
    fontOut.write(reinterpret_cast<const char*>(fontFile.data()), std::streamsize(fontFile.size()));
    std::ofstream pageOut(pagePath, std::ios::binary);
    pageOut.write(reinterpret_cast<const char*>(pageFile.data()), std::streamsize(pageFile.size()));
    // A stream that failed to open stays failed through its write, so this test covers opening as
    // well.
    if (!fontOut || !pageOut)
    {
        error = "cannot write " + fontPath + " and its page";
        return false;
    }
    return true;
}
} // namespace FontTool

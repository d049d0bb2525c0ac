// FontRenderer: a TrueType face rendered through FreeType at a pixel size into one page of
// A8R8G8B8 texels, glyphs packed row by row, with the font description that places them. Every
// glyph is in all four channels; outlined, the colour channels hold the glyph and alpha the glyph
// grown by one pixel, so a one-pixel ring around it has alpha only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/dds/DDSWriter.h"
#include "tools/fonts/BMFontWriter.h"

namespace FontTool
{
// Debian's DejaVu faces.
constexpr char kDejaVuFolder[] = "/usr/share/fonts/truetype/dejavu/";

struct RenderOptions
{
    std::string facePath;
    uint32_t pixelSize = 16;
    bool outline = false;
    std::vector<uint32_t> codePoints;
    // Width of the page; its height is the smallest power of two that holds the glyphs.
    uint16_t pageWidth = 256;
    // The page file the font names.
    std::string pageName;
};

// Renders the code points the face has (the others are left out) into desc and page. False, with
// the error, when the face does not load or a glyph does not fit the page.
bool RenderFont(const RenderOptions& options, FontDesc& desc, DDSTool::Image& page, std::string& error);

// Hexadecimal code points and ranges, comma-separated: "20-7E,A0-FF,2026". False for an empty
// list, a bad number or a range that runs backwards.
bool ParseCodePoints(const std::string& text, std::vector<uint32_t>& codePoints);

// The page name of a font file: its stem and "_0.dds" ("gui/fonts/Droid.fnt" -> "Droid_0.dds").
std::string PageNameOf(const std::string& fontPath);

// Writes the font file and, beside it under the font's first page name, its page as a DDS file
// of one A8R8G8B8 level.
bool WriteFontFiles(const std::string& fontPath, const FontDesc& desc, const DDSTool::Image& page,
                    std::string& error);
} // namespace FontTool

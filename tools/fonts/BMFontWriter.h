// BMFontWriter: binary bitmap-font files of version 3 as the GUI's font reader reads them: the
// info, common, pages and characters blocks in that order, no kerning block.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace FontTool
{
// One character record of 20 bytes.
struct GlyphRecord
{
    uint32_t id = 0;
    uint16_t x = 0;
    uint16_t y = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    int16_t xOffset = 0;
    int16_t yOffset = 0;
    int16_t xAdvance = 0;
    uint8_t page = 0;
    // 1 blue, 2 green, 4 red, 8 alpha, 15 all.
    uint8_t channel = 15;
};

struct FontDesc
{
    std::string faceName;
    int16_t fontSize = 0;
    uint8_t outline = 0;
    uint16_t lineHeight = 0;
    uint16_t base = 0;
    uint16_t scaleW = 0;
    uint16_t scaleH = 0;
    std::vector<std::string> pages;
    std::vector<GlyphRecord> glyphs;
};

// Offsets in the file the reader relies on.
constexpr size_t kFirstBlockOffset = 4;
constexpr size_t kOutlineOffset = 22;
constexpr size_t kGlyphRecordSize = 20;

std::vector<uint8_t> WriteBMFont(const FontDesc& desc);
} // namespace FontTool

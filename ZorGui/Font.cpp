// Font: reading the binary font file.
#include "ZorGui/Font.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "Common/Assert.h"
#include "ZorGui/Texture.h"
#include "ZorGui/TextureManager.h"

namespace ZorGui
{
namespace
{
// Reads a binary font file into a glyph table indexed by code point and takes the texture its
// glyphs lie on. Parse first has ReadFile walk the info, common, pages and characters blocks in
// that order into a FontFile, whose views point into the caller's bytes. Only when that succeeds
// does it change the font: path, texture, metrics, then glyphs. A refused file therefore leaves
// the font as it was.
constexpr char kFontFolder[] = "gui\\fonts\\";
constexpr size_t kFirstBlock = 4;
// Counted from the file's start: 4 leading bytes, the first block's 5-byte header, then 13 bytes
// into its data.
constexpr size_t kOutlineOffset = 22;
constexpr size_t kRecordSize = 20;
constexpr size_t kCommonSize = 8;

enum BlockType : uint8_t
{
    BLOCK_INFO = 1,
    BLOCK_COMMON = 2,
    BLOCK_PAGES = 3,
    BLOCK_CHARACTERS = 4,
};

uint16_t U16(const uint8_t* at)
{
    return uint16_t(at[0] | (at[1] << 8));
}

uint32_t U32(const uint8_t* at)
{
    // Each byte is widened before its shift, since a top byte of 128 or more would overflow a
    // signed int.
    return uint32_t(at[0]) | (uint32_t(at[1]) << 8) | (uint32_t(at[2]) << 16) | (uint32_t(at[3]) << 24);
}

uint8_t ChannelOf(uint8_t channelBits)
{
    // The bit order runs against the index: 4 gives 0, 2 gives 1, 1 gives 2, and anything else,
    // such as 15, gives 3.
    switch (channelBits)
    {
    case 4:
        return 0;
    case 2:
        return 1;
    case 1:
        return 2;
    default:
        return 3;
    }
}

// The file's blocks in the order read; each lies whole inside the file.
struct Block
{
    const uint8_t* data = nullptr;
    size_t size = 0;
};

class BlockWalk
{
public:
    BlockWalk(const uint8_t* bytes, size_t size) : m_bytes(bytes), m_size(size) {}

    // The next block, expected of that type: a mismatch is reported and the block read all the
    // same. False when its header or data runs past the end.
    bool Next(uint8_t expected, Block& block)
    {
        if (m_size - m_at < 5)
            return false;
        const uint8_t type = m_bytes[m_at];
        const size_t size = U32(m_bytes + m_at + 1);
        // Compared by subtraction because adding a huge size to m_at could wrap where size_t has
        // 32 bits; m_at never passes m_size, so the difference cannot.
        if (size > m_size - m_at - 5)
            return false;
        if (type != expected)
            ENGINE_ASSERT(false, "Invalid block!");
        block.data = m_bytes + m_at + 5;
        block.size = size;
        m_at += 5 + size;
        return true;
    }

private:
    const uint8_t* m_bytes;
    size_t m_size;
    size_t m_at = kFirstBlock;
};

// What a file holds, checked before anything of the font changes.
struct FontFile
{
    uint8_t outline = 0;
    uint16_t lineHeight = 0;
    uint16_t base = 0;
    uint16_t scaleW = 0;
    uint16_t scaleH = 0;
    std::string_view page;
    Block characters;
};

bool ReadPage(const Block& pages, std::string_view& page)
{
    const void* end = std::memchr(pages.data, 0, pages.size);
    if (!end)
        return false;
    page = std::string_view(reinterpret_cast<const char*>(pages.data),
                            size_t(static_cast<const uint8_t*>(end) - pages.data));
    // sizeof counts the folder's terminating zero, so folder, name and terminator together must
    // fit the path buffer.
    return page.size() + sizeof(kFontFolder) <= Font::kTexturePathSize;
}

bool ReadFile(const uint8_t* bytes, size_t size, FontFile& file)
{
    // Also keeps the walk's first subtraction from wrapping, as it starts at byte 4.
    if (size <= kOutlineOffset)
        return false;
    BlockWalk walk(bytes, size);
    Block info;
    Block common;
    Block pages;
    if (!walk.Next(BLOCK_INFO, info) || !walk.Next(BLOCK_COMMON, common) || !walk.Next(BLOCK_PAGES, pages) ||
        !walk.Next(BLOCK_CHARACTERS, file.characters))
        return false;
    if (common.size < kCommonSize)
        return false;
    file.outline = bytes[kOutlineOffset];
    file.lineHeight = U16(common.data);
    file.base = U16(common.data + 2);
    file.scaleW = U16(common.data + 4);
    file.scaleH = U16(common.data + 6);
    // GlyphOf divides by both sizes.
    if (file.scaleW == 0 || file.scaleH == 0)
        return false;
    return ReadPage(pages, file.page);
}

Font::Glyph GlyphOf(const uint8_t* record, float scaleW, float scaleH)
{
    Font::Glyph glyph;
    const float x = U16(record + 4);
    const float y = U16(record + 6);
    glyph.width = U16(record + 8);
    glyph.height = U16(record + 10);
    // Offsets and advance are signed: stored 0xFFFE becomes -2.
    glyph.xOffset = int16_t(U16(record + 12));
    glyph.yOffset = int16_t(U16(record + 14));
    glyph.xAdvance = int16_t(U16(record + 16));
    glyph.channel = ChannelOf(record[19]);
    glyph.textureRect.top = y / scaleH;
    // Texture coordinates are fractions of the sheet: y 32 and height 16 on a scaleH of 256 give
    // 0.125 to 0.1875.
    glyph.textureRect.bottom = (y + glyph.height) / scaleH;
    glyph.textureRect.left = x / scaleW;
    glyph.textureRect.right = (x + glyph.width) / scaleW;
    return glyph;
}
} // namespace

Font::Font(const char* name, TextureManager& textures)
    : m_textures(textures), m_pGlyphs(std::make_unique<Glyph[]>(kGlyphCount))
{
    if (name)
        std::strncpy(m_name, name, kNameSize - 1);
}

Font::~Font()
{
    if (m_pTexture)
        m_textures.ReleaseTexture(m_pTexture);
}

bool Font::Parse(const uint8_t* bytes, size_t size)
{
    FontFile file;
    if (!bytes || !ReadFile(bytes, size, file))
        return false;
    // A font read again keeps nothing of the file before (no record read, no glyph filled).
    if (m_glyphCount > 0)
        std::fill(m_pGlyphs.get(), m_pGlyphs.get() + kGlyphCount, Glyph());
    std::memcpy(m_texturePath, kFontFolder, sizeof(kFontFolder) - 1);
    std::memcpy(m_texturePath + sizeof(kFontFolder) - 1, file.page.data(), file.page.size());
    m_texturePath[sizeof(kFontFolder) - 1 + file.page.size()] = '\0';
    // Looks the texture up by m_texturePath, so the path has to be complete by now.
    TakeTexture();
    m_lineHeight = file.lineHeight;
    m_base = file.base;
    m_outline = file.outline != 0 ? 1 : 0;

    // Rounds down, so 50 bytes hold 2 records and the last 10 are ignored.
    const size_t records = file.characters.size / kRecordSize;
    m_glyphCount = int32_t(records);
    for (size_t i = 0; i < records; ++i)
    {
        const uint8_t* record = file.characters.data + i * kRecordSize;
        const uint32_t id = U32(record);
        // Ids beyond the table are skipped yet still counted in m_glyphCount; of two records with
        // one id, the later stays.
        if (id >= kGlyphCount)
            continue;
        m_pGlyphs[id] = GlyphOf(record, file.scaleW, file.scaleH);
    }
    return true;
}

void Font::TakeTexture()
{
    if (m_pTexture)
        m_textures.ReleaseTexture(m_pTexture);
    // Cleared so that a failed CreateTexture leaves null, which the destructor and the next read
    // both check, and not the released texture.
    m_pTexture = nullptr;
    if (m_textures.HasTexture(m_texturePath))
    {
        m_pTexture = m_textures.FindTexture(m_texturePath);
        return;
    }
    m_pTexture = m_textures.CreateTexture(m_texturePath);
    if (m_pTexture)
        m_pTexture->LoadFromFileDefaultBucket(m_texturePath);
}

const Font::Glyph* Font::GetGlyph(uint32_t codePoint) const
{
    // Non-null for every code point inside the table, even one the file had no record for;
    // HasGlyph tells them apart by a nonzero advance.
    return codePoint < kGlyphCount ? &m_pGlyphs[codePoint] : nullptr;
}

bool Font::HasGlyph(uint32_t codePoint) const
{
    const Glyph* glyph = GetGlyph(codePoint);
    return glyph && glyph->xAdvance != 0;
}
} // namespace ZorGui

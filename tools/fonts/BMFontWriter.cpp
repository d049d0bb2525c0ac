// BMFontWriter: the binary font file, little-endian.
#include "tools/fonts/BMFontWriter.h"

namespace FontTool
{
namespace
{
// Serialises a font description into one growing byte buffer. Each block writer opens its block
// with BeginBlock, appends the fields in file order and passes the returned position to EndBlock,
// which patches in the size once the content is known. WriteBMFont puts down four leading bytes
// and then runs the writers of blocks 1 to 4 in turn. Wider values are composed from U8, so the
// host's own byte order plays no part.
class Bytes
{
public:
    // The cast keeps the low 8 bits, so wider values need no mask: U16(0x1234) appends 34, then
    // 12.
    void U8(uint32_t value) { m_bytes.push_back(uint8_t(value)); }
    void U16(uint32_t value)
    {
        U8(value);
        U8(value >> 8);
    }
    void U32(uint32_t value)
    {
        U16(value);
        U16(value >> 16);
    }
    void Text(const std::string& text)
    {
        m_bytes.insert(m_bytes.end(), text.begin(), text.end());
        U8(0);
    }
    // A block's type and a size filled in by EndBlock.
    size_t BeginBlock(uint8_t type)
    {
        U8(type);
        const size_t sizeAt = m_bytes.size();
        U32(0);
        // An index rather than a pointer, since the buffer may move as it grows.
        return sizeAt;
    }
    void EndBlock(size_t sizeAt)
    {
        // Counts the content alone, without the type byte and the 4 bytes of the size itself.
        const uint32_t size = uint32_t(m_bytes.size() - sizeAt - 4);
        for (int i = 0; i < 4; ++i)
            m_bytes[sizeAt + size_t(i)] = uint8_t(size >> (8 * i));
    }
    std::vector<uint8_t>& Get() { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

void WriteInfo(Bytes& out, const FontDesc& desc)
{
    const size_t block = out.BeginBlock(1);
    out.U16(uint16_t(desc.fontSize));
    out.U8(0x80); // bit field: unicode
    out.U8(0);    // character set
    out.U16(100); // stretch
    out.U8(1);    // anti-aliasing
    for (int i = 0; i < 4; ++i)
        out.U8(0); // padding
    out.U8(0);     // spacing
    out.U8(0);
    // Lands on kOutlineOffset: 4 leading bytes, 5 of type and size and 13 of the fields above make
    // 22. A field added or widened before it breaks that.
    out.U8(desc.outline);
    out.Text(desc.faceName);
    out.EndBlock(block);
}

void WriteCommon(Bytes& out, const FontDesc& desc)
{
    const size_t block = out.BeginBlock(2);
    out.U16(desc.lineHeight);
    out.U16(desc.base);
    out.U16(desc.scaleW);
    out.U16(desc.scaleH);
    out.U16(uint16_t(desc.pages.size()));
    out.U8(0); // bit field
    out.U8(0); // channels: alpha, red, green, blue hold glyph data
    out.U8(0);
    out.U8(0);
    out.U8(0);
    out.EndBlock(block);
}

void WritePages(Bytes& out, const FontDesc& desc)
{
    const size_t block = out.BeginBlock(3);
    for (const std::string& page : desc.pages)
        out.Text(page);
    out.EndBlock(block);
}

void WriteGlyphs(Bytes& out, const FontDesc& desc)
{
    const size_t block = out.BeginBlock(4);
    for (const GlyphRecord& glyph : desc.glyphs)
    {
        // The fields add up to kGlyphRecordSize: 4 + 7 x 2 + 2 = 20 bytes. No record count is
        // written.
        out.U32(glyph.id);
        out.U16(glyph.x);
        out.U16(glyph.y);
        out.U16(glyph.width);
        out.U16(glyph.height);
        // The cast keeps the bits of a negative offset: -1 is stored as FF FF.
        out.U16(uint16_t(glyph.xOffset));
        out.U16(uint16_t(glyph.yOffset));
        out.U16(uint16_t(glyph.xAdvance));
        out.U8(glyph.page);
        out.U8(glyph.channel);
    }
    out.EndBlock(block);
}
} // namespace

std::vector<uint8_t> WriteBMFont(const FontDesc& desc)
{
    Bytes out;
    out.U8('B');
    out.U8('M');
    out.U8('F');
    out.U8(3);
    WriteInfo(out, desc);
    WriteCommon(out, desc);
    WritePages(out, desc);
    WriteGlyphs(out, desc);
    return std::move(out.Get());
}
} // namespace FontTool

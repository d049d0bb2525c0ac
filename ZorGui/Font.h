// Font: a bitmap font of one texture page, read from a binary font file of version 3: its
// glyphs by code point (U+0000 to U+FFFF), line height, base and outline. Counted: a new font
// holds one reference, the font manager's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "ZorGui/Rect.h"

namespace ZorGui
{
class Texture;
class TextureManager;

class Font
{
public:
    static constexpr size_t kNameSize = 128;
    static constexpr size_t kTexturePathSize = 256;
    static constexpr uint32_t kGlyphCount = 65536;

    // A glyph whose advance is 0 is absent.
    struct Glyph
    {
        int16_t xAdvance = 0;
        int16_t xOffset = 0;
        int16_t yOffset = 0;
        uint16_t width = 0;
        uint16_t height = 0;
        // 0 red, 1 green, 2 blue, 3 alpha or every channel.
        uint8_t channel = 0;
        Rect textureRect;
    };

    // The name keeps at most 127 characters; the page texture comes from the manager given.
    Font(const char* name, TextureManager& textures);
    // Gives the page texture back.
    virtual ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Fills the font from a whole file. A file that does not hold its blocks, page name and
    // scale is refused (false) and leaves the font as it was; otherwise the glyphs are read anew
    // and the page texture "gui\fonts\<first page>" replaces the one held.
    virtual bool Parse(const uint8_t* bytes, size_t size);

    // The glyph of the code point; null past U+FFFF.
    const Glyph* GetGlyph(uint32_t codePoint) const;
    bool HasGlyph(uint32_t codePoint) const;

    const char* GetName() const { return m_name; }
    const char* GetTexturePath() const { return m_texturePath; }
    Texture* GetTexture() const { return m_pTexture; }
    uint16_t GetLineHeight() const { return m_lineHeight; }
    uint16_t GetBase() const { return m_base; }
    int32_t GetGlyphCount() const { return m_glyphCount; }
    bool IsOutlined() const { return m_outline != 0; }

    int32_t GetRefCount() const { return m_refCount; }
    void AddRef() { ++m_refCount; }
    void RemoveRef() { --m_refCount; }

private:
    void TakeTexture();

    int32_t m_refCount = 1;
    TextureManager& m_textures;
    Texture* m_pTexture = nullptr;
    uint16_t m_lineHeight = 0;
    uint16_t m_base = 0;
    int32_t m_glyphCount = 0;
    std::unique_ptr<Glyph[]> m_pGlyphs;
    char m_name[kNameSize] = {};
    char m_texturePath[kTexturePathSize] = {};
    uint8_t m_outline = 0;
};
} // namespace ZorGui

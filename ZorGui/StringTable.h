// StringTable: the localised texts of the interface, found by the checksum of their key.
// The table keeps the pointers it is given; the texts must outlive it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>

#include "ZorGui/TextFormat.h"

namespace ZorGui
{
class StringTable
{
public:
    struct FontText
    {
        const char* text = nullptr;
        std::string fontName;
        float size = 0.0f;
    };

    // The id of a key: Crc32String (key, 0xFFFFFFFF).
    static uint32_t MakeId(const char* key);

    // Stores the text under the key's id; a later text of the same key replaces it.
    void SetText(const char* key, const char* text);
    // Stores the text with its font and size in the second list.
    void SetFontText(const char* key, const char* text, const char* fontName, float size);

    // The text of a key or id, null when there is none.
    const char* GetText(const char* key) const { return GetText(MakeId(key)); }
    const char* GetText(uint32_t id) const;
    // The font text of a key or id, null when there is none.
    const FontText* GetFontText(const char* key) const { return GetFontText(MakeId(key)); }
    const FontText* GetFontText(uint32_t id) const;
    // The text of a key (the key itself when there is none) formatted with the values
    // (TextFormat) into a buffer of size characters; the length written.
    size_t Sprintf(char* buffer, size_t size, const char* key,
                   std::initializer_list<TextFormat::Argument> values) const;
    // The same with one text, uncut.
    std::string Sprintf(const char* key, const char* argument) const;
    // The same with a list of texts, each conversion taking the next one.
    std::string Sprintf(const char* key, const char* const* arguments, int count) const;

    size_t GetTextCount() const { return m_texts.size(); }
    size_t GetFontTextCount() const { return m_fontTexts.size(); }
    void Clear();

private:
    // The text of a key, the key itself without one.
    const char* FormatOf(const char* key) const;

    std::map<uint32_t, const char*> m_texts;
    std::map<uint32_t, FontText> m_fontTexts;
};
} // namespace ZorGui

// StringTable: the localised texts of the interface, found by the CRC-32 of their key in two
// arrays sorted by id as unsigned numbers: plain texts, and dialogue texts that carry a font and
// a size. The table keeps the text pointers it is given (the loader's block must outlive it);
// it owns only the copies of keys it registered as their own text.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "ZorGui/SortedIdArray.h"

namespace ZorGui
{
class StringTable
{
public:
    static constexpr uint32_t kInvalidId = 0xFFFFFFFFu;

    // The id of a key: Crc32String (key, 0xFFFFFFFF); the empty key hashes to the invalid id,
    // and a null key is given it.
    static uint32_t MakeId(const char* key);

    // Holds "__empty__" with the empty text.
    StringTable();
    StringTable(const StringTable&) = delete;
    StringTable& operator=(const StringTable&) = delete;

    // The text under the key's id, replacing an earlier one; ignored for an invalid id or a
    // null text.
    void SetText(const char* key, const char* text);
    // A font text {text of the font key, text, size} under the key's id, replacing an earlier
    // one; ignored likewise.
    void SetFontText(const char* key, const char* text, const char* fontKey, float size);

    // The id of the key, a key without a text registered first as its own text (a copy the
    // table owns). The flag has no effect. A null or empty key gives the invalid id.
    uint32_t GetId(const char* key, bool flag = false);
    // The text of the key through GetId: an unset key reads its own characters; null for a
    // null or empty key.
    const char* GetText(const char* key);
    // The text of the id, or null.
    const char* GetTextById(uint32_t id) const;
    // With a font text for the key: its font into font, its size into size only when size is
    // 0, and its text. Otherwise GetText of the key, font and size left alone.
    const char* GetFontText(const char* key, const char*& font, float& size);

    // The text of the format key formatted with the arguments into the buffer (TextFormat's
    // conversions, each argument read by its conversion's type); the length written. A key
    // that yields no text gives the empty text.
    size_t VSprintf(char* buffer, size_t bufferSize, const char* formatKey, va_list args);
    // The same with the arguments given; without a table the key itself is the format.
    static size_t Sprintf(StringTable* table, char* buffer, size_t bufferSize, const char* formatKey, ...);
    // The font text of the key (GetFontText) formatted with one integer.
    size_t FontSprintf(char* buffer, size_t bufferSize, const char* key, const char*& font, float& size,
                       int32_t value);

    size_t GetTextCount() const { return m_texts.Count(); }
    size_t GetFontTextCount() const { return m_fontTexts.Count(); }

private:
    struct FontText
    {
        const char* font = nullptr;
        const char* text = nullptr;
        float size = 0.0f;
    };
    const FontText* FindFontText(uint32_t id) const;

    SortedIdArray<const char*> m_texts;
    SortedIdArray<FontText> m_fontTexts;
    std::vector<std::unique_ptr<char[]>> m_ownedTexts;
};
} // namespace ZorGui

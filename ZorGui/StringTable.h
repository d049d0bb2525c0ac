// StringTable: the localised texts of the interface, found by the checksum of their key.
// The table keeps the pointers it is given; the texts must outlive it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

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
    // The text of a key (the key itself when there is none) with each "%s" replaced by the
    // argument and "%%" by "%". Texts are data: no other sequence is read as a format.
    std::string Sprintf(const char* key, const char* argument) const;
    // The same with a list: the n-th "%s" takes the n-th argument (none left: nothing).
    std::string Sprintf(const char* key, const char* const* arguments, int count) const;

    size_t GetTextCount() const { return m_texts.size(); }
    size_t GetFontTextCount() const { return m_fontTexts.size(); }
    void Clear();

private:
    // The text of the key (the key itself without one) with "%s" replaced by argument(n) for the
    // n-th one and "%%" by "%".
    std::string Format(const char* key, const std::function<const char*(int)>& argument) const;

    std::map<uint32_t, const char*> m_texts;
    std::map<uint32_t, FontText> m_fontTexts;
};
} // namespace ZorGui

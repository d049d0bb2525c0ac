// CLocalizationFile: the ".loc" file of one language. A header of three uint32 (plain entry
// count, font entry count, offset of the text block), the plain entries, the font entries,
// then the text block holding every text back to back, each ending in a zero byte.
// Integers are little-endian; keys, voice names and font names hold at most 255 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Gnar
{
class CLocalizationFile
{
public:
    static constexpr size_t kHeaderSize = 12;
    static constexpr size_t kMaxNameLength = 255;

    struct Entry
    {
        std::string key;
        std::string voice;
        bool hasFont = false;
        std::string fontName;
        float textSize = 0.0f;
        // Where the text lies in the text block, its zero byte included.
        uint32_t textOffset = 0;
        uint32_t textLength = 0;
    };

    // Reads the entries of a whole file and checks every length against it. False, with the
    // reason, when the file is damaged; nothing is kept then.
    bool Parse(const char* data, size_t size, std::string& error);

    const std::vector<Entry>& GetEntries() const { return m_entries; }
    uint32_t GetTextBlockOffset() const { return m_textBlockOffset; }

    // Builds a file: plain entries first, then font entries, each text with its zero byte.
    // texts[i] belongs to entries[i]; entry offsets and lengths are taken from the texts.
    static std::string Build(const std::vector<Entry>& entries, const std::vector<std::string>& texts);

private:
    std::vector<Entry> m_entries;
    uint32_t m_textBlockOffset = 0;
};
} // namespace Gnar

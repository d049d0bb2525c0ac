// CLocalizationFile: reading and building the ".loc" file of one language.
#include "Src/Game/LocalizationFile.h"

#include <cstring>

#include "Common/Utils/ByteReader.h"

namespace Gnar
{
namespace
{
// Reads fields of the entry area, never past its end.
class CEntryReader
{
public:
    CEntryReader(const char* data, size_t end, size_t position) : m_reader(data, end)
    {
        m_reader.Skip(position);
    }

    bool ReadUint32(uint32_t& value) { return m_reader.Read(value); }

    bool ReadLength(int32_t& value) { return m_reader.Read(value); }

    bool ReadFloat(float& value) { return m_reader.Read(value); }

    // A length-prefixed name of at most 255 bytes; like a zeroed 256-byte buffer, it ends at
    // its first zero byte.
    bool ReadName(std::string& name)
    {
        int32_t length = 0;
        // The sign is tested before the cast to size_t, which would turn -1 into a huge length.
        // CanRead comes before the bytes are touched.
        if (!ReadLength(length) || length < 0 || size_t(length) > CLocalizationFile::kMaxNameLength ||
            !m_reader.CanRead(size_t(length)))
            return false;
        const char* start = reinterpret_cast<const char*>(m_reader.GetCurrent());
        // The name stops at its first zero byte, but the full length is skipped: five bytes "ab",
        // zero, "cd" give "ab" and move the reader on by five.
        name.assign(start, strnlen(start, size_t(length)));
        return m_reader.Skip(size_t(length));
    }

private:
    Common::CByteReader m_reader;
};

void PutUint32(std::string& out, uint32_t value)
{
    char word[4];
    Common::StoreLittle<uint32_t>(word, value);
    out.append(word, sizeof(word));
}

void PutName(std::string& out, const std::string& name)
{
    // Names are written at full length, so the caller must keep them within kMaxNameLength;
    // ReadName refuses longer ones.
    PutUint32(out, uint32_t(name.size()));
    out += name;
}
} // namespace

bool CLocalizationFile::Parse(const char* data, size_t size, std::string& error)
{
    // Cleared first, so a failed parse also drops the entries of an earlier file.
    m_entries.clear();
    m_textBlockOffset = 0;
    uint32_t plainCount = 0;
    uint32_t fontCount = 0;
    uint32_t offset = 0;
    CEntryReader header(data, size, 0);
    if (!data || !header.ReadUint32(plainCount) || !header.ReadUint32(fontCount) ||
        !header.ReadUint32(offset))
    {
        error = "the header is cut short";
        return false;
    }
    // These bounds have to hold before the entry reader and the block size are derived from the
    // offset. An offset equal to the size is allowed and means an empty text block.
    if (offset < kHeaderSize || offset > size)
    {
        error = "the text block offset lies outside the file";
        return false;
    }
    // The entries lie between the header and the text block.
    CEntryReader reader(data, offset, kHeaderSize);
    const char* block = data + offset;
    const size_t blockSize = size - offset;
    size_t textCursor = 0;
    std::vector<Entry> entries;
    // The sum is taken in 64 bits so that two large counts cannot wrap. A count too high for the
    // file ends at the first entry that cannot be read.
    for (uint64_t i = 0; i < uint64_t(plainCount) + fontCount; ++i)
    {
        Entry entry;
        entry.hasFont = i >= plainCount;
        int32_t textLength = 0;
        bool read = reader.ReadName(entry.key) && reader.ReadName(entry.voice);
        if (read && entry.hasFont)
            read = reader.ReadName(entry.fontName) && reader.ReadFloat(entry.textSize);
        if (!read || !reader.ReadLength(textLength))
        {
            error = "entry " + std::to_string(i) + " runs past the entry area";
            return false;
        }
        // Even an empty text has length 1 for its zero byte, so 0 is refused. The cursor never
        // passes the block size, so the subtraction cannot wrap: with a block of 10 and the cursor
        // at 6, a length of 5 fails because only 4 bytes are left.
        if (textLength <= 0 || blockSize - textCursor < size_t(textLength) ||
            block[textCursor + size_t(textLength) - 1] != '\0')
        {
            error = "the text of entry " + std::to_string(i) + " runs past the text block or has no end";
            return false;
        }
        // The file stores lengths only; offsets follow from adding them up. Texts of 3 and 5 bytes
        // start at 0 and 3, so texts must lie in entry order.
        entry.textOffset = uint32_t(textCursor);
        entry.textLength = uint32_t(textLength);
        textCursor += size_t(textLength);
        entries.push_back(std::move(entry));
    }
    m_entries = std::move(entries);
    m_textBlockOffset = offset;
    return true;
}

std::string CLocalizationFile::Build(const std::vector<Entry>& entries, const std::vector<std::string>& texts)
{
    // Entries may come in mixed order, so plain and font ones are collected apart, and their texts
    // likewise. Both must be grouped the same way, because Parse finds each text by its entry's
    // position.
    std::string plainPart;
    std::string fontPart;
    std::string plainTexts;
    std::string fontTexts;
    uint32_t plainCount = 0;
    uint32_t fontCount = 0;
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const Entry& entry = entries[i];
        // An entry without a matching text gets an empty one, stored as a single zero byte with
        // length 1.
        const std::string text = (i < texts.size() ? texts[i] : std::string()) + '\0';
        std::string& part = entry.hasFont ? fontPart : plainPart;
        PutName(part, entry.key);
        PutName(part, entry.voice);
        if (entry.hasFont)
        {
            PutName(part, entry.fontName);
            uint32_t raw = 0;
            // Copies the float's bit pattern so it can be written as a 32-bit word; a cast would
            // convert the value instead.
            std::memcpy(&raw, &entry.textSize, sizeof(raw));
            PutUint32(part, raw);
        }
        PutUint32(part, uint32_t(text.size()));
        (entry.hasFont ? fontTexts : plainTexts) += text;
        ++(entry.hasFont ? fontCount : plainCount);
    }
    std::string file;
    PutUint32(file, plainCount);
    PutUint32(file, fontCount);
    // One plain entry with key "a" and no voice takes 4 + 1 + 4 + 4 = 13 bytes, which puts the
    // text block at 12 + 13 = 25.
    PutUint32(file, uint32_t(kHeaderSize + plainPart.size() + fontPart.size()));
    return file + plainPart + fontPart + plainTexts + fontTexts;
}
} // namespace Gnar

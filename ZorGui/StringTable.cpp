// StringTable: sorted arrays, their binary search and insert, and the formatting of texts.
#include "ZorGui/StringTable.h"

#include <cstring>

#include "Common/Crc32.h"
#include "ZorGui/TextFormat.h"

namespace ZorGui
{
uint32_t StringTable::MakeId(const char* key)
{
    return key ? Common::Crc32String(key, 0xFFFFFFFFu) : kInvalidId;
}

StringTable::StringTable()
{
    SetText("__empty__", "");
}

template <typename V>
long StringTable::Search(const Entry<V>* entries, size_t count, uint32_t id, size_t low, size_t high)
{
    if (low == high)
        return low < count && entries[low].id == id ? long(low) : -1;
    const size_t middle = (low + high) >> 1;
    if (entries[middle].id == id)
        return long(middle);
    if (entries[middle].id < id)
        return Search(entries, count, id, middle + 1, high);
    return Search(entries, count, id, low, middle);
}

template <typename V>
void StringTable::Insert(EntryArray<V>& entries, size_t& count, uint32_t id, const V& value)
{
    size_t position = 0;
    for (; position < count && id >= entries[position].id; ++position)
    {
        if (entries[position].id == id)
        {
            entries[position].value = value;
            return;
        }
    }
    EntryArray<V> grown(new Entry<V>[count + 1]);
    for (size_t i = 0; i < position; ++i)
        grown[i] = entries[i];
    grown[position] = Entry<V>{id, value};
    for (size_t i = position; i < count; ++i)
        grown[i + 1] = entries[i];
    entries = std::move(grown);
    ++count;
}

void StringTable::SetText(const char* key, const char* text)
{
    const uint32_t id = MakeId(key);
    if (id == kInvalidId || !text)
        return;
    Insert(m_texts, m_textCount, id, text);
}

void StringTable::SetFontText(const char* key, const char* text, const char* fontKey, float size)
{
    const uint32_t id = MakeId(key);
    if (id == kInvalidId || !text)
        return;
    const FontText record{GetText(fontKey), text, size};
    Insert(m_fontTexts, m_fontTextCount, id, record);
}

uint32_t StringTable::GetId(const char* key, bool)
{
    const uint32_t id = MakeId(key);
    // Nothing can be found or registered under the invalid id.
    if (id == kInvalidId)
        return id;
    if (m_textCount > 0 && Search(m_texts.get(), m_textCount, id, 0, m_textCount) >= 0)
        return id;
    const size_t length = std::strlen(key);
    std::unique_ptr<char[]> copy(new char[length + 3]());
    std::memcpy(copy.get(), key, length);
    Insert(m_texts, m_textCount, id, static_cast<const char*>(copy.get()));
    m_ownedTexts.push_back(std::move(copy));
    return id;
}

const char* StringTable::GetText(const char* key)
{
    if (!key || !*key)
        return nullptr;
    return GetTextById(GetId(key));
}

const char* StringTable::GetTextById(uint32_t id) const
{
    if (id == kInvalidId || m_textCount == 0)
        return nullptr;
    const long index = Search(m_texts.get(), m_textCount, id, 0, m_textCount);
    return index < 0 ? nullptr : m_texts[size_t(index)].value;
}

const StringTable::FontText* StringTable::FindFontText(uint32_t id) const
{
    if (id == kInvalidId || m_fontTextCount == 0)
        return nullptr;
    const long index = Search(m_fontTexts.get(), m_fontTextCount, id, 0, m_fontTextCount);
    return index < 0 ? nullptr : &m_fontTexts[size_t(index)].value;
}

const char* StringTable::GetFontText(const char* key, const char*& font, float& size)
{
    if (!key)
        return nullptr;
    const FontText* record = FindFontText(MakeId(key));
    if (!record)
        return GetText(key);
    font = record->font;
    if (size == 0.0f)
        size = record->size;
    return record->text;
}

size_t StringTable::VSprintf(char* buffer, size_t bufferSize, const char* formatKey, va_list args)
{
    return TextFormat::FormatV(buffer, bufferSize, GetText(formatKey), args);
}

size_t StringTable::Sprintf(StringTable* table, char* buffer, size_t bufferSize, const char* formatKey, ...)
{
    va_list args;
    va_start(args, formatKey);
    const size_t length = table ? table->VSprintf(buffer, bufferSize, formatKey, args)
                                : TextFormat::FormatV(buffer, bufferSize, formatKey, args);
    va_end(args);
    return length;
}

size_t StringTable::FontSprintf(char* buffer, size_t bufferSize, const char* key, const char*& font,
                                float& size, int32_t value)
{
    return TextFormat::Format(buffer, bufferSize, GetFontText(key, font, size), {value});
}
} // namespace ZorGui

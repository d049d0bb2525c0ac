// StringTable: the texts by id and their formatting.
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
    // The entry goes in through SetText like any other, so a new table already counts one text,
    // and the literal needs no owned copy.
    SetText("__empty__", "");
}

void StringTable::SetText(const char* key, const char* text)
{
    const uint32_t id = MakeId(key);
    if (id == kInvalidId || !text)
        return;
    m_texts.Insert(id, text);
}

void StringTable::SetFontText(const char* key, const char* text, const char* fontKey, float size)
{
    const uint32_t id = MakeId(key);
    if (id == kInvalidId || !text)
        return;
    // The font key is looked up after the checks because GetText may register it as a text of its
    // own; an ignored record leaves m_texts unchanged. A null or empty font key stores a null
    // font.
    const FontText record{GetText(fontKey), text, size};
    m_fontTexts.Insert(id, record);
}

uint32_t StringTable::GetId(const char* key, bool)
{
    const uint32_t id = MakeId(key);
    // Nothing can be found or registered under the invalid id.
    if (id == kInvalidId)
        return id;
    if (m_texts.Search(id) >= 0)
        return id;
    // The array is zero-filled, which supplies the terminator that memcpy leaves out: "OK" takes
    // five bytes, the two letters and three zeros.
    const size_t length = std::strlen(key);
    std::unique_ptr<char[]> copy(new char[length + 3]());
    std::memcpy(copy.get(), key, length);
    m_texts.Insert(id, static_cast<const char*>(copy.get()));
    // Moving the owner into the vector does not move the characters, so the pointer stored in
    // m_texts stays good. The copy is kept even when SetText later replaces the text, so pointers
    // handed out earlier still read.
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
    if (id == kInvalidId)
        return nullptr;
    const char* const* text = m_texts.Find(id);
    return text ? *text : nullptr;
}

const StringTable::FontText* StringTable::FindFontText(uint32_t id) const
{
    return id == kInvalidId ? nullptr : m_fontTexts.Find(id);
}

const char* StringTable::GetFontText(const char* key, const char*& font, float& size)
{
    if (!key)
        return nullptr;
    // MakeId is used here instead of GetId, so a key with a font text is not also registered as a
    // plain text.
    const FontText* record = FindFontText(MakeId(key));
    if (!record)
        return GetText(key);
    font = record->font;
    // A caller passing 0 gets the record's size, say 18, while one passing 12 keeps 12. The font
    // has no such test and is overwritten even by a null one.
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

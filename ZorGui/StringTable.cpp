// StringTable: the localised texts of the interface.
#include "ZorGui/StringTable.h"

#include <vector>

#include "Common/Crc32.h"

namespace ZorGui
{
uint32_t StringTable::MakeId(const char* key)
{
    return Common::Crc32String(key ? key : "", 0xFFFFFFFFu);
}

void StringTable::SetText(const char* key, const char* text)
{
    m_texts[MakeId(key)] = text;
}

void StringTable::SetFontText(const char* key, const char* text, const char* fontName, float size)
{
    FontText& entry = m_fontTexts[MakeId(key)];
    entry.text = text;
    entry.fontName = fontName ? fontName : "";
    entry.size = size;
}

const char* StringTable::GetText(uint32_t id) const
{
    const auto found = m_texts.find(id);
    return found == m_texts.end() ? nullptr : found->second;
}

const StringTable::FontText* StringTable::GetFontText(uint32_t id) const
{
    const auto found = m_fontTexts.find(id);
    return found == m_fontTexts.end() ? nullptr : &found->second;
}

const char* StringTable::FormatOf(const char* key) const
{
    const char* text = key ? GetText(key) : nullptr;
    return text ? text : key ? key : "";
}

size_t StringTable::Sprintf(char* buffer, size_t size, const char* key,
                            std::initializer_list<TextFormat::Argument> values) const
{
    return TextFormat::Format(buffer, size, FormatOf(key), values);
}

std::string StringTable::Sprintf(const char* key, const char* argument) const
{
    return TextFormat::Format(FormatOf(key), {argument});
}

std::string StringTable::Sprintf(const char* key, const char* const* arguments, int count) const
{
    std::vector<TextFormat::Argument> values;
    for (int i = 0; arguments && i < count; ++i)
        values.emplace_back(arguments[i]);
    return TextFormat::Format(FormatOf(key), values.data(), values.size());
}

void StringTable::Clear()
{
    m_texts.clear();
    m_fontTexts.clear();
}
} // namespace ZorGui

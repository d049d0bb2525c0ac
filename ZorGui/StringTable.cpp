// StringTable: the localised texts of the interface.
#include "ZorGui/StringTable.h"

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

std::string StringTable::Sprintf(const char* key, const char* argument) const
{
    return Format(key, [argument](int) { return argument; });
}

std::string StringTable::Sprintf(const char* key, const char* const* arguments, int count) const
{
    return Format(key, [arguments, count](int n) { return n < count && arguments ? arguments[n] : nullptr; });
}

std::string StringTable::Format(const char* key, const std::function<const char*(int)>& argument) const
{
    const char* text = key ? GetText(key) : nullptr;
    const std::string format = text ? text : (key ? key : "");
    std::string result;
    int next = 0;
    for (size_t i = 0; i < format.size(); ++i)
    {
        if (format[i] == '%' && i + 1 < format.size() && (format[i + 1] == 's' || format[i + 1] == '%'))
        {
            const char* value = format[i + 1] == 's' ? argument(next++) : "%";
            result += value ? value : "";
            ++i;
            continue;
        }
        result += format[i];
    }
    return result;
}

void StringTable::Clear()
{
    m_texts.clear();
    m_fontTexts.clear();
}
} // namespace ZorGui

// FontManager: the fonts of the project.
#include "ZorGui/FontManager.h"

#include <algorithm>

namespace ZorGui
{
bool FontManager::LoadFont(const char* name, const char* path, bool reload)
{
    if (!name || !*name || !path || !*path)
        return false;
    const auto found = std::find_if(m_fonts.begin(), m_fonts.end(),
                                    [name](const FontEntry& font) { return font.name == name; });
    if (found == m_fonts.end())
    {
        m_fonts.push_back({name, path});
        return true;
    }
    if (reload)
        found->path = path;
    return true;
}

const FontManager::FontEntry* FontManager::FindFont(const char* name) const
{
    if (!name)
        return nullptr;
    for (const FontEntry& font : m_fonts)
        if (font.name == name)
            return &font;
    return nullptr;
}
} // namespace ZorGui

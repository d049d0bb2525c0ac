// FontManager: the bitmap fonts by name. So far it keeps the name and file of each font the
// project lists; reading the fonts comes with the font reader.
#pragma once

#include <string>
#include <vector>

namespace ZorGui
{
class FontManager
{
public:
    struct FontEntry
    {
        std::string name;
        std::string path;
    };

    // Registers the font under the name; a name already registered is kept unless reload.
    // False without a name or a path.
    bool LoadFont(const char* name, const char* path, bool reload);
    const FontEntry* FindFont(const char* name) const;
    const std::vector<FontEntry>& GetFonts() const { return m_fonts; }

private:
    std::vector<FontEntry> m_fonts;
};
} // namespace ZorGui

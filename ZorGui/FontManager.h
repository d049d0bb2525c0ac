// FontManager: the bitmap fonts by name (exact compare) in a fixed list of 128, read from
// their font files through the data folder.
#pragma once

#include "Common/Utils/SlotList.h"

namespace ZorGui
{
class Font;
class TextureManager;

class FontManager
{
public:
    static constexpr int kCapacity = 128;

    // The page textures come from and go back to the manager given.
    explicit FontManager(TextureManager& textures);
    ~FontManager();
    FontManager(const FontManager&) = delete;
    FontManager& operator=(const FontManager&) = delete;

    // Reads the font file into a new font of that name, or with reload into the font of that
    // name. False, with its message, when the file does not open or read, is no font file of
    // version 3 or does not hold one ("Invalid font file"), or the name is taken (new) or
    // unknown (reload); a font that fails is not added, and one reloaded stays as it was.
    bool LoadFont(const char* name, const char* path, bool reload);
    // The font of that name with one more reference, or null.
    Font* FindFont(const char* name);
    bool HasFont(const char* name) const;
    // One reference less; null is ignored.
    void ReleaseFont(Font* font);
    // Deletes every font.
    void Clear();

    int GetCount() const { return m_kFonts.Count(); }
    Font* GetAt(int position) const { return m_kFonts.GetAt(position); }

private:
    int FindPosition(const char* name) const;

    TextureManager& m_textures;
    Common::TSlotList<Font*> m_kFonts;
};
} // namespace ZorGui

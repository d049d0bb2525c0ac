// FontManager: loading fonts by name.
#include "ZorGui/FontManager.h"

#include <cstring>
#include <memory>

#include "Common/Assert.h"
#include "Common/System/FileSystem/DataFiles.h"
#include "ZorGui/Font.h"
#include "ZorGui/NamedList.h"

namespace ZorGui
{
namespace
{
// Loads bitmap fonts into a named list and hands them out with a reference count. LoadFont reads
// the whole file, checks its four-byte signature here, and lets Font::Parse fill either a new font
// or, on reload, the listed one. FindFont adds a reference that ReleaseFont takes off, but a count
// of zero deletes nothing: fonts live until Clear or the destructor. The length is tested first
// because memcmp would read past a shorter buffer.
bool IsFontFile(const uint8_t* bytes, long size)
{
    return size >= 4 && std::memcmp(bytes, "BMF\3", 4) == 0;
}
} // namespace

FontManager::FontManager(TextureManager& textures) : m_textures(textures), m_kFonts(kCapacity) {}

FontManager::~FontManager()
{
    Clear();
}

int FontManager::FindPosition(const char* name) const
{
    return FindByName(m_kFonts, name);
}

bool FontManager::LoadFont(const char* name, const char* path, bool reload)
{
    Common::FilePtr file;
    if (!path || !Common::OpenDataFile(file, path, Common::DATA_KIND_ANY))
    {
        ENGINE_ASSERT(false, "Cannot open font info file");
        return false;
    }
    std::unique_ptr<char[]> buffer;
    const long size = Common::ReadWholeFile(file.get(), buffer);
    file.reset();
    if (size < 0)
        return false;
    const auto* bytes = reinterpret_cast<const uint8_t*>(buffer.get());
    if (!IsFontFile(bytes, size))
    {
        ENGINE_ASSERT(false, "Invalid font file");
        return false;
    }
    const int position = FindPosition(name);
    if (reload)
    {
        if (position < 0)
        {
            ENGINE_ASSERT(false, "Font does not exist");
            return false;
        }
        // Parsing in place keeps the Font object, so pointers handed out by FindFont stay valid
        // after a reload.
        if (!m_kFonts.GetAt(position)->Parse(bytes, size_t(size)))
        {
            ENGINE_ASSERT(false, "Invalid font file");
            return false;
        }
        return true;
    }
    if (position >= 0)
    {
        ENGINE_ASSERT(false, "Font with same name already exists");
        return false;
    }
    auto font = std::make_unique<Font>(name, m_textures);
    if (!font->Parse(bytes, size_t(size)))
    {
        ENGINE_ASSERT(false, "Invalid font file");
        return false;
    }
    if (m_kFonts.Append(font.get()) < 0)
        return false;
    // Ownership moves to the list only once Append has succeeded; until then either early return
    // deletes the font through the unique_ptr.
    font.release();
    return true;
}

Font* FontManager::FindFont(const char* name)
{
    const int position = FindPosition(name);
    if (position < 0)
        return nullptr;
    Font* font = m_kFonts.GetAt(position);
    font->AddRef();
    return font;
}

bool FontManager::HasFont(const char* name) const
{
    return FindPosition(name) >= 0;
}

void FontManager::ReleaseFont(Font* font)
{
    if (font)
        font->RemoveRef();
}

void FontManager::Clear()
{
    // Deletes whatever the reference counts say, so a pointer from FindFont must not be used
    // afterwards.
    while (m_kFonts.Count() > 0)
        delete m_kFonts.RemoveAt(m_kFonts.Count() - 1);
}
} // namespace ZorGui

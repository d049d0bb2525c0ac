// ImagesetManager: the imagesets by name (exact compare) in a fixed list of 1024, read from
// imageset files or made by hand, each over one GUI texture.
#pragma once

#include "Common/Utils/SlotList.h"
#include "ZorGui/Rect.h"

namespace ZorGui
{
class Imageset;
class Texture;
class TextureManager;

class ImagesetManager
{
public:
    static constexpr int kCapacity = 1024;

    // The textures come from and go back to the manager given.
    explicit ImagesetManager(TextureManager& textures);
    // Deletes every imageset left.
    ~ImagesetManager();
    ImagesetManager(const ImagesetManager&) = delete;
    ImagesetManager& operator=(const ImagesetManager&) = delete;

    // Reads an imageset file: "Imageset" with "name" and "texture" required and
    // "default_bucket" (absent or non-zero: the default bucket), its texture named
    // "<name>_texture", then its images. Null, with a logged error, when it cannot.
    Imageset* LoadImageset(const char* path);
    // An imageset over the texture (taking the caller's count) with one image named like the
    // texture; the existing one when the name is taken ("An imageset with the same name already
    // exist").
    Imageset* CreateImageset(const char* name, Texture* texture, const Rect& pixelRect);
    // An imageset over the texture of that name, made and loaded from the file when there is
    // none yet; null when the imageset name is taken, and when there is neither a texture nor
    // a file.
    Imageset* CreateImagesetFromFile(const char* name, const char* textureName, const char* file,
                                     bool defaultBucket);
    // "WhiteBG" with the image "Img" (0, 0, 2, 2) over "white_tex", 2 x 2 light grey texels.
    void CreateWhite();
    Imageset* FindImageset(const char* name) const;
    void DeleteImageset(const char* name);

    int GetCount() const { return m_kImagesets.Count(); }
    Imageset* GetAt(int position) const { return m_kImagesets.GetAt(position); }

private:
    int FindPosition(const char* name) const;
    // Appends the imageset; false (the imageset deleted, its texture count given back) when the
    // list is full.
    bool Register(Imageset* imageset);
    void Destroy(Imageset* imageset);

    TextureManager& m_textures;
    Common::TSlotList<Imageset*> m_kImagesets;
};
} // namespace ZorGui

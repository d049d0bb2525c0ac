// TextureManager: the GUI textures by name (exact compare), with their counts of users, in a
// fixed list of 1024.
#pragma once

#include "Common/Utils/SlotList.h"

namespace ZorGui
{
class Texture;

class TextureManager
{
public:
    static constexpr int kCapacity = 1024;

    TextureManager();
    // Deletes every texture left.
    ~TextureManager();
    TextureManager(const TextureManager&) = delete;
    TextureManager& operator=(const TextureManager&) = delete;

    // A new texture with count 2 (the registry and the caller); null when the name is taken
    // ("Texture with same name already exists"), empty or the list is full.
    Texture* CreateTexture(const char* name);
    // The texture of that name with one more count, or null.
    Texture* FindTexture(const char* name);
    bool HasTexture(const char* name) const;
    // One count less; the last user's release (count 2) deletes the texture.
    void ReleaseTexture(Texture* texture);
    // Takes the texture out and deletes it; its renderer texture is handed to the render
    // thread for deletion unless it is a render target (borrowed).
    void DeleteTexture(const char* name);

    int GetCount() const { return m_kTextures.Count(); }
    Texture* GetAt(int position) const { return m_kTextures.GetAt(position); }

private:
    int FindPosition(const char* name) const;
    static void Destroy(Texture* texture);

    Common::TSlotList<Texture*> m_kTextures;
};
} // namespace ZorGui

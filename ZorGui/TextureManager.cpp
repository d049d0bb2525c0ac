// TextureManager: GUI texture records and their counts.
#include "ZorGui/TextureManager.h"

#include <cstring>

#include "Common/Assert.h"
#include "ZorGui/NamedList.h"
#include "ZorGui/System.h"
#include "ZorGui/Texture.h"
#include "ZorRenderer/BufferReference.h"
#include "ZorRenderer/RenderThread.h"
#include "ZorRenderer/Texture.h"

namespace ZorGui
{
// Keeps GUI texture records in a list searched by name, each counted by its users plus one for the
// list itself. Creating or finding a record adds a count for the caller, who gives it back through
// ReleaseTexture. The last release, deletion by name and the destructor all end in Destroy, which
// deals with the renderer texture before freeing the record.
TextureManager::TextureManager() : m_kTextures(kCapacity) {}

TextureManager::~TextureManager()
{
    // Counts are ignored here: records that users still hold go too, so their pointers end with
    // the manager.
    while (m_kTextures.Count() > 0)
        Destroy(m_kTextures.RemoveAt(m_kTextures.Count() - 1));
}

int TextureManager::FindPosition(const char* name) const
{
    return FindByName(m_kTextures, name);
}

Texture* TextureManager::CreateTexture(const char* name)
{
    if (!name || !*name)
    {
        ENGINE_ASSERT(false, "Texture must have a name");
        return nullptr;
    }
    if (FindPosition(name) >= 0)
    {
        ENGINE_ASSERT(false, "Texture with same name already exists");
        return nullptr;
    }
    auto* texture = new Texture(name);
    if (m_kTextures.Append(texture) < 0)
    {
        delete texture;
        return nullptr;
    }
    // The record starts at 1, which stands for the list; this adds the caller's.
    texture->AddRef();
    return texture;
}

Texture* TextureManager::FindTexture(const char* name)
{
    const int position = FindPosition(name);
    if (position < 0)
        return nullptr;
    Texture* texture = m_kTextures.GetAt(position);
    texture->AddRef();
    return texture;
}

bool TextureManager::HasTexture(const char* name) const
{
    return FindPosition(name) >= 0;
}

void TextureManager::ReleaseTexture(Texture* texture)
{
    if (!texture)
        return;
    // Read before the decrement: from 3 the count falls to 2 and the record stays, from 2 it falls
    // to 1, the list's own, and the record goes.
    const bool last = texture->GetRefCount() == 2;
    texture->RemoveRef();
    if (last)
        DeleteTexture(texture->GetName());
}

void TextureManager::DeleteTexture(const char* name)
{
    const int position = FindPosition(name);
    if (position >= 0)
        Destroy(m_kTextures.RemoveAt(position));
}

void TextureManager::Destroy(Texture* texture)
{
    ZorRenderer::Texture* device = texture->GetDeviceTexture();
    System* system = System::GetInstance();
    ZorRenderer::RenderThread* thread = system ? system->GetRenderThread() : nullptr;
    // The access flag has to be read while the renderer texture is still in hand, before the
    // render thread gets it for deletion.
    const bool borrowed =
        device && device->m_pRef && device->m_pRef->m_access == ZorRenderer::BUFFER_ACCESS_RENDERTARGET;
    if (device && thread && !borrowed)
        thread->DeleteTexture(device);
    delete texture;
}
} // namespace ZorGui

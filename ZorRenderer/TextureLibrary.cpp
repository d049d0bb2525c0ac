// TextureLibrary: ids, the lookups under the lock and the textures the bucket makes for it.
#include "ZorRenderer/TextureLibrary.h"

#include <cctype>
#include <cstring>
#include <strings.h>

#include "Common/Crc32.h"
#include "Common/Logger.h"
#include "Common/ScopeLock.h"
#include "ZorRenderer/Bucket.h"
#include "ZorRenderer/RenderThread.h"
#include "ZorRenderer/Texture.h"

namespace ZorRenderer
{
namespace
{
using Lock = Common::MT::CScopeLock<Common::CMutex>;
} // namespace

bool TextureLibrary::GenerateUIntIdFromString(const char* path, const char* alias, uint32_t& id)
{
    id = 0;
    if (!path)
        return false;
    const size_t length = std::strlen(path);
    // The terminator needs a place too, so 259 characters is the longest path accepted.
    if (length >= kPathBufferSize)
        return false;
    char lower[kPathBufferSize];
    // Runs up to and including length, which copies the terminator.
    for (size_t i = 0; i <= length; ++i)
        lower[i] = char(std::tolower(static_cast<unsigned char>(path[i])));
    // An empty alias counts as none and gives the path's own id. The alias is not lower-cased, so
    // slot names differing in case get different ids.
    id = Common::Crc32Strings(lower, alias && alias[0] ? alias : nullptr, 0xFFFFFFFFu);
    return true;
}

Texture* TextureLibrary::MakeEmpty(Bucket& bucket, const TextureDesc& desc, int32_t* status)
{
    // The texture is made before the lock is taken; the lock covers the list alone.
    Texture* texture = bucket.CreateEmptyTexture(desc);
    {
        Lock lock(m_lock);
        m_empty.push_back(texture);
    }
    if (status)
        *status = STATUS_EMPTY;
    return texture;
}

Texture* TextureLibrary::GetTexture(Bucket& bucket, const TextureDesc& desc, spQuery* query, int32_t* status)
{
    if (status)
        *status = STATUS_FOUND;
    if (query && *query)
        *query = spQuery();
    if (!desc.HasPath())
        return MakeEmpty(bucket, desc, status);
    uint32_t id = 0;
    if (!GenerateUIntIdFromString(desc.GetPath(), nullptr, id))
    {
        LogMessage(LOG_POS, "Texture path of %zu characters refused", std::strlen(desc.GetPath()));
        return MakeEmpty(bucket, desc, status);
    }
    Texture* found = nullptr;
    {
        // The search and the insertion share one lock, so two threads asking for the same new path
        // cannot both start a load.
        Lock lock(m_lock);
        if (Texture* const* entry = m_textures.Find(id))
            found = *entry;
        else
        {
            // The handle is filled before LoadTexture so that the query exists when the load
            // starts.
            if (query)
                *query = bucket.GetOwner().CreateLoadingQuery(__FILE__, __LINE__);
            Texture* texture = bucket.LoadTexture(desc);
            m_textures.Set(id, texture);
            if (status)
                *status = STATUS_LOADING;
            return texture;
        }
    }
    // Compared without case because the id was built from the lower-cased path. A difference means
    // two paths share a CRC-32; it is logged and the found texture is still used.
    if (strcasecmp(found->m_desc.GetPath(), desc.GetPath()) != 0)
        LogMessage(LOG_POS, "GenerateUIntIdFromString failed");
    const char* alias = desc.GetName();
    // A request without a slot name, or with the main texture's own, needs no alias.
    if (!alias[0] || std::strcmp(alias, found->GetName()) == 0)
        return found;
    uint32_t aliasId = 0;
    // The result can be ignored, as the same path passed the length check above.
    GenerateUIntIdFromString(desc.GetPath(), alias, aliasId);
    Lock lock(m_lock);
    // An alias made earlier keeps the STATUS_FOUND set at the top; STATUS_ALIAS is reported just
    // by the call that makes it.
    if (Texture* const* entry = m_aliases.Find(aliasId))
        return *entry;
    Texture* texture = bucket.CreateTextureForBuffer(desc, found->m_pRef);
    m_aliases.Set(aliasId, texture);
    if (status)
        *status = STATUS_ALIAS;
    return texture;
}

void TextureLibrary::Clear()
{
    Lock lock(m_lock);
    m_textures.Elements().RemoveAll();
    m_aliases.Elements().RemoveAll();
    m_empty.clear();
}

uint32_t TextureLibrary::GetTextureCount() const
{
    Lock lock(m_lock);
    return uint32_t(m_textures.Elements().Count());
}

uint32_t TextureLibrary::GetAliasCount() const
{
    Lock lock(m_lock);
    return uint32_t(m_aliases.Elements().Count());
}

uint32_t TextureLibrary::GetEmptyCount() const
{
    Lock lock(m_lock);
    return uint32_t(m_empty.size());
}
} // namespace ZorRenderer

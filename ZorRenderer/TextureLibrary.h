// TextureLibrary: a bucket's textures by id, so that a texture file loads once per bucket
// however many materials ask for it. The main map holds one texture per path (its id the
// CRC-32 of the lower-cased path), the alias map the textures that share a main texture's
// buffer reference under another slot name, and the empty list the textures made for
// descriptors without a path. Used from the game thread and the loading threads under its lock.
#pragma once

#include <cstdint>
#include <vector>

#include "Common/Mutex.h"
#include "Common/Utils/Map.h"
#include "ZorRenderer/Worker.h"

namespace ZorRenderer
{
class Bucket;
class Texture;
class TextureDesc;

class TextureLibrary
{
public:
    // The path is copied into a buffer of this many characters, its terminator included.
    static constexpr uint32_t kPathBufferSize = 260;

    // What GetTexture did.
    enum EStatus : int32_t
    {
        STATUS_FOUND = 0,
        STATUS_EMPTY = 1,
        STATUS_LOADING = 2,
        STATUS_ALIAS = 3,
    };

    TextureLibrary() = default;
    TextureLibrary(const TextureLibrary&) = delete;
    TextureLibrary& operator=(const TextureLibrary&) = delete;

    // The id of a path (lower-cased) continued over the alias when there is one: the CRC-32
    // with the register from 0, inverted. False for a path that does not fit the buffer: a
    // path cut to fit would share the id of another.
    static bool GenerateUIntIdFromString(const char* path, const char* alias, uint32_t& id);

    // The descriptor's texture. A query handle that holds a query lets it go first. Without a
    // path: a new empty texture of the bucket (STATUS_EMPTY), never kept in the maps; a path
    // too long for the buffer gets one too (logged). A new path: the bucket starts its load
    // under the lock, with a new loading query in the handle when one was given
    // (STATUS_LOADING). A known path: that texture ("GenerateUIntIdFromString failed" when its
    // path is another with the same id), or, for another slot name, the alias texture of that
    // name sharing its buffer reference (made once, STATUS_ALIAS).
    Texture* GetTexture(Bucket& bucket, const TextureDesc& desc, spQuery* query, int32_t* status);
    // Forgets the main and alias maps and the empty list (the textures stay the bucket's).
    void Clear();

    uint32_t GetTextureCount() const;
    uint32_t GetAliasCount() const;
    uint32_t GetEmptyCount() const;

private:
    Texture* MakeEmpty(Bucket& bucket, const TextureDesc& desc, int32_t* status);

    mutable Common::CMutex m_lock;
    Common::TMap<uint32_t, Texture*> m_textures;
    Common::TMap<uint32_t, Texture*> m_aliases;
    std::vector<Texture*> m_empty;
};
} // namespace ZorRenderer

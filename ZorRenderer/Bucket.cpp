// Bucket: name, index and the interlocked reference count.
#include "ZorRenderer/Bucket.h"

#include <cctype>
#include <cstdio>
#include <string>

#include "Common/Assert.h"
#include "Common/Crc32.h"
#include "Common/ScopeLock.h"

#include "ZorRenderer/BufferReference.h"
#include "ZorRenderer/Clipmap.h"
#include "ZorRenderer/DX9/DX9Renderer.h"
#include "ZorRenderer/Link.h"
#include "ZorRenderer/LoadingThread.h"
#include "ZorRenderer/RenderThread.h"
#include "ZorRenderer/ResourceLoader.h"
#include "ZorRenderer/Shader.h"
#include "ZorRenderer/Texture.h"

namespace ZorRenderer
{
Bucket::Bucket(RenderThread& owner, uint32_t index, const char* name) : m_owner(owner), m_index(index)
{
    std::snprintf(m_name, sizeof(m_name), "%s", name ? name : "");
}

Bucket::~Bucket()
{
    for (const std::unique_ptr<Texture>& texture : m_ownedTextures)
    {
        BufferReference* reference = texture->m_pRef;
        texture->m_pRef = nullptr;
        // One with a device side is the renderer's to free, when it releases the bucket.
        if (reference && reference->DecrementCount() <= 0 && !reference->HasDeviceSide())
            delete reference;
    }
}

void Bucket::AddRef()
{
    m_refCount.fetch_add(1);
}

void Bucket::Release()
{
    if (m_refCount.fetch_sub(1) == 1)
        m_owner.QueueDeleteBucket(this);
}

namespace
{
// The texture id of a path: the CRC-32 of the path lower-cased.
uint32_t TextureId(const char* path)
{
    std::string lower = path;
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return Common::Crc32String(lower.c_str(), 0xFFFFFFFFu);
}
} // namespace

Texture* Bucket::GetTexture(const TextureDesc& desc, int32_t* status)
{
    Common::MT::CScopeLock<Common::CMutex> lock(m_textureLock);
    int32_t result = TEXTURE_EMPTY;
    const uint32_t id = desc.HasPath() ? TextureId(desc.GetPath()) : 0;
    if (desc.HasPath())
    {
        if (Texture* const* found = m_textures.Find(id))
        {
            if (status)
                *status = TEXTURE_FOUND;
            return *found;
        }
        result = TEXTURE_LOADING;
    }
    auto texture = std::make_unique<Texture>();
    texture->m_desc = desc;
    texture->m_pRef = new BufferReference();
    texture->m_pRef->m_flags = BBF_RESOURCE_TEXTURE;
    texture->m_pRef->AddRef();
    if (result == TEXTURE_LOADING)
        m_textures.Set(id, texture.get());
    if (status)
        *status = result;
    m_ownedTextures.push_back(std::move(texture));
    return m_ownedTextures.back().get();
}

int Bucket::GetTextureCount() const
{
    Common::MT::CScopeLock<Common::CMutex> lock(m_textureLock);
    return int(m_ownedTextures.size());
}

void Bucket::ReloadTexture(Texture* texture)
{
    if (!texture || !texture->m_pRef)
        return;
    BufferReference* reference = texture->m_pRef;
    if (reference->GetStatus() & BUFFER_STATUS_LOADING)
        ENGINE_ASSERT(false, "Texture already in loading process");
    reference->SetStatus(reference->GetStatus() | BUFFER_STATUS_LOADING);
    LoadingThread& loading = m_owner.GetLoadingThread();
    loading.AddWork(new LoaderT<Texture>(this, texture, texture->m_desc.GetPath(), &loading));
}

Shader* Bucket::GetShader(const char* name, const char* defines, uint8_t definesFlag)
{
    if (!name)
    {
        ENGINE_ASSERT(false, "No shader name");
        return nullptr;
    }
    Shader* shader = m_shaders.GetShader(name, defines, definesFlag);
    shader->SetBucket(this);
    return shader;
}

void Bucket::LoadLink(const char* path, Link* link)
{
    LoadingThread& loading = m_owner.GetLoadingThread();
    loading.AddWork(new LoaderT<Link>(this, link, path, &loading));
}

void Bucket::LoadClipmap(Clipmap* clipmap, uint32_t windowSize)
{
    if (!clipmap)
        return;
    m_owner.GetLoadingThread().LoadClipmap(clipmap, clipmap->GetSourcePath().c_str(), windowSize);
}
} // namespace ZorRenderer

namespace ZorRenderer
{
void Bucket::OnLostDevice()
{
    if (m_pDeviceListener)
        m_pDeviceListener->OnLostDevice(*this);
}

void Bucket::OnResetDevice()
{
    if (m_pDeviceListener)
        m_pDeviceListener->OnResetDevice(*this);
}

void Bucket::ReleaseDeviceObjects(Renderer* renderer)
{
    // The textures it made release their buffer references through the renderer; one no
    // count holds any more (a streamed texture no holder uses) goes with its device object.
    if (renderer)
    {
        Common::MT::CScopeLock<Common::CMutex> lock(m_textureLock);
        for (const std::unique_ptr<Texture>& texture : m_ownedTextures)
        {
            if (!texture->m_pRef)
                continue;
            if (texture->m_pRef->GetReferenceCount() > 0)
            {
                renderer->DeleteTexture(texture.get());
                continue;
            }
            renderer->DeleteBuffer(texture->m_pRef);
            texture->m_pRef = nullptr;
        }
    }
    if (m_pDeviceListener)
        m_pDeviceListener->OnReleaseDeviceObjects(*this);
}
} // namespace ZorRenderer

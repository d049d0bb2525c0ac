// Bucket: a named, reference-counted container of renderer resources. The last release
// queues its deletion on the render thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "Common/Mutex.h"
#include "Common/Utils/Map.h"
#include "ZorRenderer/ShaderLibrary.h"

namespace ZorRenderer
{
class Bucket;
class Clipmap;
class Link;
class RenderThread;
class Renderer;
class Shader;
class Texture;
class TextureDesc;

// Hears a bucket's device loss and reset, and the release of its device objects, until the
// bucket has a shader library and pools of its own to tell.
class IBucketDeviceListener
{
public:
    virtual ~IBucketDeviceListener() = default;
    virtual void OnLostDevice(Bucket& bucket) = 0;
    virtual void OnResetDevice(Bucket& bucket) = 0;
    virtual void OnReleaseDeviceObjects(Bucket&) {}
};

class Bucket
{
public:
    static constexpr int kNameLength = 256;
    // What GetTexture did.
    enum ETextureStatus : int32_t
    {
        TEXTURE_FOUND = 0,
        TEXTURE_EMPTY = 1,
        TEXTURE_LOADING = 2,
        TEXTURE_ALIAS = 3,
    };

    Bucket(RenderThread& owner, uint32_t index, const char* name);
    Bucket(const Bucket&) = delete;
    Bucket& operator=(const Bucket&) = delete;
    // Frees the textures it made (their buffer references with them, when nothing else
    // counts them) and its shaders.
    ~Bucket();

    void AddRef();
    // The release that brings the count to 0 queues the bucket's deletion.
    void Release();
    int32_t GetRefCount() const { return m_refCount.load(); }

    const char* GetName() const { return m_name; }
    const char* GetFolder() const { return m_folder; }
    // The slot the bucket took at creation; it never changes.
    uint32_t GetIndex() const { return m_index; }
    // The key the bucket's works are cancelled by.
    uint64_t GetOwnerKey() const { return reinterpret_cast<uintptr_t>(this); }
    RenderThread& GetOwner() const { return m_owner; }

    // Loads the engine file of path into link on the loading and process threads, with the
    // caller's loading query registration; counted in the loading thread's pending loads.
    void LoadLink(const char* path, Link* link);
    // Sets the clipmap up from its source file on the loading thread and computes it on the
    // process thread; counted likewise.
    void LoadClipmap(Clipmap* clipmap, uint32_t windowSize);

    // The texture of the descriptor's path: one per texture id (the lower-cased path's
    // CRC-32), made on first request with a buffer reference it holds (status TEXTURE_LOADING;
    // nothing is loaded yet), found after (TEXTURE_FOUND). A descriptor without a path gets a
    // new texture every time (TEXTURE_EMPTY).
    Texture* GetTexture(const TextureDesc& desc, int32_t* status = nullptr);
    // Loads the texture's file again: sets the loading mark of its buffer reference ("Texture
    // already in loading process" when it is set) and queues a loader.
    void ReloadTexture(Texture* texture);
    int GetTextureCount() const;
    // The shader of name and defines from the bucket's shader library, which records the
    // bucket; "No shader name" (and null) without a name.
    Shader* GetShader(const char* name, const char* defines, uint8_t definesFlag);
    ShaderLibrary& GetShaderLibrary() { return m_shaders; }

    // The device was lost, or reset: the bucket's device state goes, or comes back.
    void OnLostDevice();
    void OnResetDevice();
    // Render thread, when the bucket is deleted and, for the default bucket, when the render
    // thread stops: the bucket's device objects go (renderer null: only what needs no device).
    void ReleaseDeviceObjects(Renderer* renderer);
    void SetDeviceListener(IBucketDeviceListener* listener) { m_pDeviceListener = listener; }

private:
    RenderThread& m_owner;
    uint32_t m_index;
    char m_name[kNameLength] = {};
    char m_folder[kNameLength] = ".\\";
    std::atomic<int32_t> m_refCount{0};
    IBucketDeviceListener* m_pDeviceListener = nullptr;
    mutable Common::CMutex m_textureLock;
    Common::TMap<uint32_t, Texture*> m_textures;
    std::vector<std::unique_ptr<Texture>> m_ownedTextures;
    ShaderLibrary m_shaders;
};
} // namespace ZorRenderer

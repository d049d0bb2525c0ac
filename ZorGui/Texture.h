// Texture: a GUI texture record: its count of users, the renderer texture it shows (owned by the
// bucket it was loaded into), its name and the path last loaded, kept so the texture can be
// loaded again when the GUI bucket comes back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ZorRenderer
{
class Bucket;
class Texture;
} // namespace ZorRenderer

namespace ZorGui
{
class Texture
{
public:
    static constexpr size_t kPathSize = 512;

    explicit Texture(const char* name);
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // Keeps the path, then loads it into the bucket in the slot "DIFFUSE" (a data name the
    // renderer resolves in its data folder with resolve, else the file as named); the load
    // completes on the loading thread. A path too long for the record is refused. Null without a bucket
    // ("NULL bucket when trying to load a texture from file") or when refused.
    ZorRenderer::Texture* LoadFromFile(const char* path, ZorRenderer::Bucket* bucket, bool resolve);
    // The same into the render thread's default bucket, resolved.
    ZorRenderer::Texture* LoadFromFileDefaultBucket(const char* path);
    // A texture of the pixels, of that size and format, in the default bucket.
    bool CreateFromMemory(const void* pixels, uint32_t width, uint32_t height, uint32_t format);
    // Shows that renderer texture (or none) without loading anything.
    void SetDeviceTexture(ZorRenderer::Texture* texture) { m_pDeviceTexture = texture; }

    ZorRenderer::Texture* GetDeviceTexture() const { return m_pDeviceTexture; }
    // The renderer texture's size and ready bit; 0 and false without one.
    uint32_t GetWidth() const;
    uint32_t GetHeight() const;
    bool IsReady() const;
    const char* GetName() const { return m_name.c_str(); }
    const char* GetPath() const { return m_path; }

    int32_t GetRefCount() const { return m_refCount; }
    void AddRef() { ++m_refCount; }
    void RemoveRef() { --m_refCount; }

private:
    int32_t m_refCount = 1;
    ZorRenderer::Texture* m_pDeviceTexture = nullptr;
    std::string m_name;
    char m_path[kPathSize] = {};
};
} // namespace ZorGui

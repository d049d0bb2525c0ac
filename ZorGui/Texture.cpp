// Texture: loading GUI textures through the renderer.
#include "ZorGui/Texture.h"

#include <cstring>

#include "Common/Assert.h"
#include "Common/System/FileSystem/DataFiles.h"
#include "ZorGui/System.h"
#include "ZorRenderer/Bucket.h"
#include "ZorRenderer/RenderThread.h"
#include "ZorRenderer/Texture.h"
#include "ZorRenderer/TextureReader.h"

namespace ZorGui
{
namespace
{
// Loads GUI images through a renderer bucket and keeps the resulting renderer texture as a plain
// pointer for the size and readiness queries. File loads store the path, then hand the bucket a
// descriptor; calls that name no bucket use the render thread's default one, reached through the
// GUI system singleton. Pixel data goes into that same default bucket, first as a created texture
// and then as a fill from memory.
ZorRenderer::RenderThread* GuiRenderThread()
{
    System* system = System::GetInstance();
    return system ? system->GetRenderThread() : nullptr;
}
} // namespace

Texture::Texture(const char* name) : m_name(name ? name : "") {}

ZorRenderer::Texture* Texture::LoadFromFile(const char* path, ZorRenderer::Bucket* bucket, bool resolve)
{
    // A null path counts as empty. The longest accepted length is 511, since the terminator takes
    // the 512th byte; a longer path leaves the stored path and texture untouched.
    const size_t length = path ? std::strlen(path) : 0;
    if (length >= kPathSize)
    {
        ENGINE_ASSERT(false, "Texture path too long");
        return nullptr;
    }
    // A reload may pass GetPath() itself, and memcpy must not copy a buffer onto itself. The copy
    // precedes the bucket check, so a load refused for lack of a bucket still leaves its path for
    // a later try.
    if (path != m_path)
        std::memcpy(m_path, path ? path : "", length + 1);
    if (!bucket)
    {
        ENGINE_ASSERT(false, "NULL bucket when trying to load a texture from file");
        return nullptr;
    }
    // Resolved, the path is a data name the renderer's loader finds in its data folder; it is
    // resolved there once, not here as well.
    if (!resolve && length >= Common::kDataPathSize)
    {
        ENGINE_ASSERT(false, "Texture path too long");
        return nullptr;
    }
    const char* file = m_path;
    m_pDeviceTexture = bucket->LoadTexture(ZorRenderer::TextureDesc(file, "DIFFUSE"));
    return m_pDeviceTexture;
}

ZorRenderer::Texture* Texture::LoadFromFileDefaultBucket(const char* path)
{
    ZorRenderer::RenderThread* thread = GuiRenderThread();
    return LoadFromFile(path, thread ? thread->GetDefaultBucket() : nullptr, true);
}

bool Texture::CreateFromMemory(const void* pixels, uint32_t width, uint32_t height, uint32_t format)
{
    ZorRenderer::RenderThread* thread = GuiRenderThread();
    if (!thread)
    {
        ENGINE_ASSERT(false, "Null render thread when trying to create a texture from memory");
        return false;
    }
    ZorRenderer::Bucket* bucket = thread->GetDefaultBucket();
    m_pDeviceTexture =
        bucket->CreateTexture(ZorRenderer::TextureDesc(m_name.c_str(), "DIFFUSE"), int32_t(format), width,
                              height, 1, ZorRenderer::Bucket::TextureOptions());
    ZorRenderer::CreateTextureFromMemory(*thread, m_pDeviceTexture, pixels, width, height, format);
    return true;
}

uint32_t Texture::GetWidth() const
{
    return m_pDeviceTexture ? m_pDeviceTexture->GetWidth() : 0;
}

uint32_t Texture::GetHeight() const
{
    return m_pDeviceTexture ? m_pDeviceTexture->GetHeight() : 0;
}

bool Texture::IsReady() const
{
    return m_pDeviceTexture && m_pDeviceTexture->IsReady();
}
} // namespace ZorGui

// CFogOfWarContext: the fog display switches and the blank fog texture.
#include "Src/Gfx/FogOfWarContext.h"

#include <algorithm>
#include <cstring>

#include "Src/Gfx/Renderer.h"
#include "ZorRenderer/Bucket.h"
#include "ZorRenderer/BufferReference.h"
#include "ZorRenderer/RenderThread.h"
#include "ZorRenderer/Texture.h"
#include "ZorRenderer/TextureDesc.h"

namespace Gnar::Gfx
{
CFogOfWarContext::CFogOfWarContext(CRenderer& renderer, CWorld* world) : m_renderer(renderer), m_pWorld(world)
{
}

bool CFogOfWarContext::Init()
{
    // A second call keeps the texture; if creation failed, the pointer is still null and the next
    // call tries again.
    if (m_pBlank)
        return true;
    ZorRenderer::Bucket::TextureOptions options;
    options.dynamic = true;
    m_pBlank = m_renderer.GetBucket()->CreateTexture(ZorRenderer::TextureDesc("FogOfWarBlank", "FOGOFWAR"),
                                                     Platform::Gpu::FORMAT_A8R8G8B8, kBlankSize, kBlankSize,
                                                     1, options);
    // A plain 2D texture: the device makes no texture of a reference without its kind.
    if (m_pBlank && m_pBlank->m_pRef)
        m_pBlank->m_pRef->m_flags |= ZorRenderer::BBF_RESOURCE_TEXTURE | ZorRenderer::BBF_RESOURCE_2D;
    Upload();
    return true;
}

void CFogOfWarContext::Upload()
{
    if (!m_pBlank || !m_pBlank->m_pRef)
        return;
    constexpr uint32_t kBytes = kBlankSize * kBlankSize * 4;
    ZorRenderer::BufferUpdatePtr block =
        ZorRenderer::RenderThread::AllocBufferUpdate(m_pBlank->m_pRef, kBytes, 0, 0, 0);
    if (!block)
        return;
    // Four bytes of 0xFF make one white, opaque texel, 64 bytes for the 4 x 4 texture.
    std::memset(block->data, 0xFF, kBytes);
    m_renderer.GetRenderThread()->UpdateBuffer(std::move(block));
    ++m_iUploads;
}

std::vector<uint8_t>* CFogOfWarContext::AddPlanes(uint8_t key)
{
    // Planes already there are returned with their contents untouched; new ones start as 32768
    // bytes of 255.
    return &m_planes.try_emplace(key, kPlanesBytes, uint8_t(255)).first->second;
}

std::vector<uint8_t>* CFogOfWarContext::GetPlanes(uint8_t key)
{
    const auto found = m_planes.find(key);
    return found == m_planes.end() ? nullptr : &found->second;
}

void CFogOfWarContext::ResetPlanes()
{
    // Refills in place, so pointers handed out by AddPlanes and GetPlanes stay valid.
    for (auto& [key, planes] : m_planes)
        std::fill(planes.begin(), planes.end(), uint8_t(255));
}
} // namespace Gnar::Gfx

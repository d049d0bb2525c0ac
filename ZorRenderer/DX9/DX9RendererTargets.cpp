// Renderer: the render-target table and its binding rules (multisample, depth surfaces and
// depth bias), copies between targets, the normalised viewport and scissor, clears, colour
// writes and the debug overlay of targets.
#include <algorithm>
#include <cstring>

#include "Common/Crc32.h"
#include "Common/Logger.h"
#include "ZorRenderer/BufferReference.h"
#include "ZorRenderer/DX9/DX9Format.h"
#include "ZorRenderer/DX9/DX9Renderer.h"
#include "ZorRenderer/InputLayout.h"
#include "ZorRenderer/Material.h"
#include "ZorRenderer/Property.h"
#include "ZorRenderer/Texture.h"

using namespace Platform::Gpu;

namespace ZorRenderer
{
namespace
{
// Depth bias of depth-texture targets (shadow maps).
constexpr float kShadowDepthBias = 0.01f;
// D3D9 multiplies this by the polygon's depth slope and adds the constant bias, so surfaces seen
// at a steep angle are pushed further than flat ones.
constexpr float kShadowSlopeScaledDepthBias = 0.9f;

// Translates the engine format of the layout's first element. A missing or empty layout and a
// format without a device equivalent both give 0, so callers can compare the result with a FORMAT
// value directly.
uint32_t DeviceFormat(const BufferReference& reference)
{
    if (!reference.m_pLayout || reference.m_pLayout->GetElementCount() == 0)
        return 0;
    const int64_t format = GetD3DFormat(uint32_t(reference.m_pLayout->GetElement(0).format));
    return format < 0 ? 0 : uint32_t(format);
}

uint8_t ColourByte(float value)
{
    return uint8_t(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
}
} // namespace

// Builds the lookup key from the texture's description rather than its address: the CRC of the
// name goes in the upper 32 bits and the description's value is ORed in below. A null texture
// gives key 0, which stands for the back buffer, and an empty name contributes a CRC of 0.
uint64_t Renderer::GetRenderTargetKey(const Texture* texture)
{
    if (!texture)
        return 0;
    const uint32_t nameCrc =
        texture->m_desc.GetName()[0] == 0 ? 0 : Common::MakeClassId(texture->m_desc.GetName());
    return uint64_t(nameCrc) << 32 | texture->m_desc.GetValue();
}

// Returns a one-based index into m_renderTargets. 0 means the key is not registered, and callers
// treat that as the back buffer, so subtract 1 before indexing the table.
uint32_t Renderer::FindRenderTarget(uint64_t key) const
{
    const uint32_t* index = m_renderTargetKeys.Find(key);
    return index ? *index : 0;
}

// Appends the entry and then binds it to slot 0, which creates its device texture and extra
// surfaces straight away. The new target is left as the current one, so a caller that needs
// another target must bind it afterwards.
void Renderer::AddRenderTarget(Texture* texture, bool bindDepth, bool ownDepth, bool showInOverlay)
{
    const uint64_t key = GetRenderTargetKey(texture);
    if (key == 0)
        LogMessage(LOG_POS, "You have just won the lotery, 0 is the default render target.  ");
    RenderTargetEntry entry;
    entry.texture = texture;
    entry.bindDepth = bindDepth;
    entry.ownDepth = ownDepth;
    entry.showInOverlay = showInOverlay;
    m_renderTargets.push_back(entry);
    // Stored after push_back, so the size is already the one-based index: the first target is
    // stored as 1 and 0 stays free for the back buffer.
    m_renderTargetKeys.Set(key, uint32_t(m_renderTargets.size()));
    SetRenderTargetByKey(key, false, 0, false);
}

bool Renderer::SetRenderTarget(Texture* texture, bool fullTarget, uint32_t slot, bool resolveOnLeave)
{
    return SetRenderTargetByKey(GetRenderTargetKey(texture), fullTarget, slot, resolveOnLeave);
}

// Resolves the target being left, creates whatever surfaces the new one lacks, binds colour and
// depth, and last updates the current-target state. Surfaces are made on first bind and kept in
// the entry until ReleaseRenderTargetSurfaces.
bool Renderer::SetRenderTargetByKey(uint64_t key, bool fullTarget, uint32_t slot, bool resolveOnLeave)
{
    if (!m_pDevice)
        return false;
    const uint32_t index = FindRenderTarget(key);
    // Leaving a multisampled target resolves it into its texture when asked.
    if (m_currentTarget != 0 && m_currentTarget <= m_renderTargets.size())
    {
        // This must come before m_currentTarget changes, because CopyRenderTarget takes its source
        // from it. The flag tested is the one stored when the current target was bound, not this
        // call's argument.
        const RenderTargetEntry& current = m_renderTargets[m_currentTarget - 1];
        if (current.m_pMsaaSurface && m_resolveOnLeave)
            CopyRenderTarget(current.texture, true);
    }
    if (index != 0)
    {
        RenderTargetEntry& entry = m_renderTargets[index - 1];
        BufferReference* reference = entry.texture ? entry.texture->m_pRef : nullptr;
        if (reference)
        {
            // Without hardware shadow support a depth format is replaced by a colour one. It has
            // to happen before CreateDeviceBuffer, since the layout's format decides what kind of
            // texture is created.
            if (!m_hardwareShadow && !reference->HasDeviceSide() && DeviceFormat(*reference) == FORMAT_D24S8)
                reference->m_pLayout->SetElementFormat(0, FORMAT_A8R8G8B8);
            // On failure the function leaves before m_currentTarget is touched, so the bookkeeping
            // still names the previous target.
            if (!CreateDeviceBuffer(reference))
                return false;
            const bool depthTexture = DeviceFormat(*reference) == FORMAT_D24S8;
            const bool multisampled = (reference->m_flags & BBF_RESOURCE_MULTISAMPLED) != 0;
            const uint32_t samples = GetMultisampleType(m_desc.multisampleCount);
            // Two cases need a separate colour surface: a multisampled target draws into it and is
            // resolved later, and a depth texture needs one of matching size because D3D9 wants a
            // colour target in slot 0 even when only depth matters.
            if (!entry.m_pMsaaSurface && (multisampled || depthTexture))
            {
                entry.m_pMsaaSurface =
                    depthTexture ? m_pDevice->CreateRenderTarget(
                                       reference->m_width, reference->m_height,
                                       m_nullTarget ? uint32_t(FORMAT_NULL) : uint32_t(FORMAT_A8R8G8B8), 0)
                                 : m_pDevice->CreateRenderTarget(reference->m_width, reference->m_height,
                                                                 DeviceFormat(*reference), samples);
                if (!entry.m_pMsaaSurface)
                    LogMessage(LOG_POS,
                               "m_pD3DDevice->CreateRenderTarget( _pRef->m_width, _pRef->m_height, format, "
                               "MultiSampleType, 0, false, &pSurface, NULL )");
            }
            // A private depth surface must have the same sample count as the colour surface it is
            // used with, so it takes the multisample type only when the target is multisampled.
            // Depth textures are skipped because they serve as their own depth surface.
            if (entry.ownDepth && !entry.m_pDethSurface && !depthTexture)
            {
                entry.m_pDethSurface = m_pDevice->CreateDepthStencilSurface(
                    reference->m_width, reference->m_height, FORMAT_D24S8, multisampled ? samples : 0, true);
                if (!entry.m_pDethSurface)
                    LogMessage(LOG_POS,
                               "m_pD3DDevice->CreateDepthStencilSurface( _pRef->m_width, _pRef->m_height, "
                               "D3DFMT_D24S8, MultiSampleType, 0, true, &m_pDethSurface, NULL )");
            }
            // This handle belongs to the function and is released once the binding is done,
            // whichever branch used it.
            const SurfaceHandle level0 = m_pDevice->GetTextureSurface(reference->m_deviceTexture, 0, 0);
            // Multisampling is tested first: drawing then goes to the multisampled surface, and
            // the texture only receives the picture when CopyRenderTarget resolves it.
            if (multisampled)
                m_pDevice->SetRenderTarget(slot, entry.m_pMsaaSurface);
            else if (depthTexture)
            {
                m_pDevice->SetDepthStencilSurface(level0);
                if (entry.m_pMsaaSurface)
                    m_pDevice->SetRenderTarget(slot, entry.m_pMsaaSurface);
                SetDepthBias(kShadowDepthBias, kShadowSlopeScaledDepthBias);
            }
            else
                m_pDevice->SetRenderTarget(slot, level0);
            if (level0)
                m_pDevice->ReleaseSurface(level0);
            // Secondary slots stop here. The current target, the viewport and the resolve flag
            // describe slot 0 only.
            if (slot != 0)
                return true;
            // A depth texture has already put its own level 0 in place as the depth surface. With
            // bindDepth false, the depth surface that was bound before stays.
            if (!depthTexture && entry.bindDepth)
            {
                if (entry.m_pDethSurface)
                    m_pDevice->SetDepthStencilSurface(entry.m_pDethSurface);
                else
                {
                    m_pDevice->SetDepthStencilSurface(m_pDefaultStencilSurface);
                    SetDepthBias(0.0f, 0.0f);
                }
            }
        }
    }
    else
    {
        // Key 0 and unregistered keys land here. Slot 0 gets the back buffer with the default
        // depth surface, while a higher slot is simply unbound.
        m_pDevice->SetRenderTarget(slot, slot == 0 ? m_backBuffer : 0);
        m_pDevice->SetDepthStencilSurface(slot == 0 ? m_pDefaultStencilSurface : 0);
        SetDepthBias(0.0f, 0.0f);
        if (slot != 0)
            return true;
    }
    // Set before ApplyViewport, because the scissor functions look up the target's size through
    // m_currentTarget.
    m_currentTarget = index;
    ApplyViewport(fullTarget);
    m_resolveOnLeave = resolveOnLeave;
    // A texture must not be sampled while it is being rendered to, so the first eight stages are
    // emptied after the switch.
    for (uint32_t stage = 0; stage < 8; ++stage)
        m_pDevice->UnbindTexture(stage);
    return true;
}

// Chooses between drawing inside the current rectangle and drawing over the full target. The full
// mode keeps the old rectangle as scissor and saves it for RestoreSavedViewport.
void Renderer::ApplyViewport(bool fullTarget)
{
    const float width = m_viewport[3] - m_viewport[1];
    const float height = m_viewport[2] - m_viewport[0];
    if (!fullTarget)
    {
        // The 0.99 threshold absorbs rounding in the normalised rectangle: 0 to 1 on both axes
        // needs no scissor, while a half-width view of 0.5 does.
        if (width > 0.99f && height > 0.99f)
            DisableScissor();
        else
            EnableScissor();
        SetViewport(m_viewport[0], m_viewport[1], m_viewport[2], m_viewport[3]);
        return;
    }
    // An empty rectangle leaves the scissor, the viewport and the saved copy as they were.
    if (width == 0.0f || height == 0.0f)
        return;
    // The scissor is computed from m_viewport, so it is set while that still holds the small
    // rectangle.
    EnableScissor();
    // Saves only once. A second full-target bind before RestoreSavedViewport would otherwise
    // overwrite the original rectangle with the full one.
    if (!m_viewportSaved)
        std::memcpy(m_savedViewport, m_viewport, sizeof(m_viewport));
    SetViewport(0.0f, 0.0f, 1.0f, 1.0f);
    m_viewportSaved = true;
}

// Publishes the viewport to a material as offset and scale, swapping the stored {top, left,
// bottom, right} into x, y order. With {0, 0, 1, 0.5} on a 1280 × 720 back buffer the scale vector
// is (0, 0, 0.5, 1) and SCREENSIZE is (640, 720). Sizes come from the present parameters, not from
// the bound target.
void Renderer::WriteViewportConstants(Material& material) const
{
    const float width = float(m_presentParameters.width);
    const float height = float(m_presentParameters.height);
    // The rectangle is {top, left, bottom, right}.
    const float* rect = m_viewport;
    // During full-target drawing the quad constants still describe the rectangle that was saved,
    // while the others follow the active one.
    const float* quad = m_viewportSaved ? m_savedViewport : m_viewport;
    // Half a pixel in normalised units, the shift D3D9 needs to line texel centres up with pixel
    // centres. A zero size gives 0 instead of a division by zero.
    material.SetVec2("VIEWPORTOFFSET", width > 0 ? 0.5f / width : 0.0f, height > 0 ? 0.5f / height : 0.0f);
    const float scale[4] = {rect[1], rect[0], rect[3] - rect[1], rect[2] - rect[0]};
    material.SetVec4("VIEWPORTOFFSETSCALE", scale);
    material.SetVec2("SCREENSIZE", width * (rect[3] - rect[1]), height * (rect[2] - rect[0]));
    const float quadScale[4] = {quad[1], quad[0], quad[3] - quad[1], quad[2] - quad[0]};
    material.SetVec4("QUADVIEWPORTOFFSETSCALE", quadScale);
}

// Ends the full-target mode begun by ApplyViewport. Clearing the flag lets the next full-target
// bind save a fresh rectangle; without a saved one the call does nothing.
void Renderer::RestoreSavedViewport()
{
    if (!m_viewportSaved)
        return;
    m_viewportSaved = false;
    SetViewport(m_savedViewport[0], m_savedViewport[1], m_savedViewport[2], m_savedViewport[3]);
}

// Copies the current target into the destination's level 0, or into the back buffer when the
// destination is null. Returns false when either surface is unavailable or both are the same.
bool Renderer::CopyRenderTarget(Texture* destination, bool linear)
{
    if (!m_pDevice)
        return false;
    SurfaceHandle source = m_backBuffer;
    bool releaseSource = false;
    if (m_currentTarget != 0 && m_currentTarget <= m_renderTargets.size())
    {
        const RenderTargetEntry& entry = m_renderTargets[m_currentTarget - 1];
        BufferReference* reference = entry.texture ? entry.texture->m_pRef : nullptr;
        // The multisampled surface is preferred because it holds the drawn pixels; the texture
        // behind it is only as recent as the last resolve.
        source = entry.m_pMsaaSurface;
        if (!source && reference && CreateDeviceBuffer(reference))
        {
            source = m_pDevice->GetTextureSurface(reference->m_deviceTexture, 0, 0);
            // Only a surface fetched from a texture is this function's to release. The back buffer
            // and the entry's own surface must survive the call.
            releaseSource = source != 0;
        }
    }
    BufferReference* target = destination ? destination->m_pRef : nullptr;
    SurfaceHandle copy = m_backBuffer;
    if (destination)
        copy = target && CreateDeviceBuffer(target)
                   ? m_pDevice->GetTextureSurface(target->m_deviceTexture, 0, 0)
                   : 0;
    bool copied = false;
    if (source && copy && source != copy)
    {
        SurfaceDesc from, to;
        m_pDevice->GetSurfaceDesc(source, from);
        m_pDevice->GetSurfaceDesc(copy, to);
        // StretchRect cannot write to system memory, so such a destination goes through
        // GetRenderTargetData, which requires both surfaces to match in size and format.
        if (target && target->m_access == BUFFER_ACCESS_DYNAMIC_SYSTEMMEMORY)
            copied = m_pDevice->GetRenderTargetData(source, copy);
        else if (!linear)
        {
            // The unfiltered copy does not scale: it takes the top-left area both surfaces share.
            // From 1280 × 720 to 1024 × 1024 that is 1024 × 720. The linear branch stretches the
            // whole source over the whole destination.
            const Rect rect{0, 0, int32_t(std::min(from.width, to.width)),
                            int32_t(std::min(from.height, to.height))};
            copied = m_pDevice->StretchRect(source, &rect, copy, &rect, TEXF_POINT);
        }
        else
            copied = m_pDevice->StretchRect(source, nullptr, copy, nullptr, TEXF_LINEAR);
        if (!copied)
            LogMessage(LOG_POS,
                       "m_pD3DDevice->StretchRect( pSrcSurface, NULL, pDstSurface, NULL, filter ) failed");
    }
    if (releaseSource)
        m_pDevice->ReleaseSurface(source);
    if (destination && copy)
        m_pDevice->ReleaseSurface(copy);
    return copied;
}

// Takes the one-based index, with 0 meaning the back buffer. An index past the table or an entry
// without a texture reference yields 1 × 1.
void Renderer::GetTargetSize(uint32_t index, uint32_t& width, uint32_t& height) const
{
    width = height = 1;
    if (index == 0)
    {
        width = m_presentParameters.width;
        height = m_presentParameters.height;
        return;
    }
    if (index > m_renderTargets.size())
        return;
    const Texture* texture = m_renderTargets[index - 1].texture;
    if (texture && texture->m_pRef)
    {
        width = texture->m_pRef->m_width;
        height = texture->m_pRef->m_height;
    }
}

// Scales the normalised rectangle by the target's size and truncates to whole pixels. {0, 0.5, 1,
// 1} on a 1280 × 720 target gives top 0, left 640, bottom 720, right 1280.
void Renderer::GetViewportPixels(uint32_t index, const float (&rect)[4], int32_t& top, int32_t& left,
                                 int32_t& bottom, int32_t& right) const
{
    uint32_t width = 0, height = 0;
    GetTargetSize(index, width, height);
    top = int32_t(rect[0] * float(height));
    left = int32_t(rect[1] * float(width));
    bottom = int32_t(rect[2] * float(height));
    right = int32_t(rect[3] * float(width));
}

void Renderer::EnableScissor()
{
    int32_t top = 0, left = 0, bottom = 0, right = 0;
    GetViewportPixels(m_currentTarget, m_viewport, top, left, bottom, right);
    // The order changes here from the rectangle's top, left to left, top.
    SetScissorTest(left, top, right, bottom);
}

void Renderer::DisableScissor()
{
    if (!m_pDevice)
        return;
    uint32_t width = 0, height = 0;
    GetTargetSize(m_currentTarget, width, height);
    // The rectangle is widened to the whole target as well as the test being switched off, so no
    // old small rectangle remains in the device.
    m_pDevice->SetScissorRect(Rect{0, 0, int32_t(width), int32_t(height)});
    m_pDevice->SetRenderState(RenderState::ScissorTestEnable, 0);
}

// Packs the four floats, with alpha last in the array, into the ARGB word the clear expects: {1,
// 0.5, 0, 1} becomes 0xFFFF8000.
void Renderer::ClearFromDesc(const RenderTargetClearDesc& desc)
{
    const uint32_t argb = uint32_t(ColourByte(desc.colour[3])) << 24 |
                          uint32_t(ColourByte(desc.colour[0])) << 16 |
                          uint32_t(ColourByte(desc.colour[1])) << 8 | ColourByte(desc.colour[2]);
    Clear(argb, desc.depth, desc.clearColour, desc.clearDepth);
}

void Renderer::SetColorWriteEnable(uint32_t mask)
{
    if (m_pDevice)
        m_pDevice->SetRenderState(RenderState::ColorWriteEnable, mask);
}

void Renderer::SetDepthBias(float depthBias, float slopeScaledDepthBias)
{
    if (!m_pDevice)
        return;
    // The device takes the floats' bits as its state values.
    m_pDevice->SetRenderState(RenderState::DepthBias, __builtin_bit_cast(uint32_t, depthBias));
    // A numeric conversion would turn 0.9 into 0, hence the bit cast here as well.
    m_pDevice->SetRenderState(RenderState::SlopeScaleDepthBias,
                              __builtin_bit_cast(uint32_t, slopeScaledDepthBias));
}

// Frees the surfaces that binding created but keeps the table entries and keys. Zeroed handles
// make SetRenderTargetByKey create them again on the next bind. D3D9 requires such surfaces to be
// gone before a device reset.
void Renderer::ReleaseRenderTargetSurfaces()
{
    for (RenderTargetEntry& entry : m_renderTargets)
        for (SurfaceHandle* surface : {&entry.m_pMsaaSurface, &entry.m_pDethSurface})
        {
            if (*surface && m_pDevice)
                m_pDevice->ReleaseSurface(*surface);
            *surface = 0;
        }
}

// Draws the flagged targets as equal squares stacked down the right edge of the screen, in table
// order.
void Renderer::DrawRenderTargetOverlay()
{
    const uint32_t count =
        uint32_t(std::count_if(m_renderTargets.begin(), m_renderTargets.end(),
                               [](const RenderTargetEntry& entry) { return entry.showInOverlay; }));
    if (count == 0 || !m_pDevice)
        return;
    // The early return above keeps this from dividing by zero. Three targets on a 720-pixel height
    // get 240 pixels each; a single one is capped at 512.
    const float side = float(std::min(m_presentParameters.height / count, 512u));
    const float right = float(m_presentParameters.width);
    // These states are not put back on return, so later drawing has to set its own.
    m_pDevice->SetRenderState(RenderState::AlphaBlendEnable, 0);
    m_pDevice->SetRenderState(RenderState::AlphaTestEnable, 0);
    m_pDevice->SetRenderState(RenderState::ZEnable, 0);
    m_pDevice->SetRenderState(RenderState::CullMode, CULL_NONE);
    // The vertices are already in screen pixels, so no transform or viewport scaling applies to
    // them.
    m_pDevice->SetFvf(FVF_XYZRHW_TEX1);
    float top = 0.0f;
    for (const RenderTargetEntry& entry : m_renderTargets)
    {
        if (!entry.showInOverlay)
            continue;
        // An entry without a reference is drawn with no texture but still takes its place in the
        // column.
        const BufferReference* reference = entry.texture ? entry.texture->m_pRef : nullptr;
        m_pDevice->SetTexture(0, reference ? reference->m_deviceTexture : 0);
        const float left = right - side;
        const float bottom = top + side;
        const ScreenVertex vertices[6] = {
            {left, top, 0.0f, 1.0f, 0.0f, 0.0f},     {right, top, 0.0f, 1.0f, 1.0f, 0.0f},
            {left, bottom, 0.0f, 1.0f, 0.0f, 1.0f},  {right, top, 0.0f, 1.0f, 1.0f, 0.0f},
            {right, bottom, 0.0f, 1.0f, 1.0f, 1.0f}, {left, bottom, 0.0f, 1.0f, 0.0f, 1.0f},
        };
        m_pDevice->DrawScreenTriangles(vertices, 2);
        top = bottom;
    }
    // Leaves no target bound as a texture, since it may be rendered to next.
    m_pDevice->SetTexture(0, 0);
}
} // namespace ZorRenderer

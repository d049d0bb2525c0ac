// GlGpuDevice: the back buffer, render targets, depth-stencil and off-screen surfaces, their
// locks, the framebuffer that draws into the bound ones, and copies between them.
#include <algorithm>

#include "Common/Logger.h"
#include "Platform/Gpu/GlFormat.h"
#include "Platform/Gpu/GlGpuDevice.h"

namespace Platform::Gpu
{
// The handle is a fixed number, so it stays the same across resets; 0 means that MakeBackBuffer
// has made no back buffer or could not make one.
SurfaceHandle GlGpuDevice::GetBackBuffer()
{
    return m_surfaces.count(kBackBuffer) ? kBackBuffer : 0;
}

// Also 0 when m_parameters.autoDepthStencil was off as MakeBackBuffer ran.
SurfaceHandle GlGpuDevice::GetDepthStencilSurface()
{
    return m_surfaces.count(kDepthSurface) ? kDepthSurface : 0;
}

// The pointer leads into m_surfaces, so it must not be kept past the erasing of that entry.
// Unknown handles, 0 included, give null.
const GlGpuDevice::GlSurface* GlGpuDevice::FindSurface(SurfaceHandle surface) const
{
    const auto found = m_surfaces.find(surface);
    return found == m_surfaces.end() ? nullptr : &found->second;
}

// Picks the storage by format and sample count: nothing for FORMAT_NULL, a one-level texture for a
// multisampleType of 0 or 1, a renderbuffer above that. On failure no GL object is left behind, so
// callers can simply drop the surface.
bool GlGpuDevice::MakeSurfaceObjects(GlSurface& surface)
{
    const SurfaceDesc& desc = surface.desc;
    // Success without an object: Attach later finds nothing to attach and leaves the draw buffer
    // of that slot at GL_NONE.
    if (desc.format == FORMAT_NULL)
        return true;
    if (desc.multisampleType <= 1)
    {
        surface.own.desc = TextureDesc{TextureKind::Plain, desc.width, desc.height, 1, 1,
                                       desc.format,        desc.usage, desc.pool};
        return MakeTexture(surface.own);
    }
    GLint most = 0;
    // Asking for more samples than the driver has is an error in OpenGL, so the count is capped: 8
    // wanted with a limit of 4 gives 4. The desc keeps the wanted number.
    glGetIntegerv(GL_MAX_SAMPLES, &most);
    // Older errors would otherwise be taken for a failure of the calls below.
    ClearGlErrors();
    glGenRenderbuffers(1, &surface.renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, surface.renderbuffer);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, std::min(GLint(desc.multisampleType), most),
                                     GLenum(ToGlFormat(desc.format).internal), GLsizei(desc.width),
                                     GLsizei(desc.height));
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    if (glGetError() == GL_NO_ERROR)
        return true;
    glDeleteRenderbuffers(1, &surface.renderbuffer);
    surface.renderbuffer = 0;
    return false;
}

// A surface that views a texture level has both names at 0, so nothing is deleted for it and the
// texture keeps its storage. Zeroing the names makes a second call harmless.
void GlGpuDevice::DeleteSurfaceObjects(GlSurface& surface)
{
    if (surface.own.name)
        glDeleteTextures(1, &surface.own.name);
    if (surface.renderbuffer)
        glDeleteRenderbuffers(1, &surface.renderbuffer);
    surface.own.name = 0;
    surface.renderbuffer = 0;
}

// Handles come from a counter that a release does not turn back, so a stale handle misses instead
// of naming a newer surface.
SurfaceHandle GlGpuDevice::AddSurface(GlSurface surface)
{
    const SurfaceHandle handle = m_nextSurface++;
    m_surfaces[handle] = std::move(surface);
    return handle;
}

// Shared last step of the three Create methods, which check size and format beforehand. The
// surface enters m_surfaces once its GL objects exist, so a failure returns 0 with nothing to
// undo; the what text goes into the log alone.
SurfaceHandle GlGpuDevice::MakeOwnSurface(const SurfaceDesc& desc, const char* what)
{
    GlSurface surface;
    surface.desc = desc;
    if (!MakeSurfaceObjects(surface))
    {
        LogFormat("OpenGL %s %ux%u format=%u ms=%u not made\n", what, desc.width, desc.height, desc.format,
                  desc.multisampleType);
        return 0;
    }
    return AddSurface(std::move(surface));
}

// Rebuilds the two fixed-handle surfaces from m_parameters and binds them. The old ones go first,
// so when a new one cannot be made its getter returns 0 rather than a surface of the old size.
// Other surfaces stay in m_surfaces but are no longer bound.
void GlGpuDevice::MakeBackBuffer()
{
    for (const SurfaceHandle handle : {kBackBuffer, kDepthSurface})
    {
        const auto found = m_surfaces.find(handle);
        if (found == m_surfaces.end())
            continue;
        DeleteSurfaceObjects(found->second);
        m_surfaces.erase(found);
    }
    GlSurface back;
    back.desc = SurfaceDesc{m_parameters.width, m_parameters.height, FORMAT_A8R8G8B8,
                            USAGE_RENDERTARGET, MemoryPool::Default, 0};
    // Failure is logged, not returned: the method goes on, and slot 0 then holds handle 0.
    if (IsSurfaceSizeValid(back.desc.width, back.desc.height) && MakeSurfaceObjects(back))
        m_surfaces[kBackBuffer] = std::move(back);
    else
        LogFormat("OpenGL back buffer %ux%u not made\n", m_parameters.width, m_parameters.height);
    GlSurface depth;
    depth.desc = SurfaceDesc{m_parameters.width, m_parameters.height, FORMAT_D24S8,
                             USAGE_DEPTHSTENCIL, MemoryPool::Default, 0};
    if (m_parameters.autoDepthStencil && IsSurfaceSizeValid(depth.desc.width, depth.desc.height) &&
        MakeSurfaceObjects(depth))
        m_surfaces[kDepthSurface] = std::move(depth);
    // A reset leaves the back buffer and the automatic depth surface bound, as on the device.
    std::fill(std::begin(m_targets), std::end(m_targets), 0);
    // The getters are used instead of the constants because they give 0 for a surface that was not
    // made, which ApplyTargets turns into a detached point.
    m_targets[0] = GetBackBuffer();
    m_boundDepth = GetDepthStencilSurface();
    ApplyTargets();
}

SurfaceHandle GlGpuDevice::CreateRenderTarget(uint32_t width, uint32_t height, uint32_t format,
                                              uint32_t multisampleType)
{
    const GlFormat gl = ToGlFormat(format);
    // FORMAT_NULL skips the format tests because it gets no storage. The others must have an
    // OpenGL format that can be drawn into as colour, which rules out compressed and depth
    // formats.
    if (!m_context || !IsSurfaceSizeValid(width, height) ||
        (format != FORMAT_NULL && (gl.internal == 0 || gl.compressed || DepthAttachment(format) != GL_NONE)))
    {
        LogFormat("OpenGL render target %ux%u format=%u refused\n", width, height, format);
        return 0;
    }
    return MakeOwnSurface(
        SurfaceDesc{width, height, format, USAGE_RENDERTARGET, MemoryPool::Default, multisampleType},
        "render target");
}

// The unnamed last argument has no effect. The format is accepted when DepthAttachment knows it,
// the same test by which Attach later tells depth surfaces from colour ones.
SurfaceHandle GlGpuDevice::CreateDepthStencilSurface(uint32_t width, uint32_t height, uint32_t format,
                                                     uint32_t multisampleType, bool)
{
    if (!m_context || !IsSurfaceSizeValid(width, height) || DepthAttachment(format) == GL_NONE)
    {
        LogFormat("OpenGL depth-stencil surface %ux%u format=%u refused\n", width, height, format);
        return 0;
    }
    return MakeOwnSurface(
        SurfaceDesc{width, height, format, USAGE_DEPTHSTENCIL, MemoryPool::Default, multisampleType},
        "depth-stencil surface");
}

// Compressed formats pass here, unlike in CreateRenderTarget. The sample count is 0, so storage is
// a texture and LockSurface can reach it.
SurfaceHandle GlGpuDevice::CreateOffscreenPlainSurface(uint32_t width, uint32_t height, uint32_t format,
                                                       MemoryPool pool)
{
    if (!m_context || !IsSurfaceSizeValid(width, height) || ToGlFormat(format).internal == 0)
    {
        LogFormat("OpenGL off-screen surface %ux%u format=%u refused\n", width, height, format);
        return 0;
    }
    return MakeOwnSurface(SurfaceDesc{width, height, format, 0, pool, 0}, "off-screen surface");
}

// m_targets and m_boundDepth are not touched: a released handle still standing there finds no
// surface at the next ApplyTargets, which detaches that point.
void GlGpuDevice::ReleaseSurface(SurfaceHandle surface)
{
    // The back buffer and depth surface live with the device, a texture's level surfaces with
    // the texture.
    const auto found = m_surfaces.find(surface);
    if (surface == kBackBuffer || surface == kDepthSurface || found == m_surfaces.end() ||
        found->second.texture != 0)
        return;
    DeleteSurfaceObjects(found->second);
    m_surfaces.erase(found);
}

// Leaves out the same surfaces that ReleaseSurface ignores, so the count is of those a caller has
// to release. A back buffer, a depth surface, one texture level and two render targets count as 2.
size_t GlGpuDevice::GetSurfaceCount() const
{
    return size_t(std::count_if(m_surfaces.begin(), m_surfaces.end(),
                                [](const auto& entry) {
                                    return entry.first != kBackBuffer && entry.first != kDepthSurface &&
                                           entry.second.texture == 0;
                                }));
}

bool GlGpuDevice::GetSurfaceDesc(SurfaceHandle surface, SurfaceDesc& desc)
{
    const GlSurface* found = FindSurface(surface);
    if (!found)
        return false;
    desc = found->desc;
    return true;
}

bool GlGpuDevice::LockSurface(SurfaceHandle surface, const Rect* rect, uint32_t flags, LockedRegion& locked)
{
    const auto found = m_surfaces.find(surface);
    // The fixed surfaces cannot be locked; GetRenderTargetData is the way to read the back buffer.
    if (surface == kBackBuffer || surface == kDepthSurface || found == m_surfaces.end())
        return false;
    // A level surface shares its lock with the texture, so a level locked through LockTexture
    // cannot be locked again through its surface.
    if (found->second.texture != 0)
        return LockTexture(found->second.texture, found->second.level, found->second.face, rect, flags,
                           locked);
    // Multisampled and FORMAT_NULL surfaces have no texture name, and LockLevel refuses them for
    // that.
    return LockLevel(found->second.own, 0, 0, rect, flags, locked);
}

bool GlGpuDevice::UnlockSurface(SurfaceHandle surface)
{
    const auto found = m_surfaces.find(surface);
    if (found == m_surfaces.end())
        return false;
    if (found->second.texture != 0)
        return UnlockTexture(found->second.texture, found->second.level, found->second.face);
    return UnlockLevel(found->second.own, 0, 0);
}

// Puts a surface on one point of the framebuffer bound to framebufferTarget and tells whether
// something is attached now. In all other cases the point is emptied, so an attachment from an
// earlier call cannot linger.
bool GlGpuDevice::Attach(uint32_t framebufferTarget, uint32_t attachment, SurfaceHandle handle)
{
    const GlSurface* surface = FindSurface(handle);
    const bool depthAttachment = attachment == GL_DEPTH_STENCIL_ATTACHMENT;
    // The kind of point and the kind of format must agree: a colour surface on the depth point, or
    // a depth surface on a colour point, goes to the detach below.
    if (surface && depthAttachment == (DepthAttachment(surface->desc.format) != GL_NONE))
    {
        if (surface->renderbuffer)
        {
            glFramebufferRenderbuffer(framebufferTarget, attachment, GL_RENDERBUFFER, surface->renderbuffer);
            return true;
        }
        if (surface->own.name)
        {
            glFramebufferTexture2D(framebufferTarget, attachment, GL_TEXTURE_2D, surface->own.name, 0);
            return true;
        }
        // Reached by texture level surfaces, and by FORMAT_NULL ones, which have no texture to
        // find. FaceTarget selects the cube face.
        const auto texture = m_textures.find(surface->texture);
        if (texture != m_textures.end())
        {
            glFramebufferTexture2D(framebufferTarget, attachment,
                                   FaceTarget(texture->second.target, surface->face), texture->second.name,
                                   GLint(surface->level));
            return true;
        }
    }
    glFramebufferTexture2D(framebufferTarget, attachment, GL_TEXTURE_2D, 0, 0);
    return false;
}

// Brings m_framebuffer in line with m_targets and m_boundDepth, and has to follow a change to
// either. It leaves m_framebuffer bound for drawing and reading.
void GlGpuDevice::ApplyTargets()
{
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    // Slots keep their index, so fragment output 2 reaches slot 2 even when slot 1 is empty:
    // targets in 0 and 2 give COLOR0, NONE, COLOR2, NONE.
    GLenum buffers[4] = {GL_NONE, GL_NONE, GL_NONE, GL_NONE};
    for (uint32_t slot = 0; slot < 4; ++slot)
        if (Attach(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + slot, m_targets[slot]))
            buffers[slot] = GL_COLOR_ATTACHMENT0 + slot;
    Attach(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, m_boundDepth);
    glDrawBuffers(4, buffers);
    // A read buffer that names an empty attachment can make the framebuffer incomplete, so it is
    // GL_NONE when slot 0 has no storage.
    glReadBuffer(buffers[0]);
}

// Slot 0 must keep a surface, while handle 0 empties slots 1 to 3. A refused call leaves the
// bindings as they were.
bool GlGpuDevice::SetRenderTarget(uint32_t slot, SurfaceHandle surface)
{
    if (slot >= 4 || (slot == 0 && surface == 0))
        return false;
    if (surface != 0 && !FindSurface(surface))
        return false;
    m_targets[slot] = surface;
    ApplyTargets();
    return true;
}

// Handle 0 is valid here and means drawing without a depth-stencil surface.
bool GlGpuDevice::SetDepthStencilSurface(SurfaceHandle surface)
{
    if (surface != 0 && !FindSurface(surface))
        return false;
    m_boundDepth = surface;
    ApplyTargets();
    return true;
}

// Copies through two helper framebuffers, so the attachments of m_framebuffer stay untouched, then
// puts back the binding, colour mask and scissor on success and failure alike. Rectangles are not
// checked here. A multisampled source is resolved by the blit, within OpenGL's limits on size and
// format.
bool GlGpuDevice::Blit(SurfaceHandle source, const Rect& sourceRect, SurfaceHandle destination,
                       const Rect& destinationRect, bool linear)
{
    const GlSurface* from = FindSurface(source);
    // The source alone decides the kind of copy; a destination of the other kind makes the second
    // Attach fail, and so does the copy.
    const bool depth = from && DepthAttachment(from->desc.format) != GL_NONE;
    const GLenum attachment = depth ? GL_DEPTH_STENCIL_ATTACHMENT : GL_COLOR_ATTACHMENT0;
    ClearGlErrors();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_readFramebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_copyFramebuffer);
    bool done = Attach(GL_READ_FRAMEBUFFER, attachment, source) &&
                Attach(GL_DRAW_FRAMEBUFFER, attachment, destination);
    if (done)
    {
        // With depth alone attached there is no colour buffer to name, so both must be GL_NONE.
        glReadBuffer(depth ? GL_NONE : GL_COLOR_ATTACHMENT0);
        glDrawBuffer(depth ? GL_NONE : GL_COLOR_ATTACHMENT0);
        // A copy is no draw: neither the scissor nor the colour mask cuts it.
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        // OpenGL rejects linear filtering for depth and stencil, so those copies use GL_NEAREST
        // whatever the caller asked for.
        glBlitFramebuffer(sourceRect.left, sourceRect.top, sourceRect.right, sourceRect.bottom,
                          destinationRect.left, destinationRect.top, destinationRect.right,
                          destinationRect.bottom,
                          depth ? GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT : GL_COLOR_BUFFER_BIT,
                          linear && !depth ? GL_LINEAR : GL_NEAREST);
        done = glGetError() == GL_NO_ERROR;
    }
    // The copy framebuffers hold nothing between copies.
    Attach(GL_READ_FRAMEBUFFER, attachment, 0);
    Attach(GL_DRAW_FRAMEBUFFER, attachment, 0);
    // Attach works on the framebuffers bound at the time, so both detaches had to come before
    // this. Deleting a texture does not take it off an unbound framebuffer, and a leftover
    // attachment would keep its storage alive.
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    // glColorMask above bypassed the recorded render state, so the recorded mask is set again, and
    // ApplyScissor follows for the scissor test.
    SetRenderState(RenderState::ColorWriteEnable, GetRenderState(RenderState::ColorWriteEnable));
    ApplyScissor();
    return done;
}

// Copies between surfaces of one format, scaling when the rectangles differ in size. Filters other
// than TEXF_LINEAR mean nearest.
bool GlGpuDevice::StretchRect(SurfaceHandle source, const Rect* sourceRect, SurfaceHandle destination,
                              const Rect* destinationRect, uint32_t filter)
{
    const GlSurface* from = FindSurface(source);
    const GlSurface* to = FindSurface(destination);
    if (!from || !to || from->desc.format != to->desc.format ||
        GetFormatBlocks(from->desc.format).blockSize != 1 ||
        GetFormatBlocks(from->desc.format).blockBytes == 0)
        return false;
    // A null rectangle stands for the whole surface: 640x480 becomes 0, 0, 640, 480, with right
    // and bottom exclusive.
    const Rect sr =
        sourceRect ? *sourceRect : Rect{0, 0, int32_t(from->desc.width), int32_t(from->desc.height)};
    const Rect dr =
        destinationRect ? *destinationRect : Rect{0, 0, int32_t(to->desc.width), int32_t(to->desc.height)};
    // glBlitFramebuffer would clip such a rectangle silently; here the call fails before anything
    // is copied.
    if (!IsRectInside(sr, from->desc.width, from->desc.height) ||
        !IsRectInside(dr, to->desc.width, to->desc.height))
        return false;
    return Blit(source, sr, destination, dr, filter == TEXF_LINEAR);
}

// The copy runs between GL objects, and the bytes reach memory when the system surface is locked.
// Sizes must match, so pixels go one to one and no filter is needed.
bool GlGpuDevice::GetRenderTargetData(SurfaceHandle renderTarget, SurfaceHandle systemSurface)
{
    const GlSurface* from = FindSurface(renderTarget);
    const GlSurface* to = FindSurface(systemSurface);
    if (!from || !to || from->desc.format != to->desc.format || from->desc.width != to->desc.width ||
        from->desc.height != to->desc.height)
        return false;
    const Rect whole{0, 0, int32_t(from->desc.width), int32_t(from->desc.height)};
    return Blit(renderTarget, whole, systemSurface, whole, false);
}
} // namespace Platform::Gpu

// NullGpuDevice: textures and surfaces in memory, their locks, target bindings and copies.
#include <algorithm>
#include <cstring>

#include "Platform/Gpu/NullGpuDevice.h"

namespace Platform::Gpu
{
namespace
{
// The memory the device has for textures, as a card's: a larger texture is refused.
constexpr uint64_t kTextureMemory = uint64_t(256) << 20;
} // namespace

// Builds one zero-filled level. Row and slice pitch come from the format, and the slices of a
// volume follow each other in one block. A slice size of 0 leaves bytes empty, which ViewSurface
// and LockSurface take as having no memory to give.
NullGpuDevice::Image NullGpuDevice::MakeImage(uint32_t width, uint32_t height, uint32_t depth,
                                              uint32_t format)
{
    Image image;
    image.width = width;
    image.height = height;
    image.depth = depth;
    image.format = format;
    image.rowPitch = GetRowPitch(format, width);
    image.slicePitch = GetSliceBytes(format, width, height);
    // Widened before the multiplication so that the product of slice size and depth is computed as
    // size_t.
    image.bytes.assign(size_t(image.slicePitch) * depth, 0);
    return image;
}

// Checks the description, makes an image for each face and level, and files them under a new
// handle. A refusal returns 0 and uses up no handle.
TextureHandle NullGpuDevice::CreateTexture(const TextureDesc& desc)
{
    const bool volume = desc.kind == TextureKind::Volume;
    // The description is validated before its size is computed, so GetTextureBytes sees valid
    // descriptions only. The limit applies to each texture by itself; nothing is summed over the
    // live ones.
    if (!IsTextureDescValid(desc) || GetTextureBytes(desc) > kTextureMemory)
    {
        Trace(Printf("CreateTexture refused %ux%ux%u levels=%u format=%u", desc.width, desc.height,
                     desc.depth, desc.levels, desc.format));
        return 0;
    }
    // Depth-stencil textures depend on a setting, so a caller can be made to take its path for a
    // device without them. This refusal writes no trace line, unlike the one above.
    if (desc.usage & USAGE_DEPTHSTENCIL && !m_settings->acceptDepthStencilTexture)
        return 0;
    TextureData texture;
    texture.desc = desc;
    const uint32_t faces = desc.kind == TextureKind::Cube ? 6 : 1;
    // Faces run in the outer loop, so an image's index is face * levels + level. With 3 levels,
    // face 2 level 1 is image 2 * 3 + 1 = 7. FindTextureImage and GetTextureSurface compute the
    // same index, so the order here must not change alone.
    for (uint32_t face = 0; face < faces; ++face)
        for (uint32_t level = 0; level < desc.levels; ++level)
            texture.images.push_back(MakeImage(GetLevelExtent(desc.width, level),
                                               GetLevelExtent(desc.height, level),
                                               volume ? GetLevelExtent(desc.depth, level) : 1, desc.format));
    const TextureHandle handle = m_nextTexture++;
    m_textures[handle] = std::move(texture);
    Trace(Printf("CreateTexture %u kind=%d %ux%ux%u levels=%u format=%u usage=0x%x pool=%d", handle,
                 int(desc.kind), desc.width, desc.height, desc.depth, desc.levels, desc.format, desc.usage,
                 int(desc.pool)));
    return handle;
}

void NullGpuDevice::ReleaseTexture(TextureHandle texture)
{
    // An unknown handle, 0 included, ends here without a trace line.
    if (m_textures.erase(texture) == 0)
        return;
    Trace(Printf("ReleaseTexture %u", texture));
    // Surfaces of its levels go with it.
    for (auto it = m_surfaces.begin(); it != m_surfaces.end();)
        it = it->second.texture == texture ? m_surfaces.erase(it) : std::next(it);
}

// Finds the image of a level and face, or null when the handle is unknown or either index is out
// of range. The pointer leads into m_textures and must not be kept past the texture's release.
NullGpuDevice::Image* NullGpuDevice::FindTextureImage(TextureHandle texture, uint32_t level, uint32_t face)
{
    const auto found = m_textures.find(texture);
    if (found == m_textures.end())
        return nullptr;
    const TextureData& data = found->second;
    const uint32_t faces = data.desc.kind == TextureKind::Cube ? 6 : 1;
    // Both limits are needed, because the images lie in one flat list: with 3 levels, level 3 of
    // face 0 would otherwise land on index 3, which is level 0 of face 1.
    if (level >= data.desc.levels || face >= faces)
        return nullptr;
    return &found->second.images[size_t(face) * data.desc.levels + level];
}

// Hands out a pointer straight into the image's bytes, so what the caller writes is in the texture
// at once and UnlockTexture has nothing to copy back. An image takes one lock at a time, while
// other levels and faces stay free to be locked.
bool NullGpuDevice::LockTexture(TextureHandle texture, uint32_t level, uint32_t face, const Rect* rect,
                                uint32_t flags, LockedRegion& locked)
{
    Image* image = FindTextureImage(texture, level, face);
    if (!image || image->locked)
        return false;
    // The lookup above has already found this handle, so operator[] cannot add an empty entry
    // here.
    const bool volume = m_textures[texture].desc.kind == TextureKind::Volume;
    // A volume can only be locked whole, as a Rect cannot describe a box. The checks come before
    // the locked flag is set, so a refused call leaves the image unlocked.
    if (rect && (volume || !IsRectInside(*rect, image->width, image->height)))
        return false;
    // With a rectangle, data points at its first texel or block, while rowPitch stays that of the
    // whole level: the caller still steps by full rows.
    const size_t offset = rect ? GetRectOffset(image->format, image->rowPitch, *rect) : 0;
    image->locked = true;
    locked.data = image->bytes.data() + offset;
    locked.rowPitch = image->rowPitch;
    locked.slicePitch = volume ? image->slicePitch : 0;
    if (rect)
        Trace(Printf("LockRect %u level=%u face=%u (%d %d %d %d) flags=0x%x", texture, level, face,
                     rect->left, rect->top, rect->right, rect->bottom, flags));
    else
        Trace(Printf("Lock%s %u level=%u face=%u flags=0x%x", volume ? "Box" : "Rect", texture, level, face,
                     flags));
    return true;
}

bool NullGpuDevice::UnlockTexture(TextureHandle texture, uint32_t level, uint32_t face)
{
    Image* image = FindTextureImage(texture, level, face);
    // Unlocking an image that is not locked is reported as a failure, which shows up unpaired
    // calls.
    if (!image || !image->locked)
        return false;
    image->locked = false;
    return true;
}

// Files a surface under the next handle. The callers have done their checks by now, so this step
// has no failure path.
SurfaceHandle NullGpuDevice::AddSurface(SurfaceData surface, const char* what)
{
    const SurfaceHandle handle = m_nextSurface++;
    // Traced before the move below, while the description is still in surface.
    Trace(Printf("%s %u %ux%u format=%u ms=%u", what, handle, surface.desc.width, surface.desc.height,
                 surface.desc.format, surface.desc.multisampleType));
    m_surfaces[handle] = std::move(surface);
    return handle;
}

// Gives the surface that stands for one level and face. It owns no memory: it names the texture
// and an image index, and repeated calls return the same handle until the texture is released.
SurfaceHandle NullGpuDevice::GetTextureSurface(TextureHandle texture, uint32_t level, uint32_t face)
{
    const Image* image = FindTextureImage(texture, level, face);
    if (!image || m_textures[texture].desc.kind == TextureKind::Volume)
        return 0;
    const TextureDesc& desc = m_textures[texture].desc;
    // One surface per level and face, as the device keeps them: it lives with the texture.
    for (const auto& [handle, view] : m_surfaces)
        if (view.texture == texture && view.image == face * desc.levels + level)
            return handle;
    SurfaceData surface;
    surface.desc = SurfaceDesc{image->width, image->height, image->format, desc.usage, desc.pool, 0};
    surface.texture = texture;
    // Stored as the flat index so that FindSurfaceImage can use it directly on the texture's
    // images.
    surface.image = face * desc.levels + level;
    return AddSurface(std::move(surface), "GetSurfaceLevel");
}

SurfaceHandle NullGpuDevice::CreateRenderTarget(uint32_t width, uint32_t height, uint32_t format,
                                                uint32_t multisampleType)
{
    if (!IsSurfaceSizeValid(width, height))
        return 0;
    // FORMAT_NULL targets are a driver extension, so a setting decides whether this device has
    // them.
    if (format == FORMAT_NULL && !m_settings->acceptNullTarget)
        return 0;
    SurfaceData surface;
    surface.desc =
        SurfaceDesc{width, height, format, USAGE_RENDERTARGET, MemoryPool::Default, multisampleType};
    // The sample count is kept in the description but not in the memory: a multisampled target
    // still has one texel per pixel.
    surface.own = MakeImage(width, height, 1, format);
    return AddSurface(std::move(surface), "CreateRenderTarget");
}

SurfaceHandle NullGpuDevice::CreateDepthStencilSurface(uint32_t width, uint32_t height, uint32_t format,
                                                       uint32_t multisampleType, bool discard)
{
    if (!IsSurfaceSizeValid(width, height))
        return 0;
    SurfaceData surface;
    surface.desc =
        SurfaceDesc{width, height, format, USAGE_DEPTHSTENCIL, MemoryPool::Default, multisampleType};
    surface.own = MakeImage(width, height, 1, format);
    // discard changes nothing but the name in the trace.
    return AddSurface(std::move(surface),
                      discard ? "CreateDepthStencilSurface discard" : "CreateDepthStencilSurface");
}

SurfaceHandle NullGpuDevice::CreateOffscreenPlainSurface(uint32_t width, uint32_t height, uint32_t format,
                                                         MemoryPool pool)
{
    // A format with no block size has no computable memory, so it is refused here rather than made
    // into a surface that cannot be locked.
    if (!IsSurfaceSizeValid(width, height) || GetFormatBlocks(format).blockBytes == 0)
        return 0;
    SurfaceData surface;
    surface.desc = SurfaceDesc{width, height, format, 0, pool, 0};
    surface.own = MakeImage(width, height, 1, format);
    return AddSurface(std::move(surface), "CreateOffscreenPlainSurface");
}

// Resolves a surface to its memory: its own image when texture is 0, else the image inside the
// texture. A level's surface and its texture therefore share both the bytes and the locked flag,
// and locking through one blocks the other.
NullGpuDevice::Image* NullGpuDevice::FindSurfaceImage(SurfaceHandle surface)
{
    const auto found = m_surfaces.find(surface);
    if (found == m_surfaces.end())
        return nullptr;
    SurfaceData& data = found->second;
    if (data.texture == 0)
        return &data.own;
    const auto texture = m_textures.find(data.texture);
    return texture == m_textures.end() ? nullptr : &texture->second.images[data.image];
}

// Gives the copy functions one form for the back buffer and for ordinary surfaces. A View without
// data means there is nothing to copy from or to.
NullGpuDevice::View NullGpuDevice::ViewSurface(SurfaceHandle surface)
{
    // The back buffer lies in m_backBuffer, not in an Image. Its rows are packed at 4 bytes a
    // pixel, so a width of 640 gives a pitch of 2560.
    if (surface == kBackBuffer && !m_backBuffer.empty())
        return View{reinterpret_cast<uint8_t*>(m_backBuffer.data()), m_width, m_height, FORMAT_A8R8G8B8,
                    m_width * 4};
    Image* image = FindSurfaceImage(surface);
    if (!image || image->bytes.empty())
        return View{};
    return View{image->bytes.data(), image->width, image->height, image->format, image->rowPitch};
}

bool NullGpuDevice::GetSurfaceDesc(SurfaceHandle surface, SurfaceDesc& desc)
{
    // The two built-in surfaces are described from the device's current size and parameters, so
    // the answer follows when those change.
    if (surface == kBackBuffer || surface == kDepthSurface)
    {
        desc =
            SurfaceDesc{m_width,
                        m_height,
                        surface == kBackBuffer ? uint32_t(FORMAT_A8R8G8B8) : uint32_t(FORMAT_D24S8),
                        surface == kBackBuffer ? uint32_t(USAGE_RENDERTARGET) : uint32_t(USAGE_DEPTHSTENCIL),
                        MemoryPool::Default,
                        m_parameters.multisampleType};
        return true;
    }
    const auto found = m_surfaces.find(surface);
    if (found == m_surfaces.end())
        return false;
    desc = found->second.desc;
    return true;
}

bool NullGpuDevice::LockSurface(SurfaceHandle surface, const Rect* rect, uint32_t flags, LockedRegion& locked)
{
    Image* image = FindSurfaceImage(surface);
    // Surfaces without memory are refused, as there would be no address to hand out.
    if (!image || image->locked || image->bytes.empty())
        return false;
    if (rect && !IsRectInside(*rect, image->width, image->height))
        return false;
    const size_t offset = rect ? GetRectOffset(image->format, image->rowPitch, *rect) : 0;
    image->locked = true;
    locked = LockedRegion{image->bytes.data() + offset, image->rowPitch, 0};
    Trace(Printf("LockSurface %u flags=0x%x", surface, flags));
    return true;
}

bool NullGpuDevice::UnlockSurface(SurfaceHandle surface)
{
    Image* image = FindSurfaceImage(surface);
    if (!image || !image->locked)
        return false;
    image->locked = false;
    return true;
}

bool NullGpuDevice::SetRenderTarget(uint32_t slot, SurfaceHandle surface)
{
    // Traced before the checks, so refused calls show in the trace too.
    Trace(surface ? Printf("SetRenderTarget %u %u", slot, surface) : Printf("SetRenderTarget %u null", slot));
    // Slot 0 must keep a target; slots 1 to 3 are cleared with surface 0.
    if (slot >= 4 || (slot == 0 && surface == 0))
        return false;
    if (surface != 0 && surface != kBackBuffer && !m_surfaces.count(surface))
        return false;
    m_targets[slot] = surface;
    return true;
}

bool NullGpuDevice::SetDepthStencilSurface(SurfaceHandle surface)
{
    Trace(surface ? Printf("SetDepthStencilSurface %u", surface)
                  : std::string("SetDepthStencilSurface null"));
    // 0 unbinds the depth surface. Any handle other than the built-in one must be a live entry of
    // m_surfaces; its usage and format are not compared.
    if (surface != 0 && surface != kDepthSurface && !m_surfaces.count(surface))
        return false;
    m_boundDepth = surface;
    return true;
}

bool NullGpuDevice::StretchRect(SurfaceHandle source, const Rect* sourceRect, SurfaceHandle destination,
                                const Rect* destinationRect, uint32_t filter)
{
    Trace(Printf("StretchRect %u %u filter=%u", source, destination, filter));
    const View from = ViewSurface(source);
    const View to = ViewSurface(destination);
    // Copies go texel by texel, so a block-compressed format, whose blocks span several texels,
    // cannot be addressed here. Nothing is converted either, hence the equal formats.
    if (!from.data || !to.data || from.format != to.format || GetFormatBlocks(from.format).blockSize != 1)
        return false;
    const Rect sr = sourceRect ? *sourceRect : Rect{0, 0, int32_t(from.width), int32_t(from.height)};
    const Rect dr = destinationRect ? *destinationRect : Rect{0, 0, int32_t(to.width), int32_t(to.height)};
    // Checked before any byte is touched: the loops below index memory by these rectangles without
    // further tests.
    if (!IsRectInside(sr, from.width, from.height) || !IsRectInside(dr, to.width, to.height))
        return false;
    // Nearest texel for every filter: the null device shows where texels go, not how they blend.
    const uint32_t texel = GetFormatBlocks(from.format).blockBytes;
    const int32_t dw = dr.right - dr.left;
    const int32_t dh = dr.bottom - dr.top;
    // Source and destination may be the same surface with overlapping rectangles. Reading from a
    // copy keeps texels already written from being read again as source.
    std::vector<uint8_t> copy(from.data, from.data + size_t(from.rowPitch) * from.height);
    for (int32_t y = 0; y < dh; ++y)
    {
        // Rounds down to the source row. From 4 rows to 2, y = 0 and 1 read rows 0 and 2; from 2
        // rows to 4, the rows read are 0, 0, 1, 1. The product is taken in 64 bits so that large
        // sizes do not overflow.
        const int32_t sy = sr.top + int32_t(int64_t(y) * (sr.bottom - sr.top) / dh);
        for (int32_t x = 0; x < dw; ++x)
        {
            const int32_t sx = sr.left + int32_t(int64_t(x) * (sr.right - sr.left) / dw);
            std::memcpy(to.data + size_t(dr.top + y) * to.rowPitch + size_t(dr.left + x) * texel,
                        copy.data() + size_t(sy) * from.rowPitch + size_t(sx) * texel, texel);
        }
    }
    return true;
}

bool NullGpuDevice::GetRenderTargetData(SurfaceHandle renderTarget, SurfaceHandle systemSurface)
{
    Trace(Printf("GetRenderTargetData %u %u", renderTarget, systemSurface));
    const View from = ViewSurface(renderTarget);
    const View to = ViewSurface(systemSurface);
    // No scaling or conversion here: format and size must match exactly.
    if (!from.data || !to.data || from.format != to.format || from.width != to.width ||
        from.height != to.height)
        return false;
    // Copied row by row because each side steps by its own pitch; the smaller one bounds the copy
    // so neither row is overrun.
    for (uint32_t y = 0; y < from.height; ++y)
        std::memcpy(to.data + size_t(y) * to.rowPitch, from.data + size_t(y) * from.rowPitch,
                    std::min(from.rowPitch, to.rowPitch));
    return true;
}

void NullGpuDevice::SetTexture(uint32_t stage, TextureHandle texture)
{
    // The stage and handle are neither checked nor stored, so a released texture leaves no stale
    // binding here.
    Trace(Printf("SetTexture %u %u", stage, texture));
}

size_t NullGpuDevice::GetSurfaceCount() const
{
    // Counts surfaces with memory of their own. Those of texture levels are left out, since they
    // go with their texture.
    return size_t(std::count_if(m_surfaces.begin(), m_surfaces.end(),
                                [](const auto& entry) { return entry.second.texture == 0; }));
}

// Returns null for an unknown handle. The result points into m_textures and ends with the texture.
const TextureDesc* NullGpuDevice::GetTextureDesc(TextureHandle texture) const
{
    const auto found = m_textures.find(texture);
    return found == m_textures.end() ? nullptr : &found->second.desc;
}
} // namespace Platform::Gpu

// GlGpuDevice: 2D, cube and volume textures and their level locks.
#include <algorithm>

#include "Common/Logger.h"
#include "Platform/Gpu/GlFormat.h"
#include "Platform/Gpu/GlGpuDevice.h"

namespace Platform::Gpu
{
// Wrong arguments are logged as "refused", a failure in OpenGL as "not made". Compressed volumes
// are refused because MakeTexture and TransferLevel send volumes through the uncompressed calls.
TextureHandle GlGpuDevice::CreateTexture(const TextureDesc& desc)
{
    const bool volume = desc.kind == TextureKind::Volume;
    const GlFormat gl = ToGlFormat(desc.format);
    if (!m_context || !IsTextureDescValid(desc) || gl.internal == 0 || (volume && gl.compressed))
    {
        LogFormat("OpenGL texture %ux%ux%u levels=%u format=%u refused\n", desc.width, desc.height,
                  desc.depth, desc.levels, desc.format);
        return 0;
    }
    GlTexture texture;
    texture.desc = desc;
    if (!MakeTexture(texture))
    {
        LogFormat("OpenGL texture %ux%ux%u levels=%u format=%u not made\n", desc.width, desc.height,
                  desc.depth, desc.levels, desc.format);
        return 0;
    }
    // The handle is taken after success, so a failed call uses up no number.
    const TextureHandle handle = m_nextTexture++;
    m_textures[handle] = std::move(texture);
    return handle;
}

// Makes the GL texture for desc, which the caller fills in first, and sets target and name.
// MakeSurfaceObjects uses it too, for surfaces with their own storage. On failure name is 0, which
// LockLevel and Attach read as no texture.
bool GlGpuDevice::MakeTexture(GlTexture& texture)
{
    const TextureDesc& desc = texture.desc;
    const bool volume = desc.kind == TextureKind::Volume;
    const GlFormat gl = ToGlFormat(desc.format);
    texture.target = volume                           ? GL_TEXTURE_3D
                     : desc.kind == TextureKind::Cube ? GL_TEXTURE_CUBE_MAP
                                                      : GL_TEXTURE_2D;
    ClearGlErrors();
    glGenTextures(1, &texture.name);
    glBindTexture(texture.target, texture.name);
    glTexParameteri(texture.target, GL_TEXTURE_BASE_LEVEL, 0);
    // Without this limit OpenGL expects levels down to 1x1 and treats a shorter chain as
    // incomplete when a mipmap filter is used. Three levels give a maximum of 2.
    glTexParameteri(texture.target, GL_TEXTURE_MAX_LEVEL, GLint(desc.levels - 1));
    // Sets which stored channel a shader reads for red, green, blue and alpha, for formats whose
    // order differs from OpenGL's.
    glTexParameteriv(texture.target, GL_TEXTURE_SWIZZLE_RGBA, gl.swizzle);
    const uint32_t faces = desc.kind == TextureKind::Cube ? 6 : 1;
    // Every level starts zero-filled, as on the device.
    const std::vector<uint8_t> zeros(
        size_t(GetSliceBytes(desc.format, desc.width, desc.height)) * (volume ? desc.depth : 1), 0);
    // The default alignment of 4 would have OpenGL expect padded rows: 5 pixels of 3 bytes are 15
    // bytes, but 16 would be read.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The zero buffer is sized for level 0, and smaller levels read just the front of it. A cube
    // with 4 levels runs through 24 uploads.
    for (uint32_t face = 0; face < faces; ++face)
        for (uint32_t level = 0; level < desc.levels; ++level)
        {
            const GLenum target = FaceTarget(texture.target, face);
            const GLsizei width = GLsizei(GetLevelExtent(desc.width, level));
            const GLsizei height = GLsizei(GetLevelExtent(desc.height, level));
            // Volumes branch first and are uncompressed by then. For compressed levels OpenGL
            // checks the byte count against the size, so it is computed from the level's own
            // extent.
            if (volume)
                glTexImage3D(target, GLint(level), gl.internal, width, height,
                             GLsizei(GetLevelExtent(desc.depth, level)), 0, gl.format, gl.type, zeros.data());
            else if (gl.compressed)
                glCompressedTexImage2D(target, GLint(level), GLenum(gl.internal), width, height, 0,
                                       GLsizei(GetSliceBytes(desc.format, uint32_t(width), uint32_t(height))),
                                       zeros.data());
            else
                glTexImage2D(target, GLint(level), gl.internal, width, height, 0, gl.format, gl.type,
                             zeros.data());
        }
    glBindTexture(texture.target, 0);
    // One check covers all faces and levels: a single failed upload drops the whole texture.
    if (glGetError() == GL_NO_ERROR)
        return true;
    glDeleteTextures(1, &texture.name);
    texture.name = 0;
    return false;
}

// Besides the GL texture, this clears the handle from the stages and erases the surfaces that view
// its levels, so those surface handles stop working too.
void GlGpuDevice::ReleaseTexture(TextureHandle texture)
{
    const auto found = m_textures.find(texture);
    if (found == m_textures.end())
        return;
    glDeleteTextures(1, &found->second.name);
    // Open locks are erased with the entry, and pointers handed out by LockTexture end here.
    m_textures.erase(found);
    for (TextureHandle& bound : m_stageTextures)
        if (bound == texture)
            bound = 0;
    // Surfaces of its levels go with it.
    for (auto it = m_surfaces.begin(); it != m_surfaces.end();)
        it = it->second.texture == texture ? m_surfaces.erase(it) : std::next(it);
}

// Moves one whole level of one face between OpenGL and bytes, up or down by the upload flag. There
// is no partial transfer, so bytes must hold the full level, with all slices for a volume.
bool GlGpuDevice::TransferLevel(const GlTexture& texture, uint32_t level, uint32_t face, uint8_t* bytes,
                                bool upload)
{
    const GlFormat gl = ToGlFormat(texture.desc.format);
    const GLenum target = FaceTarget(texture.target, face);
    const uint32_t width = GetLevelExtent(texture.desc.width, level);
    const uint32_t height = GetLevelExtent(texture.desc.height, level);
    const bool volume = texture.target == GL_TEXTURE_3D;
    ClearGlErrors();
    glBindTexture(texture.target, texture.name);
    // Unpack alignment rules uploads and pack alignment rules reads. With both at 1 the rows have
    // no padding in either direction, so bytes read and sent back land where they were.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Reading needs no volume case, since glGetTexImage returns all slices at once.
    if (!upload && gl.compressed)
        glGetCompressedTexImage(target, GLint(level), bytes);
    else if (!upload)
        glGetTexImage(target, GLint(level), gl.format, gl.type, bytes);
    else if (volume)
        glTexSubImage3D(target, GLint(level), 0, 0, 0, GLsizei(width), GLsizei(height),
                        GLsizei(GetLevelExtent(texture.desc.depth, level)), gl.format, gl.type, bytes);
    else if (gl.compressed)
        glCompressedTexSubImage2D(target, GLint(level), 0, 0, GLsizei(width), GLsizei(height),
                                  GLenum(gl.internal),
                                  GLsizei(GetSliceBytes(texture.desc.format, width, height)), bytes);
    else
        glTexSubImage2D(target, GLint(level), 0, 0, GLsizei(width), GLsizei(height), gl.format, gl.type,
                        bytes);
    glBindTexture(texture.target, 0);
    return glGetError() == GL_NO_ERROR;
}

bool GlGpuDevice::LockTexture(TextureHandle texture, uint32_t level, uint32_t face, const Rect* rect,
                              uint32_t flags, LockedRegion& locked)
{
    const auto found = m_textures.find(texture);
    return found != m_textures.end() && LockLevel(found->second, level, face, rect, flags, locked);
}

// Reads the level into a buffer and hands out a pointer into it; the texture changes when
// UnlockLevel sends the buffer back. The read happens whatever the flags say, so pixels the caller
// leaves alone keep their values.
bool GlGpuDevice::LockLevel(GlTexture& data, uint32_t level, uint32_t face, const Rect* rect, uint32_t flags,
                            LockedRegion& locked)
{
    const uint32_t faces = data.desc.kind == TextureKind::Cube ? 6 : 1;
    const bool volume = data.desc.kind == TextureKind::Volume;
    // One number for level and face: with 4 levels, face 2 level 1 is 2 * 4 + 1 = 9. It is unique
    // because level is checked to be below levels before a lock is stored.
    const uint32_t key = face * data.desc.levels + level;
    // A level can have one lock at a time. A name of 0 belongs to a surface without a texture of
    // its own.
    if (data.name == 0 || level >= data.desc.levels || face >= faces || data.locks.count(key) != 0)
        return false;
    const uint32_t width = GetLevelExtent(data.desc.width, level);
    const uint32_t height = GetLevelExtent(data.desc.height, level);
    const uint32_t depth = volume ? GetLevelExtent(data.desc.depth, level) : 1;
    // Volumes are locked whole, so a rectangle is refused for them.
    if (rect && (volume || !IsRectInside(*rect, width, height)))
        return false;
    GlTexture::Lock lock;
    lock.bytes.assign(size_t(GetSliceBytes(data.desc.format, width, height)) * depth, 0);
    // Changes made under LOCK_READONLY are dropped at unlock.
    lock.writeBack = (flags & LOCK_READONLY) == 0;
    // The lock is not stored yet, so after a failed read the level counts as unlocked.
    if (!TransferLevel(data, level, face, lock.bytes.data(), false))
    {
        LogFormat("OpenGL texture %u level %u face %u cannot be read\n", data.name, level, face);
        return false;
    }
    const uint32_t rowPitch = GetRowPitch(data.desc.format, width);
    // The pitch is that of the whole level even for a rectangle. With 4 bytes a pixel and a pitch
    // of 256, left 8 and top 2 start 2 * 256 + 8 * 4 = 544 bytes in.
    const size_t offset = rect ? GetRectOffset(data.desc.format, rowPitch, *rect) : 0;
    GlTexture::Lock& kept = data.locks[key] = std::move(lock);
    // Taken from the stored lock, not the local one, which has been moved from. The buffer must
    // not be resized until the unlock.
    locked.data = kept.bytes.data() + offset;
    locked.rowPitch = rowPitch;
    locked.slicePitch = volume ? GetSliceBytes(data.desc.format, width, height) : 0;
    return true;
}

bool GlGpuDevice::UnlockTexture(TextureHandle texture, uint32_t level, uint32_t face)
{
    const auto found = m_textures.find(texture);
    return found != m_textures.end() && UnlockLevel(found->second, level, face);
}

// Sends the full level even when the lock covered a rectangle. The lock ends even if the upload
// fails, so the level can be locked again, but the caller's changes are lost and false is
// returned.
bool GlGpuDevice::UnlockLevel(GlTexture& data, uint32_t level, uint32_t face)
{
    const auto lock = data.locks.find(face * data.desc.levels + level);
    if (lock == data.locks.end())
        return false;
    // A read-only lock skips the upload and counts as success.
    bool written = true;
    if (lock->second.writeBack)
        written = TransferLevel(data, level, face, lock->second.bytes.data(), true);
    if (!written)
        LogFormat("OpenGL texture %u level %u face %u cannot be written\n", data.name, level, face);
    data.locks.erase(lock);
    return written;
}

// An unknown handle, 0 included, empties the stage.
void GlGpuDevice::SetTexture(uint32_t stage, TextureHandle texture)
{
    const auto found = m_textures.find(texture);
    // Stages from 8 on are bound in OpenGL but not recorded, so ReleaseTexture has no entry to
    // clear for them.
    if (stage < 8)
        m_stageTextures[stage] = found != m_textures.end() ? texture : 0;
    glActiveTexture(GL_TEXTURE0 + stage);
    if (found != m_textures.end())
        glBindTexture(found->second.target, found->second.name);
    else
        glBindTexture(GL_TEXTURE_2D, 0);
    // MakeTexture and TransferLevel bind on whichever unit is active, so it goes back to unit 0
    // instead of staying on this stage.
    glActiveTexture(GL_TEXTURE0);
}

// Gives a surface that views one level and owns no GL objects; Attach and LockSurface go through
// the texture. Asking twice for a level and face returns the same handle. Volumes have no such
// surfaces.
SurfaceHandle GlGpuDevice::GetTextureSurface(TextureHandle texture, uint32_t level, uint32_t face)
{
    const auto found = m_textures.find(texture);
    if (found == m_textures.end() || found->second.desc.kind == TextureKind::Volume)
        return 0;
    const TextureDesc& desc = found->second.desc;
    const uint32_t faces = desc.kind == TextureKind::Cube ? 6 : 1;
    if (level >= desc.levels || face >= faces)
        return 0;
    // One surface per level and face, as the device keeps them: it lives with the texture.
    for (const auto& [handle, view] : m_surfaces)
        if (view.texture == texture && view.level == level && view.face == face)
            return handle;
    GlSurface surface;
    // The size is the level's, not the texture's: level 2 of 256x128 is 64x32.
    surface.desc = SurfaceDesc{GetLevelExtent(desc.width, level),
                               GetLevelExtent(desc.height, level),
                               desc.format,
                               desc.usage,
                               desc.pool,
                               0};
    // A texture other than 0 marks the surface as a view: ReleaseSurface ignores it, and
    // ReleaseTexture removes it.
    surface.texture = texture;
    surface.level = level;
    surface.face = face;
    return AddSurface(std::move(surface));
}
} // namespace Platform::Gpu

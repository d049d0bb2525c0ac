// GlGpuDevice: 2D, cube and volume textures, their OpenGL formats and their level locks.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>

#include "Common/Logger.h"
#include "Platform/Gpu/GlGpuDevice.h"

namespace Platform::Gpu
{
namespace
{
// The OpenGL form of a device format; internal 0 when there is none.
struct GlFormat
{
    GLint internal = 0;
    GLenum format = 0;
    GLenum type = 0;
    bool compressed = false;
    // Channels read from the red one (one-channel formats that mean alpha or luminance).
    GLint swizzle[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};

    void Swizzle(GLint red, GLint green, GLint blue, GLint alpha)
    {
        swizzle[0] = red;
        swizzle[1] = green;
        swizzle[2] = blue;
        swizzle[3] = alpha;
    }
};

GlFormat ToGlFormat(uint32_t format)
{
    GlFormat gl;
    const auto plain = [&gl](GLint internal, GLenum layout, GLenum type)
    {
        gl.internal = internal;
        gl.format = layout;
        gl.type = type;
    };
    switch (format)
    {
    // Bytes B, G, R, A in memory.
    case FORMAT_A8R8G8B8:
    case FORMAT_X8R8G8B8:
        plain(GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV);
        break;
    case FORMAT_A8B8G8R8:
        plain(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE);
        break;
    case FORMAT_A8:
        plain(GL_R8, GL_RED, GL_UNSIGNED_BYTE);
        gl.Swizzle(GL_ZERO, GL_ZERO, GL_ZERO, GL_RED);
        break;
    case FORMAT_L8:
        plain(GL_R8, GL_RED, GL_UNSIGNED_BYTE);
        gl.Swizzle(GL_RED, GL_RED, GL_RED, GL_ONE);
        break;
    case FORMAT_L16:
        plain(GL_R16, GL_RED, GL_UNSIGNED_SHORT);
        gl.Swizzle(GL_RED, GL_RED, GL_RED, GL_ONE);
        break;
    case FORMAT_G16R16:
        plain(GL_RG16, GL_RG, GL_UNSIGNED_SHORT);
        break;
    case FORMAT_A16B16G16R16:
        plain(GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT);
        break;
    case FORMAT_R16F:
        plain(GL_R16F, GL_RED, GL_HALF_FLOAT);
        break;
    case FORMAT_G16R16F:
        plain(GL_RG16F, GL_RG, GL_HALF_FLOAT);
        break;
    case FORMAT_A16B16G16R16F:
        plain(GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT);
        break;
    case FORMAT_R32F:
        plain(GL_R32F, GL_RED, GL_FLOAT);
        break;
    case FORMAT_G32R32F:
        plain(GL_RG32F, GL_RG, GL_FLOAT);
        break;
    case FORMAT_A32B32G32R32F:
        plain(GL_RGBA32F, GL_RGBA, GL_FLOAT);
        break;
    // Depth in the high 24 bits, stencil in the low 8, as on the device.
    case FORMAT_D24S8:
        plain(GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8);
        break;
    case FORMAT_DXT1:
        gl.internal = GL_COMPRESSED_RGBA_S3TC_DXT1_EXT;
        gl.compressed = true;
        break;
    // Premultiplied alpha is the shader's business; the blocks are the same.
    case FORMAT_DXT2:
    case FORMAT_DXT3:
        gl.internal = GL_COMPRESSED_RGBA_S3TC_DXT3_EXT;
        gl.compressed = true;
        break;
    case FORMAT_DXT4:
    case FORMAT_DXT5:
        gl.internal = GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
        gl.compressed = true;
        break;
    default:
        break;
    }
    return gl;
}

uint32_t LevelExtent(uint32_t extent, uint32_t level)
{
    return std::max(1u, level < 32 ? extent >> level : 0u);
}

// The OpenGL target of one face (the cube map's faces +X, -X, +Y, -Y, +Z, -Z in order).
GLenum FaceTarget(GLenum target, uint32_t face)
{
    return target == GL_TEXTURE_CUBE_MAP ? GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face) : target;
}
} // namespace

TextureHandle GlGpuDevice::CreateTexture(const TextureDesc& desc)
{
    const bool volume = desc.kind == TextureKind::Volume;
    const GlFormat gl = ToGlFormat(desc.format);
    if (!m_context || desc.width == 0 || desc.height == 0 || desc.levels == 0 ||
        (volume && desc.depth == 0) || gl.internal == 0 || (volume && gl.compressed) || desc.levels > 16 ||
        desc.width > 16384 || desc.height > 16384 || (volume && desc.depth > 2048))
    {
        LogFormat("OpenGL texture %ux%ux%u levels=%u format=%u refused\n", desc.width, desc.height,
                  desc.depth, desc.levels, desc.format);
        return 0;
    }
    GlTexture texture;
    texture.desc = desc;
    texture.target = volume                           ? GL_TEXTURE_3D
                     : desc.kind == TextureKind::Cube ? GL_TEXTURE_CUBE_MAP
                                                      : GL_TEXTURE_2D;
    while (glGetError() != GL_NO_ERROR)
    {
    }
    glGenTextures(1, &texture.name);
    glBindTexture(texture.target, texture.name);
    glTexParameteri(texture.target, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(texture.target, GL_TEXTURE_MAX_LEVEL, GLint(desc.levels - 1));
    glTexParameteriv(texture.target, GL_TEXTURE_SWIZZLE_RGBA, gl.swizzle);
    const uint32_t faces = desc.kind == TextureKind::Cube ? 6 : 1;
    // Every level starts zero-filled, as on the device.
    const std::vector<uint8_t> zeros(
        size_t(GetSliceBytes(desc.format, desc.width, desc.height)) * (volume ? desc.depth : 1), 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (uint32_t face = 0; face < faces; ++face)
        for (uint32_t level = 0; level < desc.levels; ++level)
        {
            const GLenum target = FaceTarget(texture.target, face);
            const GLsizei width = GLsizei(LevelExtent(desc.width, level));
            const GLsizei height = GLsizei(LevelExtent(desc.height, level));
            if (volume)
                glTexImage3D(target, GLint(level), gl.internal, width, height,
                             GLsizei(LevelExtent(desc.depth, level)), 0, gl.format, gl.type, zeros.data());
            else if (gl.compressed)
                glCompressedTexImage2D(target, GLint(level), GLenum(gl.internal), width, height, 0,
                                       GLsizei(GetSliceBytes(desc.format, uint32_t(width), uint32_t(height))),
                                       zeros.data());
            else
                glTexImage2D(target, GLint(level), gl.internal, width, height, 0, gl.format, gl.type,
                             zeros.data());
        }
    glBindTexture(texture.target, 0);
    if (glGetError() != GL_NO_ERROR)
    {
        LogFormat("OpenGL texture %ux%ux%u levels=%u format=%u not made\n", desc.width, desc.height,
                  desc.depth, desc.levels, desc.format);
        glDeleteTextures(1, &texture.name);
        return 0;
    }
    const TextureHandle handle = m_nextTexture++;
    m_textures[handle] = std::move(texture);
    return handle;
}

void GlGpuDevice::ReleaseTexture(TextureHandle texture)
{
    const auto found = m_textures.find(texture);
    if (found == m_textures.end())
        return;
    glDeleteTextures(1, &found->second.name);
    m_textures.erase(found);
}

bool GlGpuDevice::TransferLevel(const GlTexture& texture, uint32_t level, uint32_t face, uint8_t* bytes,
                                bool upload)
{
    const GlFormat gl = ToGlFormat(texture.desc.format);
    const GLenum target = FaceTarget(texture.target, face);
    const uint32_t width = LevelExtent(texture.desc.width, level);
    const uint32_t height = LevelExtent(texture.desc.height, level);
    const bool volume = texture.target == GL_TEXTURE_3D;
    while (glGetError() != GL_NO_ERROR)
    {
    }
    glBindTexture(texture.target, texture.name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (!upload && gl.compressed)
        glGetCompressedTexImage(target, GLint(level), bytes);
    else if (!upload)
        glGetTexImage(target, GLint(level), gl.format, gl.type, bytes);
    else if (volume)
        glTexSubImage3D(target, GLint(level), 0, 0, 0, GLsizei(width), GLsizei(height),
                        GLsizei(LevelExtent(texture.desc.depth, level)), gl.format, gl.type, bytes);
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
    if (found == m_textures.end())
        return false;
    GlTexture& data = found->second;
    const uint32_t faces = data.desc.kind == TextureKind::Cube ? 6 : 1;
    const bool volume = data.desc.kind == TextureKind::Volume;
    const uint32_t key = face * data.desc.levels + level;
    if (level >= data.desc.levels || face >= faces || data.locks.count(key) != 0)
        return false;
    const uint32_t width = LevelExtent(data.desc.width, level);
    const uint32_t height = LevelExtent(data.desc.height, level);
    const uint32_t depth = volume ? LevelExtent(data.desc.depth, level) : 1;
    if (rect &&
        (volume || rect->left < 0 || rect->top < 0 || rect->left >= rect->right ||
         rect->top >= rect->bottom || uint32_t(rect->right) > width || uint32_t(rect->bottom) > height))
        return false;
    GlTexture::Lock lock;
    lock.bytes.assign(size_t(GetSliceBytes(data.desc.format, width, height)) * depth, 0);
    lock.writeBack = (flags & LOCK_READONLY) == 0;
    if (!TransferLevel(data, level, face, lock.bytes.data(), false))
    {
        LogFormat("OpenGL texture %u level %u face %u cannot be read\n", uint32_t(texture), level, face);
        return false;
    }
    const FormatBlocks blocks = GetFormatBlocks(data.desc.format);
    const uint32_t rowPitch = GetRowPitch(data.desc.format, width);
    size_t offset = 0;
    if (rect)
        offset = size_t(rect->top) / blocks.blockSize * rowPitch +
                 size_t(rect->left) / blocks.blockSize * blocks.blockBytes;
    GlTexture::Lock& kept = data.locks[key] = std::move(lock);
    locked.data = kept.bytes.data() + offset;
    locked.rowPitch = rowPitch;
    locked.slicePitch = volume ? GetSliceBytes(data.desc.format, width, height) : 0;
    return true;
}

bool GlGpuDevice::UnlockTexture(TextureHandle texture, uint32_t level, uint32_t face)
{
    const auto found = m_textures.find(texture);
    if (found == m_textures.end())
        return false;
    GlTexture& data = found->second;
    const auto lock = data.locks.find(face * data.desc.levels + level);
    if (lock == data.locks.end())
        return false;
    bool written = true;
    if (lock->second.writeBack)
        written = TransferLevel(data, level, face, lock->second.bytes.data(), true);
    if (!written)
        LogFormat("OpenGL texture %u level %u face %u cannot be written\n", uint32_t(texture), level, face);
    data.locks.erase(lock);
    return written;
}

void GlGpuDevice::SetTexture(uint32_t stage, TextureHandle texture)
{
    const auto found = m_textures.find(texture);
    glActiveTexture(GL_TEXTURE0 + stage);
    if (found != m_textures.end())
        glBindTexture(found->second.target, found->second.name);
    else
        glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
}
} // namespace Platform::Gpu

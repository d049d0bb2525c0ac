// GlFormat: the OpenGL forms of the device formats.
#include "Platform/Gpu/GlFormat.h"

#include "Platform/Gpu/GpuTypes.h"

namespace Platform::Gpu
{
// Translates device format codes into what OpenGL needs to create and fill a texture, and adds
// small helpers for cube faces, stale errors and attachments. ToGlFormat starts from an empty
// GlFormat and fills it by one switch, with a swizzle where a single stored channel has to stand
// for alpha or luminance.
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
        // Only red is stored, so alpha is read from it and the colours read as zero.
        gl.Swizzle(GL_ZERO, GL_ZERO, GL_ZERO, GL_RED);
        break;
    case FORMAT_L8:
        plain(GL_R8, GL_RED, GL_UNSIGNED_BYTE);
        // A stored byte of 255 reads as 1, 1, 1, 1: the one channel is spread over the colours and
        // alpha is fixed at one.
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
        // Block formats leave format and type at 0, since compressed uploads are described by the
        // internal format alone.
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
    // An unlisted format keeps internal at 0, which callers have to test.
    default:
        break;
    }
    return gl;
}

GLenum FaceTarget(GLenum target, uint32_t face)
{
    // The six face targets have consecutive values, so face 3 gives negative Y. The face must be 0
    // to 5; for other targets it is ignored.
    return target == GL_TEXTURE_CUBE_MAP ? GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face) : target;
}

void ClearGlErrors()
{
    // One call returns and clears a single error flag, and several may be set, hence the loop.
    while (glGetError() != GL_NO_ERROR)
    {
    }
}

GLenum DepthAttachment(uint32_t format)
{
    return format == FORMAT_D24S8 ? GL_DEPTH_STENCIL_ATTACHMENT : GL_NONE;
}
} // namespace Platform::Gpu

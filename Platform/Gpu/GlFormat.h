// GlFormat: the OpenGL form of a device format (internal format, layout and type of its
// texels, whether it is block-compressed, the channel swizzle), and the small OpenGL helpers
// the OpenGL device's files share.
#pragma once

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdint>

namespace Platform::Gpu
{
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

// Internal 0 when the format has no OpenGL form.
GlFormat ToGlFormat(uint32_t format);
// The OpenGL target of one face (the cube map's faces +X, -X, +Y, -Y, +Z, -Z in order).
GLenum FaceTarget(GLenum target, uint32_t face);
// Drops the OpenGL errors left by earlier calls, so that the next check sees only its own.
void ClearGlErrors();
// The framebuffer attachment a surface of the format takes in place of a colour slot.
GLenum DepthAttachment(uint32_t format);
} // namespace Platform::Gpu

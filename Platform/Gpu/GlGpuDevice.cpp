// GlGpuDevice: the OpenGL 3.3 core device: context, presents, scenes, clears, viewport,
// scissor, render states, queries, declarations and the cursor.
#define GL_GLEXT_PROTOTYPES 1
#include "Platform/Gpu/GlGpuDevice.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "Common/Logger.h"
#include "Platform/Gpu/GpuWindow.h"

namespace Platform::Gpu
{
namespace
{
// With targetSize.x = 640, position.x = -0.5 becomes pixel 0 and clip -1, and 639.5 becomes pixel
// 640 and clip +1. Y is mapped the same way without a flip, because row 0 of a target is its top
// row. Since w is 1, no perspective divide changes the result.
const char* const kCursorVertexShader = R"(#version 330 core
layout(location = 0) in vec4 position;
layout(location = 1) in vec2 texCoord;
uniform vec2 targetSize;
out vec2 uv;
void main()
{
    // Pre-transformed pixels, origin at the top left (the targets' first row is their top
    // one). Their pixel centres lie on whole coordinates (the renderer places quads half a
    // pixel up and left for that); OpenGL's lie half a pixel further, so the half pixel is
    // given back here.
    vec2 pixel = position.xy + vec2(0.5);
    gl_Position = vec4(pixel.x / targetSize.x * 2.0 - 1.0, pixel.y / targetSize.y * 2.0 - 1.0, position.z, 1.0);
    uv = texCoord;
}
)";

const char* const kCursorFragmentShader = R"(#version 330 core
in vec2 uv;
uniform sampler2D cursorTexture;
out vec4 colour;
void main()
{
    colour = texture(cursorTexture, uv);
}
)";

// Returns 0 on failure after logging the reason, so the caller needs to test only the name. The
// failed shader object is deleted here; a compiled one belongs to the caller.
GLuint CompileShader(GLenum kind, const char* source)
{
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint compiled = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled)
        return shader;
    // The zeroed array keeps the text terminated even if the driver writes nothing; a longer
    // message is cut to 511 characters.
    char log[512] = {};
    glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
    LogFormat("Cursor shader does not compile: %s\n", log);
    glDeleteShader(shader);
    return 0;
}

GLenum BlendFactor(uint32_t value)
{
    return value == BLEND_SRCALPHA      ? GL_SRC_ALPHA
           : value == BLEND_INVSRCALPHA ? GL_ONE_MINUS_SRC_ALPHA
                                        : GL_ONE;
}

} // namespace

// The context must exist and be current before the first gl call, so a refused context ends the
// constructor early. m_context then stays null, which makes IsReady false and the destructor a
// no-op.
GlGpuDevice::GlGpuDevice(void* window, const PresentParameters& parameters)
    : m_window(window), m_parameters(parameters)
{
    auto* sdlWindow = static_cast<SDL_Window*>(window);
    m_context = SDL_GL_CreateContext(sdlWindow);
    if (!m_context)
    {
        LogFormat("OpenGL context refused: %s\n", SDL_GetError());
        return;
    }
    SDL_GL_MakeCurrent(sdlWindow, m_context);
    KeepGlDriverLoaded();
    ApplySwapInterval();
    // Viewport and scissor both start out covering the whole back buffer. The scissor rectangle is
    // only remembered here; it reaches OpenGL once ScissorTestEnable is set.
    m_viewport = Viewport{0, 0, m_parameters.width, m_parameters.height, 0.0f, 1.0f};
    m_scissor = Rect{0, 0, int32_t(m_parameters.width), int32_t(m_parameters.height)};
    glGenFramebuffers(1, &m_framebuffer);
    glGenFramebuffers(1, &m_readFramebuffer);
    glGenFramebuffers(1, &m_copyFramebuffer);
    MakeBackBuffer();
    glViewport(0, 0, GLsizei(m_parameters.width), GLsizei(m_parameters.height));
    // A missing cursor program is logged but is not fatal, as IsReady looks at the context alone.
    if (!BuildCursorProgram())
        LogFormat("The cursor cannot be drawn\n");
}

// OpenGL names can be deleted only while their context is current, so every object goes first and
// the context last. The device must therefore be destroyed on the thread where its context is
// current.
GlGpuDevice::~GlGpuDevice()
{
    if (!m_context)
        return;
    // A query that was created but never issued has a null fence, hence the test.
    for (auto& entry : m_fences)
        if (entry.second)
            glDeleteSync(static_cast<GLsync>(entry.second));
    if (m_program)
        glDeleteProgram(m_program);
    if (m_vertexBuffer)
        glDeleteBuffers(1, &m_vertexBuffer);
    if (m_vertexArray)
        glDeleteVertexArrays(1, &m_vertexArray);
    if (m_texture)
        glDeleteTextures(1, &m_texture);
    if (m_sampler)
        glDeleteSamplers(1, &m_sampler);
    for (auto& entry : m_textures)
        glDeleteTextures(1, &entry.second.name);
    for (auto& entry : m_surfaces)
        DeleteSurfaceObjects(entry.second);
    for (auto& entry : m_buffers)
        glDeleteBuffers(1, &entry.second.name);
    if (m_drawArray)
        glDeleteVertexArrays(1, &m_drawArray);
    const GLuint framebuffers[] = {m_framebuffer, m_readFramebuffer, m_copyFramebuffer};
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(3, framebuffers);
    // No context stays current on this thread (the window may outlive the device).
    SDL_GL_MakeCurrent(static_cast<SDL_Window*>(m_window), nullptr);
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(m_context));
}

bool GlGpuDevice::BuildCursorProgram()
{
    const GLuint vertex = CompileShader(GL_VERTEX_SHADER, kCursorVertexShader);
    const GLuint fragment = CompileShader(GL_FRAGMENT_SHADER, kCursorFragmentShader);
    if (!vertex || !fragment)
        return false;
    m_program = glCreateProgram();
    glAttachShader(m_program, vertex);
    glAttachShader(m_program, fragment);
    glLinkProgram(m_program);
    // Deleting an attached shader only marks it: the program keeps it until the program itself is
    // deleted, so the names need no further care.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = 0;
    glGetProgramiv(m_program, GL_LINK_STATUS, &linked);
    if (!linked)
        return false;
    glGenVertexArrays(1, &m_vertexArray);
    glGenBuffers(1, &m_vertexBuffer);
    // All four bytes are equal, so the texel is opaque white. Sampling it gives 1.0 in every
    // channel.
    static const uint32_t kWhite = 0xFFFFFFFFu;
    glGenTextures(1, &m_texture);
    glBindTexture(GL_TEXTURE_2D, m_texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, &kWhite);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenSamplers(1, &m_sampler);
    glSamplerParameteri(m_sampler, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glSamplerParameteri(m_sampler, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindVertexArray(m_vertexArray);
    // glVertexAttribPointer records the buffer bound to GL_ARRAY_BUFFER at the time of the call,
    // so the buffer is bound before the two pointers are set. The vertex array remembers both, and
    // DrawScreenTriangles only has to refill the same buffer object.
    glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(ScreenVertex), nullptr);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ScreenVertex),
                          reinterpret_cast<const void*>(offsetof(ScreenVertex, u)));
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glBindVertexArray(0);
    return true;
}

// Only PresentInterval::One waits for the vertical blank; every other value presents at once. The
// constructor and Reset both call this after storing m_parameters, which it reads.
void GlGpuDevice::ApplySwapInterval()
{
    SDL_GL_SetSwapInterval(m_parameters.presentationInterval == PresentInterval::One ? 1 : 0);
}

// Blits the back buffer into the window's own framebuffer (name 0), swaps, and then puts back the
// framebuffer, colour mask and scissor that the renderer had. When the back buffer cannot be
// attached the copy is skipped, but the swap still happens.
PresentResult GlGpuDevice::Present()
{
    // The back buffer's first row is its top one; the window's is its bottom one.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_readFramebuffer);
    if (Attach(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, kBackBuffer))
    {
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glDrawBuffer(GL_BACK);
        // A blit is cut by the scissor test, so a scissor left on by the renderer would leave part
        // of the window unpainted.
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        const GLint width = GLint(m_parameters.width);
        const GLint height = GLint(m_parameters.height);
        // The destination's y runs from height down to 0, which flips the picture: at a height of
        // 480, source row 0 lands in window row 479, the top one. Both rectangles have the same
        // size, so nearest sampling copies texels exactly.
        glBlitFramebuffer(0, 0, width, height, 0, height, width, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        Attach(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, 0);
    }
    SDL_GL_SwapWindow(static_cast<SDL_Window*>(m_window));
    // Later draws and clears expect m_framebuffer to be bound. Setting ColorWriteEnable to its own
    // value changes nothing in m_states; it only sends the remembered mask to OpenGL again.
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    SetRenderState(RenderState::ColorWriteEnable, GetRenderState(RenderState::ColorWriteEnable));
    ApplyScissor();
    return PresentResult::Ok;
}

bool GlGpuDevice::BeginScene()
{
    // Scenes do not nest: a second begin fails and leaves the first one open. DrawPrimitive and
    // DrawIndexedPrimitive refuse to work outside an open scene.
    if (m_sceneOpen)
        return false;
    m_sceneOpen = true;
    return true;
}

bool GlGpuDevice::EndScene()
{
    // The flush comes before the check, so pending commands are submitted even when no scene was
    // open and the call returns false.
    glFlush();
    if (!m_sceneOpen)
        return false;
    m_sceneOpen = false;
    return true;
}

// All checks come before the first change, so a refused reset leaves the device with its old
// parameters, back buffer and fences.
bool GlGpuDevice::Reset(const PresentParameters& parameters)
{
    // As on every device: a reset with default-pool resources still alive fails.
    const auto defaultPool = [](const auto& entry) { return entry.second.desc.pool == MemoryPool::Default; };
    // The back buffer and the automatic depth surface are left out because MakeBackBuffer makes
    // them again below. Surfaces that are levels of a texture are left out too: their texture is
    // tested in m_textures.
    const bool ownDefault =
        std::any_of(m_surfaces.begin(), m_surfaces.end(),
                    [](const auto& entry)
                    {
                        return entry.first != kBackBuffer && entry.first != kDepthSurface &&
                               entry.second.texture == 0 && entry.second.desc.pool == MemoryPool::Default;
                    });
    if (ownDefault || std::any_of(m_buffers.begin(), m_buffers.end(), defaultPool) ||
        std::any_of(m_textures.begin(), m_textures.end(), defaultPool))
    {
        LogFormat("OpenGL reset refused: default-pool resources alive\n");
        return false;
    }
    // MakeBackBuffer and ApplySwapInterval work from m_parameters, so the new values are stored
    // first.
    m_parameters = parameters;
    m_sceneOpen = false;
    MakeBackBuffer();
    ApplySwapInterval();
    // Queries do not survive a reset: their handles become unknown, and IssueEnd and
    // IsQuerySignalled return false for them. m_nextQuery is not rewound, so an old handle cannot
    // come to mean a new query.
    for (auto& entry : m_fences)
        if (entry.second)
            glDeleteSync(static_cast<GLsync>(entry.second));
    m_fences.clear();
    return SetViewport(Viewport{0, 0, parameters.width, parameters.height, 0.0f, 1.0f});
}

bool GlGpuDevice::Clear(uint32_t flags, uint32_t argb, float depth, uint32_t stencil)
{
    // A device clear covers the viewport (cut by the scissor when on); GL clears by scissor.
    const Rect rect = ClearRect(m_viewport, m_scissor, GetRenderState(RenderState::ScissorTestEnable) != 0);
    // The test is switched on even when the renderer has it off, because glClear ignores the
    // viewport and would otherwise fill the whole target.
    glEnable(GL_SCISSOR_TEST);
    // An empty or inverted rectangle becomes size 0 and clears nothing; a negative size would be
    // an OpenGL error.
    glScissor(rect.left, rect.top, std::max(rect.right - rect.left, 0), std::max(rect.bottom - rect.top, 0));
    GLbitfield mask = 0;
    if (flags & CLEAR_TARGET)
    {
        // glClear obeys the write masks, so a colour channel masked off by the renderer would keep
        // its old contents. The depth and stencil branches open their masks for the same reason.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        // Alpha sits in the top byte, then red, green and blue: 0x80FF0000 clears to red 1.0,
        // green 0, blue 0 and alpha 128/255, about 0.5.
        glClearColor(float((argb >> 16) & 0xFF) / 255.0f, float((argb >> 8) & 0xFF) / 255.0f,
                     float(argb & 0xFF) / 255.0f, float(argb >> 24) / 255.0f);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & CLEAR_ZBUFFER)
    {
        glDepthMask(GL_TRUE);
        glClearDepth(depth);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (flags & CLEAR_STENCIL)
    {
        glStencilMask(0xFF);
        glClearStencil(GLint(stencil));
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    if (mask)
        glClear(mask);
    // Back to the states the renderer set.
    SetRenderState(RenderState::ColorWriteEnable, GetRenderState(RenderState::ColorWriteEnable));
    // Replaces the temporary clear rectangle with the renderer's own, or turns the test off again
    // if ScissorTestEnable is 0.
    ApplyScissor();
    return glGetError() == GL_NO_ERROR;
}

bool GlGpuDevice::SetViewport(const Viewport& viewport)
{
    m_viewport = viewport;
    glViewport(GLint(viewport.x), GLint(viewport.y), GLsizei(viewport.width), GLsizei(viewport.height));
    glDepthRange(viewport.minZ, viewport.maxZ);
    return true;
}

bool GlGpuDevice::SetScissorRect(const Rect& rect)
{
    // The rectangle is kept even while the test is off, and it takes effect when ScissorTestEnable
    // is set later.
    m_scissor = rect;
    ApplyScissor();
    return true;
}

void GlGpuDevice::ApplyScissor()
{
    if (!GetRenderState(RenderState::ScissorTestEnable))
    {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    glEnable(GL_SCISSOR_TEST);
    glScissor(m_scissor.left, m_scissor.top, std::max(m_scissor.right - m_scissor.left, 0),
              std::max(m_scissor.bottom - m_scissor.top, 0));
}

bool GlGpuDevice::SetRenderState(RenderState state, uint32_t value)
{
    // Stored before the switch because the cases below read it back through GetRenderState:
    // ApplyScissor, the blend factors and ApplyDepthBias would otherwise work with the previous
    // value.
    m_states[state] = value;
    switch (state)
    {
    case RenderState::ScissorTestEnable:
        ApplyScissor();
        break;
    case RenderState::ColorWriteEnable:
        // Bits 0 to 3 stand for red, green, blue and alpha: 0xF writes everything, 7 leaves the
        // target's alpha as it is.
        glColorMask(value & 1 ? GL_TRUE : GL_FALSE, value & 2 ? GL_TRUE : GL_FALSE,
                    value & 4 ? GL_TRUE : GL_FALSE, value & 8 ? GL_TRUE : GL_FALSE);
        break;
    case RenderState::AlphaBlendEnable:
        value ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
        break;
    case RenderState::SrcBlend:
    case RenderState::DestBlend:
        // OpenGL takes both factors in one call, so a change to either one sends the remembered
        // value of the other along with it.
        glBlendFunc(BlendFactor(GetRenderState(RenderState::SrcBlend)),
                    BlendFactor(GetRenderState(RenderState::DestBlend)));
        break;
    case RenderState::ZEnable:
        value ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
        break;
    case RenderState::CullMode:
        value == CULL_NONE ? glDisable(GL_CULL_FACE) : glEnable(GL_CULL_FACE);
        break;
    case RenderState::DepthBias:
    case RenderState::SlopeScaleDepthBias:
        ApplyDepthBias();
        break;
    case RenderState::AlphaTestEnable:
        // Applied by the effect passes that draw.
        break;
    }
    return true;
}

void GlGpuDevice::ApplyDepthBias()
{
    // Both states hold float bits. The device adds the bias in depth units; OpenGL counts in
    // steps of the 24-bit depth buffer.
    const float bias = __builtin_bit_cast(float, GetRenderState(RenderState::DepthBias));
    const float slope = __builtin_bit_cast(float, GetRenderState(RenderState::SlopeScaleDepthBias));
    // With both at zero the offset would do nothing, so it is switched off. Either one alone is
    // enough to keep it on.
    if (bias == 0.0f && slope == 0.0f)
    {
        glDisable(GL_POLYGON_OFFSET_FILL);
        return;
    }
    glEnable(GL_POLYGON_OFFSET_FILL);
    // 1 << 24 is 16777216, so a bias of 0.0001 becomes about 1678 steps. The slope factor has the
    // same meaning on both sides and is passed on unscaled.
    glPolygonOffset(slope, bias * float(1 << 24));
}

uint32_t GlGpuDevice::GetRenderState(RenderState state) const
{
    const auto found = m_states.find(state);
    if (found != m_states.end())
        return found->second;
    // A state that was never set reads as 0, except the colour mask, which starts with all
    // channels on as in OpenGL. Without this case the first Clear or Present would restore a mask
    // of 0 and block all colour writes.
    return state == RenderState::ColorWriteEnable ? 0xF : 0;
}

QueryHandle GlGpuDevice::CreateEventQuery()
{
    // Handles count up from 1. The query has no fence until IssueEnd, and until then
    // IsQuerySignalled returns false.
    const QueryHandle query = m_nextQuery++;
    m_fences[query] = nullptr;
    return query;
}

bool GlGpuDevice::IssueEnd(QueryHandle query)
{
    auto found = m_fences.find(query);
    if (found == m_fences.end())
        return false;
    // A query may be issued again; the older fence is dropped and only the newest point in the
    // command stream counts.
    if (found->second)
        glDeleteSync(static_cast<GLsync>(found->second));
    found->second = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    return found->second != nullptr;
}

bool GlGpuDevice::IsQuerySignalled(QueryHandle query, bool flush)
{
    const auto found = m_fences.find(query);
    if (found == m_fences.end() || !found->second)
        return false;
    // A timeout of 0 makes this a poll that does not block. The flush bit submits pending
    // commands, the fence among them; without any flush, a caller polling in a loop could wait for
    // a fence that never reached the GPU. A timeout and a failed wait both read as not signalled.
    const GLenum result =
        glClientWaitSync(static_cast<GLsync>(found->second), flush ? GL_SYNC_FLUSH_COMMANDS_BIT : 0, 0);
    return result == GL_ALREADY_SIGNALED || result == GL_CONDITION_SATISFIED;
}

void GlGpuDevice::ReleaseQuery(QueryHandle query)
{
    auto found = m_fences.find(query);
    if (found == m_fences.end())
        return;
    if (found->second)
        glDeleteSync(static_cast<GLsync>(found->second));
    m_fences.erase(found);
}

DeclarationHandle GlGpuDevice::CreateVertexDeclaration(const VertexElement* elements, uint32_t count)
{
    const DeclarationHandle declaration = m_nextDeclaration++;
    // The elements are copied, so the caller's array need not outlive the call. BindDrawInputs
    // reads this copy at each draw.
    m_declarations[declaration] = std::vector<VertexElement>(elements, elements + count);
    return declaration;
}

uint32_t GlGpuDevice::ReleaseVertexDeclaration(DeclarationHandle declaration)
{
    // An unknown handle is ignored. If the released declaration is still bound, BindDrawInputs no
    // longer finds it and enables no attributes.
    m_declarations.erase(declaration);
    return 0;
}

void GlGpuDevice::UnbindTexture(uint32_t stage)
{
    // m_stageTextures has eight entries, so a higher stage touches only the OpenGL unit.
    if (stage < 8)
        m_stageTextures[stage] = 0;
    glActiveTexture(GL_TEXTURE0 + stage);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
}

void GlGpuDevice::ClearShaders()
{
    // With no program in use, the two primitive draws still bind their inputs and count themselves
    // but send nothing to OpenGL.
    glUseProgram(0);
}

void GlGpuDevice::DrawScreenTriangles(const ScreenVertex* vertices, uint32_t triangleCount)
{
    if (!m_program || !vertices || triangleCount == 0)
        return;
    // Texture handles start at 1, so an empty stage (0) is not found. That case, like a cube or
    // volume texture, falls back to the white texel, because the shader samples a 2D texture.
    const auto bound = m_textures.find(m_stageTextures[0]);
    const bool textured = bound != m_textures.end() && bound->second.target == GL_TEXTURE_2D;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, textured ? bound->second.name : m_texture);
    glBindSampler(0, m_sampler);
    glUseProgram(m_program);
    // The shader divides pixel positions by this size, so it must be that of the target being
    // drawn into. If slot 0 has no description to offer, the back buffer's size is used.
    SurfaceDesc target;
    if (!GetSurfaceDesc(m_targets[0], target))
        target = SurfaceDesc{m_parameters.width, m_parameters.height};
    glUniform2f(glGetUniformLocation(m_program, "targetSize"), float(target.width), float(target.height));
    glUniform1i(glGetUniformLocation(m_program, "cursorTexture"), 0);
    glBindVertexArray(m_vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    // Each call gives the buffer new storage of exactly the size needed, so the driver need not
    // wait for an earlier draw that still reads the old data. Two triangles take 6 vertices.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(sizeof(ScreenVertex) * triangleCount * 3), vertices,
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(triangleCount * 3));
    glBindVertexArray(0);
    glUseProgram(0);
    // A bound sampler overrides the texture's own filtering, so leaving it on unit 0 would force
    // nearest sampling on later draws.
    glBindSampler(0, 0);
}

bool GlGpuDevice::ReadBackBuffer(std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height)
{
    // The copy is taken from the back buffer itself, whatever target is bound at the moment.
    const auto back = m_surfaces.find(kBackBuffer);
    if (back == m_surfaces.end())
        return false;
    width = back->second.desc.width;
    height = back->second.desc.height;
    // ARGB texels, first row the top one, as the back buffer keeps them.
    pixels.assign(size_t(width) * height, 0);
    // The last argument, false, asks for a read rather than an upload. Width and height are
    // already set even if this fails, so the result must be checked before the pixels are used.
    return TransferLevel(back->second.own, 0, 0, reinterpret_cast<uint8_t*>(pixels.data()), false);
}
} // namespace Platform::Gpu

// GlGpuDevice: the OpenGL 3.3 core device.
#define GL_GLEXT_PROTOTYPES 1
#include "Platform/Gpu/GlGpuDevice.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>
#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cstring>

#include "Common/Logger.h"

namespace Platform::Gpu
{
namespace
{
const char* const kCursorVertexShader = R"(#version 330 core
layout(location = 0) in vec4 position;
layout(location = 1) in vec2 texCoord;
uniform vec2 targetSize;
out vec2 uv;
void main()
{
    // Pre-transformed pixels, origin at the top left. Their pixel centres lie on whole
    // coordinates (the renderer places quads half a pixel up and left for that); OpenGL's lie
    // half a pixel further, so the half pixel is given back here.
    vec2 pixel = position.xy + vec2(0.5);
    gl_Position = vec4(pixel.x / targetSize.x * 2.0 - 1.0, 1.0 - pixel.y / targetSize.y * 2.0, position.z, 1.0);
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

GLuint CompileShader(GLenum kind, const char* source)
{
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint compiled = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled)
        return shader;
    char log[512] = {};
    glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
    LogFormat("Cursor shader does not compile: %s\n", log);
    glDeleteShader(shader);
    return 0;
}

// Keeps the driver that made the context loaded for the rest of the program: unloading it
// (SDL does when its video stops) strands the records it keeps of the threads that drew with
// it, with no code left to free them.
int KeepDriverLoaded(dl_phdr_info* info, size_t, void*)
{
    if (info->dlpi_name && std::strstr(info->dlpi_name, "_dri.so"))
        dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    return 0;
}

GLenum BlendFactor(uint32_t value)
{
    return value == BLEND_SRCALPHA      ? GL_SRC_ALPHA
           : value == BLEND_INVSRCALPHA ? GL_ONE_MINUS_SRC_ALPHA
                                        : GL_ONE;
}
} // namespace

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
    dl_iterate_phdr(&KeepDriverLoaded, nullptr);
    ApplySwapInterval();
    m_viewport = Viewport{0, 0, m_parameters.width, m_parameters.height, 0.0f, 1.0f};
    m_scissor = Rect{0, 0, int32_t(m_parameters.width), int32_t(m_parameters.height)};
    glViewport(0, 0, GLsizei(m_parameters.width), GLsizei(m_parameters.height));
    if (!BuildCursorProgram())
        LogFormat("The cursor cannot be drawn\n");
}

GlGpuDevice::~GlGpuDevice()
{
    if (!m_context)
        return;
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
    for (auto& entry : m_textures)
        glDeleteTextures(1, &entry.second.name);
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
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = 0;
    glGetProgramiv(m_program, GL_LINK_STATUS, &linked);
    if (!linked)
        return false;
    glGenVertexArrays(1, &m_vertexArray);
    glGenBuffers(1, &m_vertexBuffer);
    glGenTextures(1, &m_texture);
    glBindVertexArray(m_vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(ScreenVertex), nullptr);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ScreenVertex),
                          reinterpret_cast<const void*>(offsetof(ScreenVertex, u)));
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glBindVertexArray(0);
    return true;
}

void GlGpuDevice::ApplySwapInterval()
{
    SDL_GL_SetSwapInterval(m_parameters.presentationInterval == PresentInterval::One ? 1 : 0);
}

PresentResult GlGpuDevice::Present()
{
    SDL_GL_SwapWindow(static_cast<SDL_Window*>(m_window));
    return PresentResult::Ok;
}

bool GlGpuDevice::BeginScene()
{
    return true;
}

bool GlGpuDevice::EndScene()
{
    glFlush();
    return true;
}

bool GlGpuDevice::Reset(const PresentParameters& parameters)
{
    m_parameters = parameters;
    ApplySwapInterval();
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
    glEnable(GL_SCISSOR_TEST);
    glScissor(rect.left, int32_t(m_parameters.height) - rect.bottom, std::max(rect.right - rect.left, 0),
              std::max(rect.bottom - rect.top, 0));
    GLbitfield mask = 0;
    if (flags & CLEAR_TARGET)
    {
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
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
    ApplyScissor();
    return glGetError() == GL_NO_ERROR;
}

bool GlGpuDevice::SetViewport(const Viewport& viewport)
{
    m_viewport = viewport;
    glViewport(GLint(viewport.x), GLint(m_parameters.height) - GLint(viewport.y + viewport.height),
               GLsizei(viewport.width), GLsizei(viewport.height));
    glDepthRange(viewport.minZ, viewport.maxZ);
    return true;
}

bool GlGpuDevice::SetScissorRect(const Rect& rect)
{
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
    glScissor(m_scissor.left, int32_t(m_parameters.height) - m_scissor.bottom,
              std::max(m_scissor.right - m_scissor.left, 0), std::max(m_scissor.bottom - m_scissor.top, 0));
}

bool GlGpuDevice::SetRenderState(RenderState state, uint32_t value)
{
    m_states[state] = value;
    switch (state)
    {
    case RenderState::ScissorTestEnable:
        ApplyScissor();
        break;
    case RenderState::ColorWriteEnable:
        glColorMask(value & 1 ? GL_TRUE : GL_FALSE, value & 2 ? GL_TRUE : GL_FALSE,
                    value & 4 ? GL_TRUE : GL_FALSE, value & 8 ? GL_TRUE : GL_FALSE);
        break;
    case RenderState::AlphaBlendEnable:
        value ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
        break;
    case RenderState::SrcBlend:
    case RenderState::DestBlend:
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
    case RenderState::AlphaTestEnable:
        // Applied by the effect passes that draw.
        break;
    }
    return true;
}

uint32_t GlGpuDevice::GetRenderState(RenderState state) const
{
    const auto found = m_states.find(state);
    if (found != m_states.end())
        return found->second;
    return state == RenderState::ColorWriteEnable ? 0xF : 0;
}

QueryHandle GlGpuDevice::CreateEventQuery()
{
    const QueryHandle query = m_nextQuery++;
    m_fences[query] = nullptr;
    return query;
}

bool GlGpuDevice::IssueEnd(QueryHandle query)
{
    auto found = m_fences.find(query);
    if (found == m_fences.end())
        return false;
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
    m_declarations[declaration] = std::vector<VertexElement>(elements, elements + count);
    return declaration;
}

uint32_t GlGpuDevice::ReleaseVertexDeclaration(DeclarationHandle declaration)
{
    m_declarations.erase(declaration);
    return 0;
}

void GlGpuDevice::UnbindStream(uint32_t)
{
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void GlGpuDevice::UnbindIndices()
{
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void GlGpuDevice::UnbindTexture(uint32_t stage)
{
    glActiveTexture(GL_TEXTURE0 + stage);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
}

void GlGpuDevice::ClearShaders()
{
    glUseProgram(0);
}

void GlGpuDevice::DrawScreenTriangles(const ScreenVertex* vertices, uint32_t triangleCount,
                                      const std::vector<uint32_t>* argbTexels, uint32_t texelWidth,
                                      uint32_t texelHeight)
{
    if (!m_program || !vertices || triangleCount == 0)
        return;
    static const uint32_t kWhite = 0xFFFFFFFFu;
    const bool textured =
        argbTexels && !argbTexels->empty() && size_t(texelWidth) * texelHeight <= argbTexels->size();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m_texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, textured ? GLsizei(texelWidth) : 1,
                 textured ? GLsizei(texelHeight) : 1, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV,
                 textured ? argbTexels->data() : &kWhite);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glUseProgram(m_program);
    glUniform2f(glGetUniformLocation(m_program, "targetSize"), float(m_parameters.width),
                float(m_parameters.height));
    glUniform1i(glGetUniformLocation(m_program, "cursorTexture"), 0);
    glBindVertexArray(m_vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, m_vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(sizeof(ScreenVertex) * triangleCount * 3), vertices,
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(triangleCount * 3));
    glBindVertexArray(0);
    glUseProgram(0);
}

bool GlGpuDevice::ReadBackBuffer(std::vector<uint32_t>& pixels, uint32_t& width, uint32_t& height)
{
    width = m_parameters.width;
    height = m_parameters.height;
    std::vector<uint32_t> rows(size_t(width) * height);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, GLsizei(width), GLsizei(height), GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, rows.data());
    pixels.resize(rows.size());
    // GL rows run bottom up.
    for (uint32_t y = 0; y < height; ++y)
        std::copy_n(rows.begin() + std::ptrdiff_t(size_t(height - 1 - y) * width), width,
                    pixels.begin() + std::ptrdiff_t(size_t(y) * width));
    return glGetError() == GL_NO_ERROR;
}
} // namespace Platform::Gpu

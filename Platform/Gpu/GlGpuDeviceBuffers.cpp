// GlGpuDevice: vertex and index buffers as OpenGL buffer objects, the streams, frequencies
// and index buffer bound for draws, and the two draws.
#include <algorithm>

#include "Common/Logger.h"
#include "Platform/Gpu/GlFormat.h"
#include "Platform/Gpu/GlGpuDevice.h"

namespace Platform::Gpu
{
namespace
{
// Buffers are made, read and written through the copy target, which no draw state holds.
constexpr GLenum kBufferTarget = GL_COPY_WRITE_BUFFER;
// Covers locations 0 to 15, the range AttributeLocation hands out and the number of attributes
// OpenGL 3.3 guarantees. BindDrawInputs walks it to switch off old attributes.
constexpr uint32_t kAttributeCount = 16;

// The attribute location of a vertex usage, the one a program of the device declares for it;
// -1 for usages no location serves.
int AttributeLocation(uint8_t usage, uint8_t usageIndex)
{
    // Each location serves one usage, so two different usages cannot collide. The values must
    // match the layout locations in the programs; changing one here alone would feed a shader the
    // wrong data.
    switch (usage)
    {
    case DECLUSAGE_POSITION:
        return usageIndex == 0 ? 0 : -1;
    case DECLUSAGE_BLENDWEIGHT:
        return usageIndex == 0 ? 1 : -1;
    case DECLUSAGE_BLENDINDICES:
        return usageIndex == 0 ? 2 : -1;
    case DECLUSAGE_NORMAL:
        return usageIndex == 0 ? 3 : -1;
    case DECLUSAGE_COLOR:
        // Two colours take locations 4 and 5.
        return usageIndex < 2 ? 4 + usageIndex : -1;
    case DECLUSAGE_TEXCOORD:
        // Eight texture coordinate sets take locations 6 to 13, so set 3 goes to 9; tangent and
        // binormal follow at 14 and 15.
        return usageIndex < 8 ? 6 + usageIndex : -1;
    case DECLUSAGE_TANGENT:
        return usageIndex == 0 ? 14 : -1;
    case DECLUSAGE_BINORMAL:
        return usageIndex == 0 ? 15 : -1;
    default:
        return -1;
    }
}

// Components, OpenGL type and normalisation of a vertex element type; size 0 when unknown.
struct AttributeForm
{
    // Zero is not a valid component count, so it serves as the mark by which BindDrawInputs skips
    // an element.
    GLint size = 0;
    GLenum type = GL_FLOAT;
    GLboolean normalised = GL_FALSE;
};

AttributeForm FormOf(uint8_t type)
{
    switch (type)
    {
    case DECLTYPE_FLOAT1:
        return {1, GL_FLOAT, GL_FALSE};
    case DECLTYPE_FLOAT2:
        return {2, GL_FLOAT, GL_FALSE};
    case DECLTYPE_FLOAT3:
        return {3, GL_FLOAT, GL_FALSE};
    case DECLTYPE_FLOAT4:
        return {4, GL_FLOAT, GL_FALSE};
    // Bytes B, G, R, A, read as red, green, blue, alpha.
    case DECLTYPE_D3DCOLOR:
        // GL_BGRA stands in place of the count of 4 and swaps red and blue on the way in. OpenGL
        // accepts it here only with normalised data, so a byte of 255 arrives as 1.0.
        return {GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE};
    case DECLTYPE_UBYTE4:
        // Not normalised: a byte of 200 reaches the shader as 200.0, which keeps values such as
        // bone indices whole.
        return {4, GL_UNSIGNED_BYTE, GL_FALSE};
    case DECLTYPE_SHORT2:
        return {2, GL_SHORT, GL_FALSE};
    case DECLTYPE_SHORT4:
        return {4, GL_SHORT, GL_FALSE};
    case DECLTYPE_FLOAT16_2:
        return {2, GL_HALF_FLOAT, GL_FALSE};
    case DECLTYPE_FLOAT16_4:
        return {4, GL_HALF_FLOAT, GL_FALSE};
    default:
        return {};
    }
}

GLenum PrimitiveMode(uint32_t type)
{
    switch (type)
    {
    case PRIMITIVE_POINTLIST:
        return GL_POINTS;
    case PRIMITIVE_LINELIST:
        return GL_LINES;
    case PRIMITIVE_LINESTRIP:
        return GL_LINE_STRIP;
    case PRIMITIVE_TRIANGLESTRIP:
        return GL_TRIANGLE_STRIP;
    default:
        return GL_TRIANGLES;
    }
}
} // namespace

BufferHandle GlGpuDevice::CreateBuffer(const BufferDesc& desc)
{
    // A size of 0 is refused, so every buffer in m_buffers has storage. The returned 0 is not a
    // valid handle, as handles start at 1.
    if (!m_context || desc.size == 0)
    {
        LogFormat("OpenGL buffer of %u bytes refused\n", desc.size);
        return 0;
    }
    GlBuffer buffer;
    buffer.desc = desc;
    // glGetError reports errors left by earlier calls too, so they are drained first; the check
    // below then speaks for this buffer alone.
    ClearGlErrors();
    glGenBuffers(1, &buffer.name);
    glBindBuffer(kBufferTarget, buffer.name);
    // Zero-filled, as on the device.
    const std::vector<uint8_t> zeros(desc.size, 0);
    glBufferData(kBufferTarget, GLsizeiptr(desc.size), zeros.data(),
                 desc.usage & USAGE_DYNAMIC ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    glBindBuffer(kBufferTarget, 0);
    if (glGetError() != GL_NO_ERROR)
    {
        LogFormat("OpenGL buffer of %u bytes not made\n", desc.size);
        glDeleteBuffers(1, &buffer.name);
        return 0;
    }
    // The handle is taken only after OpenGL has accepted the buffer, so a failure leaves nothing
    // in the map. Handles are not reused after a release.
    const BufferHandle handle = m_nextBuffer++;
    m_buffers[handle] = std::move(buffer);
    return handle;
}

void* GlGpuDevice::LockBuffer(BufferHandle handle, uint32_t offset, uint32_t size, uint32_t flags)
{
    const auto found = m_buffers.find(handle);
    // A buffer holds one lock at a time; a second lock fails until UnlockBuffer is called.
    if (found == m_buffers.end() || found->second.locked)
        return nullptr;
    GlBuffer& buffer = found->second;
    uint32_t length = 0;
    // Works out the length from the requested range and the buffer's size, and refuses ranges it
    // does not accept. The length can be 0, which the code below allows for.
    if (!GetBufferLockLength(buffer.desc.size, offset, size, length))
        return nullptr;
    // A discarding lock gives fresh memory: the old contents are neither read nor kept.
    buffer.bytes.assign(length, 0);
    ClearGlErrors();
    glBindBuffer(kBufferTarget, buffer.name);
    // Discarding replaces the storage of the whole buffer, not just the locked range, so bytes
    // outside the range become undefined. Draws already submitted keep the old storage, and
    // nothing is read back, which avoids waiting for the GPU.
    if (flags & LOCK_DISCARD)
        glBufferData(kBufferTarget, GLsizeiptr(buffer.desc.size), nullptr,
                     buffer.desc.usage & USAGE_DYNAMIC ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    else if (length != 0)
        glGetBufferSubData(kBufferTarget, GLintptr(offset), GLsizeiptr(length), buffer.bytes.data());
    glBindBuffer(kBufferTarget, 0);
    if (glGetError() != GL_NO_ERROR)
    {
        LogFormat("OpenGL buffer %u cannot be read\n", buffer.name);
        return nullptr;
    }
    // Set only after OpenGL has succeeded, so a failed lock leaves the buffer unlocked and can be
    // tried again.
    buffer.locked = true;
    buffer.writeBack = (flags & LOCK_READONLY) == 0;
    // UnlockBuffer writes back to the same place: a lock of 64 bytes at 256 reads bytes 256 to 319
    // and later writes exactly those. For an empty lock the address of this field serves as the
    // non-null result, since an empty vector may give null, which would look like a failure.
    buffer.lockOffset = offset;
    // A lock of no bytes still gives a pointer, as the device does.
    return buffer.bytes.empty() ? static_cast<void*>(&buffer.lockOffset) : buffer.bytes.data();
}

bool GlGpuDevice::UnlockBuffer(BufferHandle handle)
{
    const auto found = m_buffers.find(handle);
    if (found == m_buffers.end() || !found->second.locked)
        return false;
    GlBuffer& buffer = found->second;
    // Cleared before the write, so the buffer can be locked again even if the write fails.
    buffer.locked = false;
    bool written = true;
    // Read-only and empty locks have nothing to send and count as a success.
    if (buffer.writeBack && !buffer.bytes.empty())
    {
        ClearGlErrors();
        glBindBuffer(kBufferTarget, buffer.name);
        glBufferSubData(kBufferTarget, GLintptr(buffer.lockOffset), GLsizeiptr(buffer.bytes.size()),
                        buffer.bytes.data());
        glBindBuffer(kBufferTarget, 0);
        written = glGetError() == GL_NO_ERROR;
    }
    if (!written)
        LogFormat("OpenGL buffer %u cannot be written\n", buffer.name);
    buffer.bytes = {};
    return written;
}

// Any open lock ends with the buffer: its bytes are freed and the pointer from LockBuffer becomes
// invalid. The bindings may still hold the handle, so draws look it up in m_buffers again and do
// without a buffer that is gone.
void GlGpuDevice::ReleaseBuffer(BufferHandle handle)
{
    const auto found = m_buffers.find(handle);
    if (found == m_buffers.end())
        return;
    glDeleteBuffers(1, &found->second.name);
    m_buffers.erase(found);
}

bool GlGpuDevice::SetVertexDeclaration(DeclarationHandle declaration)
{
    // Handle 0 is allowed and unbinds the declaration; any other handle must be a live one.
    if (declaration != 0 && m_declarations.find(declaration) == m_declarations.end())
        return false;
    m_bindings.SetDeclaration(declaration);
    return true;
}

bool GlGpuDevice::SetStreamSource(uint32_t stream, BufferHandle buffer, uint32_t offset, uint32_t stride)
{
    // An unknown handle, 0 among them, is passed on with a null description; m_bindings decides
    // whether to accept it. SetIndices does the same.
    const auto found = m_buffers.find(buffer);
    return m_bindings.SetStreamSource(
        stream, buffer, found == m_buffers.end() ? nullptr : &found->second.desc, offset, stride);
}

bool GlGpuDevice::SetStreamSourceFreq(uint32_t stream, uint32_t setting)
{
    return m_bindings.SetStreamSourceFreq(stream, setting);
}

bool GlGpuDevice::SetIndices(BufferHandle buffer)
{
    const auto found = m_buffers.find(buffer);
    return m_bindings.SetIndices(buffer, found == m_buffers.end() ? nullptr : &found->second.desc);
}

void GlGpuDevice::UnbindStream(uint32_t stream)
{
    m_bindings.UnbindStream(stream);
}

void GlGpuDevice::UnbindIndices()
{
    m_bindings.UnbindIndices();
}

uint32_t GlGpuDevice::ProgramInUse() const
{
    // OpenGL is asked directly because effects put their own programs in use, which this class
    // does not track.
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    return uint32_t(program);
}

void GlGpuDevice::BindDrawInputs()
{
    // The core profile draws only with a vertex array bound. This one is made at the first draw
    // and kept apart from m_vertexArray, so the cursor's attributes stay untouched.
    if (!m_drawArray)
        glGenVertexArrays(1, &m_drawArray);
    glBindVertexArray(m_drawArray);
    uint32_t enabled = 0;
    const auto declaration = m_declarations.find(m_bindings.GetDeclaration());
    if (declaration != m_declarations.end())
        for (const VertexElement& element : declaration->second)
        {
            const int location = AttributeLocation(element.usage, element.usageIndex);
            const AttributeForm form = FormOf(element.type);
            const GpuBindings::Stream* stream = m_bindings.GetStream(element.stream);
            const auto buffer = m_buffers.find(stream ? stream->buffer : 0);
            // An element without a location, a known type or a live buffer is skipped. Its
            // attribute stays off and the shader reads the constant attribute value instead.
            if (location < 0 || form.size == 0 || buffer == m_buffers.end())
                continue;
            // The pointer call below captures the buffer bound here, so this must come first for
            // each element.
            glBindBuffer(GL_ARRAY_BUFFER, buffer->second.name);
            // With a buffer bound, the pointer is a byte offset into it: a stream offset of 64 and
            // an element offset of 12 give 76.
            const auto* pointer = reinterpret_cast<const void*>(uintptr_t(stream->offset) + element.offset);
            // Integer elements reach the program as floats, as on the device.
            glVertexAttribPointer(GLuint(location), form.size, form.type, form.normalised,
                                  GLsizei(stream->stride), pointer);
            // A divisor of 1 advances the attribute once per instance, 0 once per vertex. It is
            // set every time because the vertex array remembers the value from earlier draws.
            glVertexAttribDivisor(GLuint(location), m_bindings.IsInstanceStream(element.stream) ? 1 : 0);
            glEnableVertexAttribArray(GLuint(location));
            enabled |= 1u << location;
        }
    // Switches off what the last draw used and this one does not. If locations 0, 3 and 6 were on
    // (0x49) and now 0 and 6 are (0x41), only bit 3 remains and is disabled. Left on, it would go
    // on fetching from its old buffer.
    for (uint32_t location = 0; location < kAttributeCount; ++location)
        if ((m_enabledAttributes & ~enabled) & (1u << location))
            glDisableVertexAttribArray(location);
    m_enabledAttributes = enabled;
    const auto indices = m_buffers.find(m_bindings.GetIndices());
    // The index buffer binding is part of the vertex array, so it must be set while m_drawArray is
    // bound. The GL_ARRAY_BUFFER binding is not, so clearing it below leaves the attributes
    // intact.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices == m_buffers.end() ? 0 : indices->second.name);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

bool GlGpuDevice::DrawPrimitive(uint32_t type, uint32_t start, uint32_t count)
{
    // Refused draws are not counted and change no OpenGL state.
    if (!m_sceneOpen || !m_bindings.CanDraw(type, count))
        return false;
    ++m_drawCount;
    BindDrawInputs();
    if (!ProgramInUse())
    {
        glBindVertexArray(0);
        return true;
    }
    // The count is in primitives while OpenGL wants vertices: 2 triangles of a list are 6
    // vertices, of a strip 4.
    glDrawArraysInstanced(PrimitiveMode(type), GLint(start), GLsizei(GetPrimitiveElements(type, count)),
                          GLsizei(m_bindings.GetInstanceCount()));
    // Unbound so that later index buffer bindings elsewhere do not alter m_drawArray.
    glBindVertexArray(0);
    return true;
}

// The two unnamed parameters, the lowest index and the vertex count, are not needed: the OpenGL
// call used here takes no index range.
bool GlGpuDevice::DrawIndexedPrimitive(uint32_t type, int32_t baseVertex, uint32_t, uint32_t,
                                       uint32_t startIndex, uint32_t count)
{
    const auto indices = m_buffers.find(m_bindings.GetIndices());
    // The buffer must still be alive, not merely bound, because its description is needed for the
    // check and for the index width below.
    if (!m_sceneOpen || indices == m_buffers.end() ||
        !m_bindings.CanDrawIndexed(type, startIndex, count, &indices->second.desc))
        return false;
    ++m_drawCount;
    BindDrawInputs();
    if (!ProgramInUse())
    {
        glBindVertexArray(0);
        return true;
    }
    const bool wide = indices->second.desc.kind == BufferKind::Index32;
    // startIndex counts indices, but OpenGL wants bytes: index 30 lies at byte 60 with 16-bit
    // indices and at 120 with 32-bit ones. Widening before the multiplication keeps a large start
    // from overflowing 32 bits on a 64-bit build.
    const auto* first = reinterpret_cast<const void*>(uintptr_t(startIndex) * (wide ? 4 : 2));
    // baseVertex is added to each index after it is read, and it may be negative as long as the
    // sums are not.
    glDrawElementsInstancedBaseVertex(PrimitiveMode(type), GLsizei(GetPrimitiveElements(type, count)),
                                      wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, first,
                                      GLsizei(m_bindings.GetInstanceCount()), baseVertex);
    glBindVertexArray(0);
    return true;
}
} // namespace Platform::Gpu

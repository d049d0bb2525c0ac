// The compiled effect file: its writer and its reader, which checks every count, length and
// size against what is left of the bytes and against the effects' limits.
#include "Platform/Gpu/EffectBinary.h"

#include <cstring>

namespace Platform::Gpu
{
namespace
{
// Turns an effect description into a flat byte stream and back. Writer appends little-endian
// numbers and length-prefixed blocks to a growing buffer; Reader walks the bytes with a position
// that only moves after a bounds check. EffectBinary::Write fixes the field order, and ReadDesc
// with its helpers for techniques, passes and parameters repeats it, so a changed field must
// change on both sides, along with the minimum sizes given to Count. The first failed check ends
// the read, and EffectBinary::Read reports its reason.
class Writer
{
public:
    void U8(uint8_t value) { m_bytes.push_back(value); }
    void U32(uint32_t value)
    {
        // Lowest byte first, whatever the machine's own order: 0x0102 is stored as 02 01 00 00.
        for (int i = 0; i < 4; ++i)
            m_bytes.push_back(uint8_t(value >> (8 * i)));
    }
    void F32(float value)
    {
        uint32_t word = 0;
        // Copies the bit pattern, so the value comes back exactly, with no rounding through text.
        std::memcpy(&word, &value, 4);
        U32(word);
    }
    void Bytes(const void* data, size_t size)
    {
        // The length goes first and no terminator follows, so three bytes of data take seven in
        // the file and embedded zeros survive.
        U32(uint32_t(size));
        const auto* bytes = static_cast<const uint8_t*>(data);
        m_bytes.insert(m_bytes.end(), bytes, bytes + size);
    }
    void Text(const std::string& text) { Bytes(text.data(), text.size()); }
    void Annotations(const std::vector<EffectAnnotation>& annotations)
    {
        U32(uint32_t(annotations.size()));
        for (const EffectAnnotation& annotation : annotations)
        {
            Text(annotation.name);
            U8(uint8_t(annotation.type));
            Text(annotation.text);
            U32(uint32_t(annotation.intValue));
            F32(annotation.floatValue);
        }
    }
    std::vector<uint8_t>& Get() { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

// Keeps m_position at or below m_size, so the subtraction in the bounds checks can't wrap. Null
// data counts as zero bytes, which makes the first read fail as truncated.
class Reader
{
public:
    Reader(const uint8_t* data, size_t size) : m_data(data), m_size(data ? size : 0) {}

    bool U8(uint8_t& value)
    {
        if (m_size - m_position < 1)
            return Fail("truncated");
        value = m_data[m_position++];
        return true;
    }
    bool U32(uint32_t& value)
    {
        if (m_size - m_position < 4)
            return Fail("truncated");
        value = 0;
        for (int i = 0; i < 4; ++i)
            value |= uint32_t(m_data[m_position + i]) << (8 * i);
        m_position += 4;
        return true;
    }
    bool F32(float& value)
    {
        uint32_t word = 0;
        if (!U32(word))
            return false;
        std::memcpy(&value, &word, 4);
        return true;
    }
    bool Bool(bool& value)
    {
        uint8_t byte = 0;
        // Only 0 and 1 pass. When the byte itself is missing, U8 has already recorded "truncated"
        // and Fail keeps that reason.
        if (!U8(byte) || byte > 1)
            return Fail("bad flag");
        value = byte != 0;
        return true;
    }
    // An enumeration stored as a byte, at most last.
    template <typename E> bool Enum(E& value, E last)
    {
        uint8_t byte = 0;
        // Accepts each byte from 0 to last, so an enumerator added after last is refused until the
        // callers pass the new one.
        if (!U8(byte) || byte > uint8_t(last))
            return Fail("bad enumeration");
        value = E(byte);
        return true;
    }
    bool Text(std::string& text)
    {
        uint32_t length = 0;
        if (!U32(length))
            return false;
        // Tested before the copy, so a false length can neither read past the data nor trigger a
        // huge allocation.
        if (length > m_size - m_position)
            return Fail("string longer than the file");
        text.assign(reinterpret_cast<const char*>(m_data + m_position), length);
        m_position += length;
        return true;
    }
    // A count of items of at least minimum bytes each that the rest of the file can hold.
    bool Count(uint32_t& count, size_t minimum)
    {
        if (!U32(count))
            return false;
        // Dividing avoids the overflow that count * minimum could have. With 100 bytes left and a
        // minimum of 17, at most 5 items pass, which bounds the resize the caller does next.
        // minimum must not be zero.
        if (count > (m_size - m_position) / minimum)
            return Fail("count larger than the file");
        return true;
    }
    bool Annotations(std::vector<EffectAnnotation>& annotations)
    {
        uint32_t count = 0;
        // 17 is an annotation with empty strings: two lengths of 4, a type byte, a 4-byte integer
        // and a 4-byte float.
        if (!Count(count, 17))
            return false;
        annotations.resize(count);
        for (EffectAnnotation& annotation : annotations)
        {
            uint32_t intValue = 0;
            if (!Text(annotation.name) || !Enum(annotation.type, EffectType::Other) ||
                !Text(annotation.text) || !U32(intValue) || !F32(annotation.floatValue))
                return false;
            annotation.intValue = int32_t(intValue);
        }
        return true;
    }
    bool Fail(const char* reason)
    {
        // The first reason wins, so the innermost cause outlives the broader ones callers add. The
        // result is false every time, which lets callers return the call directly.
        if (m_error.empty())
            m_error = reason;
        return false;
    }
    bool AtEnd() const { return m_position == m_size; }
    const std::string& GetError() const { return m_error; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_position = 0;
    std::string m_error;
};

bool ReadParameter(Reader& reader, EffectParameterDesc& desc)
{
    if (!reader.Text(desc.name) || !reader.Text(desc.semantic) ||
        !reader.Enum(desc.parameterClass, EffectClass::Struct) ||
        !reader.Enum(desc.type, EffectType::Other) || !reader.U32(desc.rows) || !reader.U32(desc.columns) ||
        !reader.U32(desc.elements) || !reader.U32(desc.bytes))
        return false;
    // Comes before the size product below, which relies on bytes and elements being within their
    // limits.
    if (desc.rows > 4 || desc.columns > 4 || desc.bytes > kMaxEffectParameterBytes ||
        desc.elements > kMaxEffectParameterElements)
        return reader.Fail("parameter larger than an effect takes");
    // Write stores the initial value with Bytes, whose layout Text can read; the string is only a
    // carrier for raw bytes.
    std::string initial;
    if (!reader.Annotations(desc.annotations) || !reader.Text(initial) || !reader.Text(desc.text))
        return false;
    // Zero elements means a single value, not an array: 16 bytes with 0 elements allow 16, with 4
    // elements 64. A shorter initial value is accepted.
    if (initial.size() > size_t(desc.bytes) * (desc.elements == 0 ? 1 : desc.elements))
        return reader.Fail("initial value larger than its parameter");
    desc.initial.assign(initial.begin(), initial.end());
    return reader.Enum(desc.sampler.filter, EffectFilter::Linear) &&
           reader.Enum(desc.sampler.addressU, EffectAddress::Mirror) &&
           reader.Enum(desc.sampler.addressV, EffectAddress::Mirror);
}

bool ReadPass(Reader& reader, EffectPassDesc& pass)
{
    // The && chain reads strictly left to right and stops at the first failure, so its order is
    // the file's order.
    return reader.Text(pass.name) && reader.Annotations(pass.annotations) &&
           reader.Enum(pass.cull, EffectCull::CounterClockwise) && reader.Bool(pass.depthTest) &&
           reader.Bool(pass.depthWrite) && reader.Bool(pass.blend) && reader.Bool(pass.alphaTest) &&
           reader.F32(pass.alphaReference) && reader.Text(pass.vertexSource) &&
           reader.Text(pass.fragmentSource);
}

bool ReadTechnique(Reader& reader, EffectTechniqueDesc& technique)
{
    uint32_t count = 0;
    // An empty pass takes 25 bytes: four lengths or counts of 4, the cull byte, four flags and a
    // 4-byte float.
    if (!reader.Text(technique.name) || !reader.Count(count, 25))
        return false;
    technique.passes.resize(count);
    for (EffectPassDesc& pass : technique.passes)
        if (!ReadPass(reader, pass))
            return false;
    // count is reused for the parameter names, each at least a 4-byte length.
    if (!reader.Count(count, 4))
        return false;
    technique.usedParameters.resize(count);
    for (std::string& name : technique.usedParameters)
        if (!reader.Text(name))
            return false;
    return true;
}

bool ReadDesc(Reader& reader, EffectDesc& desc)
{
    uint32_t magic = 0;
    uint32_t version = 0;
    // A file under four bytes reports "truncated" here, because U32 fails first and its reason is
    // kept.
    if (!reader.U32(magic) || magic != EffectBinary::kMagic)
        return reader.Fail("not a compiled effect");
    if (!reader.U32(version) || version != EffectBinary::kVersion)
        return reader.Fail("unknown compiled effect version");
    uint32_t count = 0;
    // 41 is the smallest parameter: nine 4-byte fields, counting lengths and the annotation count,
    // and five enumeration bytes.
    if (!reader.Count(count, 41))
        return false;
    desc.parameters.resize(count);
    for (EffectParameterDesc& parameter : desc.parameters)
        if (!ReadParameter(reader, parameter))
            return false;
    // A technique needs at least 12 bytes: its name length, pass count and used-parameter count.
    if (!reader.Count(count, 12))
        return false;
    desc.techniques.resize(count);
    for (EffectTechniqueDesc& technique : desc.techniques)
        if (!ReadTechnique(reader, technique))
            return false;
    // Leftover bytes fail the read, so a file longer than its counts describe isn't accepted.
    return reader.AtEnd() || reader.Fail("bytes after the effect");
}
} // namespace

std::vector<uint8_t> EffectBinary::Write(const EffectDesc& desc)
{
    Writer writer;
    writer.U32(kMagic);
    writer.U32(kVersion);
    writer.U32(uint32_t(desc.parameters.size()));
    for (const EffectParameterDesc& parameter : desc.parameters)
    {
        writer.Text(parameter.name);
        writer.Text(parameter.semantic);
        writer.U8(uint8_t(parameter.parameterClass));
        writer.U8(uint8_t(parameter.type));
        writer.U32(parameter.rows);
        writer.U32(parameter.columns);
        writer.U32(parameter.elements);
        writer.U32(parameter.bytes);
        writer.Annotations(parameter.annotations);
        writer.Bytes(parameter.initial.data(), parameter.initial.size());
        writer.Text(parameter.text);
        writer.U8(uint8_t(parameter.sampler.filter));
        writer.U8(uint8_t(parameter.sampler.addressU));
        writer.U8(uint8_t(parameter.sampler.addressV));
    }
    writer.U32(uint32_t(desc.techniques.size()));
    for (const EffectTechniqueDesc& technique : desc.techniques)
    {
        writer.Text(technique.name);
        writer.U32(uint32_t(technique.passes.size()));
        for (const EffectPassDesc& pass : technique.passes)
        {
            writer.Text(pass.name);
            writer.Annotations(pass.annotations);
            writer.U8(uint8_t(pass.cull));
            writer.U8(pass.depthTest ? 1 : 0);
            writer.U8(pass.depthWrite ? 1 : 0);
            writer.U8(pass.blend ? 1 : 0);
            writer.U8(pass.alphaTest ? 1 : 0);
            writer.F32(pass.alphaReference);
            writer.Text(pass.vertexSource);
            writer.Text(pass.fragmentSource);
        }
        writer.U32(uint32_t(technique.usedParameters.size()));
        for (const std::string& name : technique.usedParameters)
            writer.Text(name);
    }
    // Get returns a reference, so without the move the whole buffer would be copied.
    return std::move(writer.Get());
}

bool EffectBinary::Read(const uint8_t* data, size_t size, EffectDesc& desc, std::string& messages)
{
    // Clears what the caller's desc held, as the readers fill it in place.
    desc = EffectDesc();
    Reader reader(data, size);
    if (ReadDesc(reader, desc))
        return true;
    messages += "compiled effect: " + reader.GetError() + "\n";
    // Drops the partly filled result, so a failed read leaves an empty description. messages is
    // appended to, keeping earlier text.
    desc = EffectDesc();
    return false;
}
} // namespace Platform::Gpu

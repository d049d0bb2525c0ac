// The effects' shared part: parameters in memory, recorded parameter blocks, call order.
#include "Platform/Gpu/GpuEffectBase.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace Platform::Gpu
{
namespace
{
// Holds an effect's parameter values in plain memory and enforces the call order of a draw,
// leaving device work to virtual hooks. Handles are 1-based indices into the description's lists,
// with 0 for none, and m_values runs parallel to the parameter list. Setters copy data in, mark
// the value changed and, while a block is being recorded, also append the write to a list that
// ApplyParameterBlock replays. A draw goes through Begin, BeginPass, optional CommitChanges,
// EndPass and End; a call out of that order returns false and leaves the state as it was.
uint32_t ParameterBytes(const EffectParameterDesc& desc)
{
    // An element count of 0 still takes the space of one element: 64 bytes with 0 elements give
    // 64, with 4 elements 256.
    return desc.bytes * (desc.elements == 0 ? 1 : desc.elements);
}
} // namespace

GpuEffectBase::GpuEffectBase(EffectDesc desc, uint32_t id) : m_desc(std::move(desc)), m_id(id)
{
    m_values.resize(m_desc.parameters.size());
    for (size_t i = 0; i < m_values.size(); ++i)
    {
        const EffectParameterDesc& parameter = m_desc.parameters[i];
        m_values[i].bytes.assign(ParameterBytes(parameter), 0);
        // Initial data is cut to the parameter's size, and shorter data leaves zeros after it: 4
        // initial bytes for a 16-byte parameter leave 12 zero bytes.
        const size_t initial = std::min(parameter.initial.size(), m_values[i].bytes.size());
        if (initial != 0)
            std::memcpy(m_values[i].bytes.data(), parameter.initial.data(), initial);
    }
    // Handle 1 is the first technique, so Begin works without a SetTechnique; with no techniques
    // the handle stays 0 and Begin fails.
    if (!m_desc.techniques.empty())
        m_technique = 1;
}

uint32_t GpuEffectBase::Release()
{
    // The count comes from the atomic's old value, not from a second read, so with concurrent
    // releases just one caller sees zero and deletes.
    const uint32_t left = m_references.fetch_sub(1) - 1;
    if (left == 0)
        delete this;
    return left;
}

void GpuEffectBase::OnLostDevice()
{
    // Repeated notices are dropped, so OnLost runs once per loss and is paired with one OnReset.
    if (m_lost)
        return;
    m_lost = true;
    Trace("OnLostDevice");
    OnLost();
}

void GpuEffectBase::OnResetDevice()
{
    if (!m_lost)
        return;
    m_lost = false;
    Trace("OnResetDevice");
    OnReset();
}

// Values start out as changed, so a backend sees them all as new until it first calls this.
void GpuEffectBase::ClearChanged()
{
    for (Value& value : m_values)
        value.changed = false;
}

void GpuEffectBase::Trace(const char* format, ...) const
{
    if (!IsTracing())
        return;
    char line[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof(line), format, arguments);
    va_end(arguments);
    WriteTrace(std::string("Effect ") + std::to_string(m_id) + " " + line);
}

const char* GpuEffectBase::NameOf(EffectHandle parameter) const
{
    const EffectParameterDesc* desc = GetParameterDesc(parameter);
    return desc ? desc->name.c_str() : "?";
}

EffectHandle GpuEffectBase::GetParameter(uint32_t index) const
{
    return index < m_desc.parameters.size() ? index + 1 : 0;
}

EffectHandle GpuEffectBase::GetParameterByName(const char* name) const
{
    if (!name)
        return 0;
    for (size_t i = 0; i < m_desc.parameters.size(); ++i)
        if (m_desc.parameters[i].name == name)
            return EffectHandle(i + 1);
    return 0;
}

EffectHandle GpuEffectBase::GetParameterBySemantic(const char* semantic) const
{
    // Unlike in the name lookup, an empty string is refused, since it would match the first
    // parameter whose semantic is empty.
    if (!semantic || !*semantic)
        return 0;
    for (size_t i = 0; i < m_desc.parameters.size(); ++i)
        if (m_desc.parameters[i].semantic == semantic)
            return EffectHandle(i + 1);
    return 0;
}

const EffectParameterDesc* GpuEffectBase::GetParameterDesc(EffectHandle parameter) const
{
    if (parameter == 0 || parameter > m_desc.parameters.size())
        return nullptr;
    return &m_desc.parameters[parameter - 1];
}

EffectHandle GpuEffectBase::GetTechnique(uint32_t index) const
{
    return index < m_desc.techniques.size() ? index + 1 : 0;
}

EffectHandle GpuEffectBase::GetTechniqueByName(const char* name) const
{
    if (!name)
        return 0;
    for (size_t i = 0; i < m_desc.techniques.size(); ++i)
        if (m_desc.techniques[i].name == name)
            return EffectHandle(i + 1);
    return 0;
}

const EffectTechniqueDesc* GpuEffectBase::GetTechniqueDesc(EffectHandle technique) const
{
    if (technique == 0 || technique > m_desc.techniques.size())
        return nullptr;
    return &m_desc.techniques[technique - 1];
}

bool GpuEffectBase::IsParameterUsed(EffectHandle parameter, EffectHandle technique) const
{
    const EffectParameterDesc* desc = GetParameterDesc(parameter);
    const EffectTechniqueDesc* techniqueDesc = GetTechniqueDesc(technique);
    if (!desc || !techniqueDesc)
        return false;
    for (const std::string& used : techniqueDesc->usedParameters)
        if (used == desc->name)
            return true;
    return false;
}

bool GpuEffectBase::SetTechnique(EffectHandle technique)
{
    const EffectTechniqueDesc* desc = GetTechniqueDesc(technique);
    // The technique is fixed between Begin and End, because the pass count Begin handed out
    // belongs to it.
    if (!desc || m_begun)
        return false;
    m_technique = technique;
    Trace("SetTechnique %s", desc->name.c_str());
    return true;
}

bool GpuEffectBase::Store(EffectHandle parameter, const void* data, uint32_t bytes, const char* call)
{
    if (parameter == 0 || parameter > m_values.size())
        return false;
    std::vector<uint8_t>& value = m_values[parameter - 1].bytes;
    // Longer data is refused before anything is touched; shorter data replaces just the leading
    // bytes. Writing 12 bytes to a 16-byte value keeps its last 4.
    if (bytes > value.size())
        return false;
    std::memcpy(value.data(), data, bytes);
    m_values[parameter - 1].changed = true;
    Trace("%s %s %u", call, NameOf(parameter), bytes);
    // Recording does not hold the write back: the value above is already set. The block takes its
    // own copy, so the caller's data need not outlive the call.
    if (m_recording)
    {
        Write write;
        write.parameter = parameter;
        write.bytes.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + bytes);
        m_recorded.push_back(std::move(write));
    }
    return true;
}

bool GpuEffectBase::SetValue(EffectHandle parameter, const void* data, uint32_t bytes)
{
    return data && Store(parameter, data, bytes, "SetValue");
}

bool GpuEffectBase::SetFloatArray(EffectHandle parameter, const float* values, uint32_t count)
{
    return values && Store(parameter, values, count * 4, "SetFloatArray");
}

bool GpuEffectBase::SetMatrixTranspose(EffectHandle parameter, const float* matrix)
{
    if (!matrix)
        return false;
    float transposed[16];
    // The element at row 1, column 2 moves from index 6 to index 9.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            transposed[column * 4 + row] = matrix[row * 4 + column];
    return Store(parameter, transposed, sizeof(transposed), "SetMatrixTranspose");
}

bool GpuEffectBase::SetMatrixTransposePointerArray(EffectHandle parameter, const float* const* matrices,
                                                   uint32_t count)
{
    if (!matrices)
        return false;
    // The matrices are gathered here first, so a null entry at any position fails the call before
    // the stored value changes.
    std::vector<float> transposed(size_t(count) * 16);
    for (uint32_t i = 0; i < count; ++i)
    {
        if (!matrices[i])
            return false;
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                transposed[i * 16 + column * 4 + row] = matrices[i][row * 4 + column];
    }
    return Store(parameter, transposed.data(), count * 64, "SetMatrixTransposePointerArray");
}

bool GpuEffectBase::SetTexture(EffectHandle parameter, uint32_t texture)
{
    if (parameter == 0 || parameter > m_values.size())
        return false;
    // The handle is kept apart from the value's bytes, so GetValue does not return it;
    // GetBoundTexture does.
    m_values[parameter - 1].texture = texture;
    m_values[parameter - 1].changed = true;
    Trace("SetTexture %s %u", NameOf(parameter), texture);
    if (m_recording)
    {
        Write write;
        write.parameter = parameter;
        write.texture = true;
        write.textureHandle = texture;
        m_recorded.push_back(std::move(write));
    }
    return true;
}

bool GpuEffectBase::GetValue(EffectHandle parameter, void* data, uint32_t bytes) const
{
    if (parameter == 0 || parameter > m_values.size() || !data)
        return false;
    const std::vector<uint8_t>& value = m_values[parameter - 1].bytes;
    if (bytes > value.size())
        return false;
    std::memcpy(data, value.data(), bytes);
    return true;
}

uint32_t GpuEffectBase::GetBoundTexture(EffectHandle parameter) const
{
    return parameter == 0 || parameter > m_values.size() ? 0 : m_values[parameter - 1].texture;
}

bool GpuEffectBase::Begin(uint32_t& passes, uint32_t flags)
{
    const EffectTechniqueDesc* desc = GetTechniqueDesc(m_technique);
    if (!desc || m_begun)
        return false;
    m_begun = true;
    passes = uint32_t(desc->passes.size());
    Trace("Begin %s %u flags=0x%x", desc->name.c_str(), passes, flags);
    return true;
}

bool GpuEffectBase::BeginPass(uint32_t pass)
{
    const EffectTechniqueDesc* desc = GetTechniqueDesc(m_technique);
    // Passes do not nest: m_pass is -1 outside a pass, and the index must be below the count Begin
    // reported.
    if (!m_begun || m_pass >= 0 || !desc || pass >= desc->passes.size())
        return false;
    // The pass counts as open before the hook runs, so it needs an EndPass even when the hook
    // returns false.
    m_pass = int32_t(pass);
    Trace("BeginPass %u %s", pass, desc->passes[pass].name.c_str());
    return OnBeginPass(desc->passes[pass], pass);
}

bool GpuEffectBase::CommitChanges()
{
    if (m_pass < 0)
        return false;
    Trace("CommitChanges");
    return OnCommitChanges();
}

bool GpuEffectBase::EndPass()
{
    if (m_pass < 0)
        return false;
    m_pass = -1;
    Trace("EndPass");
    OnEndPass();
    return true;
}

bool GpuEffectBase::End()
{
    if (!m_begun || m_pass >= 0)
        return false;
    m_begun = false;
    Trace("End");
    return true;
}

bool GpuEffectBase::BeginParameterBlock()
{
    // Blocks do not nest; a second begin fails and leaves the running recording intact.
    if (m_recording)
        return false;
    m_recording = true;
    m_recorded.clear();
    Trace("BeginParameterBlock");
    return true;
}

ParameterBlockHandle GpuEffectBase::EndParameterBlock()
{
    if (!m_recording)
        return 0;
    m_recording = false;
    // Handles count up from 1, which leaves 0 to mean failure.
    const ParameterBlockHandle block = m_nextBlock++;
    m_blocks[block] = std::move(m_recorded);
    // A moved-from vector has unspecified contents, so it is emptied explicitly.
    m_recorded.clear();
    Trace("EndParameterBlock %u", block);
    return block;
}

bool GpuEffectBase::ApplyParameterBlock(ParameterBlockHandle block)
{
    const auto found = m_blocks.find(block);
    if (found == m_blocks.end())
        return false;
    // Writes replay in recorded order, so the last one to a parameter wins.
    for (const Write& write : found->second)
    {
        // No range checks are needed: Store and SetTexture record just valid handles and sizes,
        // and values keep the size the constructor gave them. Writing directly, not through Store,
        // also keeps a replay out of a block being recorded.
        Value& value = m_values[write.parameter - 1];
        if (write.texture)
            value.texture = write.textureHandle;
        else
            std::memcpy(value.bytes.data(), write.bytes.data(), write.bytes.size());
        value.changed = true;
    }
    Trace("ApplyParameterBlock %u", block);
    return true;
}

bool GpuEffectBase::DeleteParameterBlock(ParameterBlockHandle block)
{
    if (m_blocks.erase(block) == 0)
        return false;
    Trace("DeleteParameterBlock %u", block);
    return true;
}

size_t GpuEffectBase::GetBlockWriteCount(ParameterBlockHandle block) const
{
    const auto found = m_blocks.find(block);
    return found == m_blocks.end() ? 0 : found->second.size();
}
} // namespace Platform::Gpu

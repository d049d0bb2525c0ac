// ShaderLibrary: lookup and creation of shaders by id; the effects' loss, reset and release.
#include "ZorRenderer/ShaderLibrary.h"

#include <cstring>
#include <strings.h>

#include "Common/Assert.h"
#include "Common/Logger.h"
#include "Common/ScopeLock.h"
#include "ZorRenderer/Shader.h"

namespace ZorRenderer
{
namespace
{
using Lock = Common::MT::CScopeLock<Common::CMutex>;
}

ShaderLibrary::~ShaderLibrary() = default;

Shader* ShaderLibrary::GetShader(const char* name, const char* defines, uint8_t definesFlag)
{
    const uint32_t id = Shader::GenerateShaderId(name, defines);
    Lock lock(m_lock);
    if (Shader* const* found = m_shaders.Find(id))
    {
        const std::string& fullName = (*found)->GetFullName();
        const size_t length = name ? std::strlen(name) : 0;
        if (fullName.size() < length || strncasecmp(fullName.c_str(), name ? name : "", length) != 0)
            LogMessage(LOG_POS, "GenerateUIntIdFromString failed");
        return *found;
    }
    auto shader = std::make_unique<Shader>();
    shader->SetName(name, defines, definesFlag);
    if (shader->GetId() != id)
        LogMessage(LOG_POS, "Incoherent shader id computation !");
    Shader* made = shader.get();
    m_owned.push_back(std::move(shader));
    m_shaders.Set(id, made);
    m_ids.push_back(id);
    return made;
}

int ShaderLibrary::GetShaderCount() const
{
    Lock lock(m_lock);
    return m_shaders.Count();
}

std::vector<uint32_t> ShaderLibrary::GetIds() const
{
    Lock lock(m_lock);
    return m_ids;
}

void ShaderLibrary::RegisterEffect(Platform::Gpu::EffectPointer effect)
{
    if (!effect)
        return;
    Lock lock(m_lock);
    m_effects.push_back(std::move(effect));
}

size_t ShaderLibrary::GetEffectCount() const
{
    Lock lock(m_lock);
    return m_effects.size();
}

void ShaderLibrary::OnLostDevice()
{
    Lock lock(m_lock);
    for (const std::unique_ptr<Shader>& shader : m_owned)
        if (Platform::Gpu::IGpuEffect* effect = shader->GetEffect())
            effect->OnLostDevice();
    for (const Platform::Gpu::EffectPointer& effect : m_effects)
        effect->OnLostDevice();
}

void ShaderLibrary::OnResetDevice()
{
    Lock lock(m_lock);
    for (const std::unique_ptr<Shader>& shader : m_owned)
        if (Platform::Gpu::IGpuEffect* effect = shader->GetEffect())
            effect->OnResetDevice();
    for (const Platform::Gpu::EffectPointer& effect : m_effects)
        effect->OnResetDevice();
}

void ShaderLibrary::ReleaseAll(Renderer& renderer)
{
    Lock lock(m_lock);
    for (const std::unique_ptr<Shader>& shader : m_owned)
        shader->ReleaseDeviceObjects(renderer);
    m_owned.clear();
    m_shaders.Clear();
    m_ids.clear();
    for (Platform::Gpu::EffectPointer& effect : m_effects)
    {
        // The library should hold the last reference.
        if (effect->AddRef() != 2)
            ENGINE_ASSERT(false, "Refcount problem !");
        effect->Release();
        effect.reset();
    }
    m_effects.clear();
}
} // namespace ZorRenderer

// ShaderLibrary: lookup and creation of shaders by id.
#include "ZorRenderer/ShaderLibrary.h"

#include <cstring>
#include <strings.h>

#include "Common/Logger.h"
#include "Common/ScopeLock.h"
#include "ZorRenderer/Shader.h"

namespace ZorRenderer
{
namespace
{
using Lock = Common::MT::CScopeLock<Common::CMutex>;
}

// Hands out one shader per id, creating it on the first request. The id computed from name and
// defines is the key; m_owned holds the shader, m_shaders finds it and m_ids records the order of
// creation. The library's lock guards all three, and the pointers returned stay owned by the
// library.
ShaderLibrary::~ShaderLibrary() = default;

Shader* ShaderLibrary::GetShader(const char* name, const char* defines, uint8_t definesFlag)
{
    const uint32_t id = Shader::GenerateShaderId(name, defines);
    // Held from lookup to insertion, so two threads asking for the same new id cannot both create
    // it.
    Lock lock(m_lock);
    if (Shader* const* found = m_shaders.Find(id))
    {
        const std::string& fullName = (*found)->GetFullName();
        const size_t length = name ? std::strlen(name) : 0;
        // Case is ignored and only the leading part compared, as the full name may continue after
        // name. A mismatch is just logged: the shader found is still returned.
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
    // Filed under the id computed from the arguments, which is the one the next lookup uses, even
    // if the shader reported another.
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
} // namespace ZorRenderer

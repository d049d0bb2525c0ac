// ShaderLibrary: a bucket's shaders, one per name and defines, found by shader id under the
// library's lock; it checks that an entry found really carries the name asked for.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Common/Mutex.h"
#include "Common/Utils/Map.h"

namespace ZorRenderer
{
class Shader;

class ShaderLibrary
{
public:
    ShaderLibrary() = default;
    ShaderLibrary(const ShaderLibrary&) = delete;
    ShaderLibrary& operator=(const ShaderLibrary&) = delete;
    ~ShaderLibrary();

    // The shader of name and defines, made (named with the flag) on first request. A found
    // shader whose name does not start with name logs "GenerateUIntIdFromString failed"; a
    // made one whose own id differs from the one computed logs "Incoherent shader id
    // computation !".
    Shader* GetShader(const char* name, const char* defines, uint8_t definesFlag);
    int GetShaderCount() const;
    // The shader ids in the order the shaders were made.
    std::vector<uint32_t> GetIds() const;

private:
    mutable Common::CMutex m_lock;
    std::vector<uint32_t> m_ids;
    Common::TMap<uint32_t, Shader*> m_shaders;
    std::vector<std::unique_ptr<Shader>> m_owned;
};
} // namespace ZorRenderer

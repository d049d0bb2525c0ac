// ShaderDefine: owned copies of a define's name and value.
#include "ZorRenderer/ShaderDefine.h"

#include "Common/Assert.h"

namespace ZorRenderer
{
// Stores a define's name and value as owned strings with a flag beside each, because an empty
// string is a legal value that must stay distinct from one not set.
ShaderDefine::ShaderDefine(const char* name, const char* value)
{
    if (!name || !value)
    {
        ENGINE_ASSERT(false, "NULL shader define name or value");
        return;
    }
    SetDefineName(name);
    SetDefineValue(value);
}

void ShaderDefine::SetDefineName(const char* name)
{
    // Null clears the flag and empties the string, so GetName goes back to null; "" sets the flag
    // and GetName returns an empty string.
    m_hasName = name != nullptr;
    m_name = name ? name : "";
}

void ShaderDefine::SetDefineValue(const char* value)
{
    m_hasValue = value != nullptr;
    m_value = value ? value : "";
}
} // namespace ZorRenderer

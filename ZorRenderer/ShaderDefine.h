// ShaderDefine: one preprocessor define handed to the effect compiler, a name and a value
// that the define owns; a default define has neither and ends a list of defines.
#pragma once

#include <string>

namespace ZorRenderer
{
class ShaderDefine
{
public:
    ShaderDefine() = default;
    // Copies both; a null one reports "NULL shader define name or value" and leaves both null.
    ShaderDefine(const char* name, const char* value);

    void SetDefineName(const char* name);
    void SetDefineValue(const char* value);
    // Null when not set.
    const char* GetName() const { return m_hasName ? m_name.c_str() : nullptr; }
    const char* GetValue() const { return m_hasValue ? m_value.c_str() : nullptr; }
    bool IsNull() const { return !m_hasName && !m_hasValue; }

private:
    std::string m_name;
    std::string m_value;
    bool m_hasName = false;
    bool m_hasValue = false;
};
} // namespace ZorRenderer

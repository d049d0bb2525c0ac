// TextureDesc: a request for a texture (also the descriptor every texture keeps): the file
// path, the shader slot it binds to with that name's CRC-32, a 16-bit value and a flag.
#pragma once

#include <cstdint>
#include <string>

#include "Common/Serialization/Serializer.h"

namespace ZorRenderer
{
class TextureDesc
{
public:
    TextureDesc() = default;
    // Clears everything, then sets the path and, when given, the name.
    TextureDesc(const char* path, const char* name);

    void SetPath(const char* path) { m_path = path ? path : ""; }
    // Also the name's CRC-32 (register from 0, inverted; 0 for no name).
    void SetName(const char* name);
    void SetValue(uint16_t value) { m_value = value; }
    void SetFlag(uint8_t flag) { m_flag = flag; }

    // Empty texts for none.
    const char* GetPath() const { return m_path.c_str(); }
    const char* GetName() const { return m_name.c_str(); }
    bool HasPath() const { return !m_path.empty(); }
    uint32_t GetNameCrc() const { return m_nameCrc; }
    uint16_t GetValue() const { return m_value; }
    uint8_t GetFlag() const { return m_flag; }

    // Path, name (zero-terminated strings; an empty one as none) and the flag byte; the
    // value is not stored, and reading computes the name's CRC again.
    void Serialize(Serializer serializer);

private:
    std::string m_path;
    std::string m_name;
    uint32_t m_nameCrc = 0;
    uint16_t m_value = 0;
    uint8_t m_flag = 0;
};
} // namespace ZorRenderer

// The files of a save slot as tests read, damage and write them: whole files, the byte sum a
// header carries, and a header written as the game writes it.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "Common/Serialization/SerializationManager.h"
#include "Common/Stream/IOSTreamDiskNoPackage.h"
#include "Src/SaveManager/SaveHeader.h"

namespace SaveTest
{
inline std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline bool WriteHeader(const std::string& path, Gnar::SaveHeader header)
{
    ZorRenderer::IOSTreamDiskNoPackage out;
    ZorRenderer::SerializationManager manager;
    return out.OpenWrite(path.c_str()) && manager.SerializeRoot(header, &out) && out.Close();
}

// Every byte as an unsigned value, wrapping at 32 bits.
inline int32_t SumOf(const std::string& bytes)
{
    uint32_t sum = 0;
    for (const char c : bytes)
        sum += static_cast<unsigned char>(c);
    return static_cast<int32_t>(sum);
}
} // namespace SaveTest

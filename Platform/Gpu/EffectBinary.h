// EffectBinary: the compiled effect file (".fxo"): an effect source read with its defines
// applied, stored field by field, little-endian: the magic "VFXO", the version, then the
// parameters and the techniques. Strings are a uint32 length and their bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Gpu/GpuEffect.h"

namespace Platform::Gpu
{
class EffectBinary
{
public:
    static constexpr uint32_t kMagic = 0x4F584656; // "VFXO"
    static constexpr uint32_t kVersion = 1;

    static std::vector<uint8_t> Write(const EffectDesc& desc);
    // Reads bytes into desc; false with the reason in messages (desc is then empty).
    static bool Read(const uint8_t* data, size_t size, EffectDesc& desc, std::string& messages);
};
} // namespace Platform::Gpu

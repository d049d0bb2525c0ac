// Fuzz target of the DDS header reader: any bytes give a header or a clean refusal, and a
// header read has the magic and the fields at their offsets.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Common/Stream/IOSTreamExistingMemory.h"
#include "Common/Utils/ByteOrder.h"
#include "ZorRenderer/DDSReader.h"
#include "fuzz/FuzzSupport.h"

namespace
{
std::vector<uint8_t> Header(uint32_t width, uint32_t height, uint32_t depth, uint32_t mips, uint32_t flags,
                            const char* code)
{
    std::vector<uint8_t> bytes(128 + 16, 0);
    std::memcpy(bytes.data(), "DDS ", 4);
    Common::StoreLittle<uint32_t>(bytes.data() + 12, height);
    Common::StoreLittle<uint32_t>(bytes.data() + 16, width);
    Common::StoreLittle<uint32_t>(bytes.data() + 24, depth);
    Common::StoreLittle<uint32_t>(bytes.data() + 28, mips);
    Common::StoreLittle<uint32_t>(bytes.data() + 80, flags);
    std::memcpy(bytes.data() + 84, code, 4);
    Common::StoreLittle<uint32_t>(bytes.data() + 88, 32);
    return bytes;
}

// A compressed 2D texture, an RGB volume, and a header without mips.
void WriteSeeds(Fuzz::CSeedFolder& seeds)
{
    seeds.Add("dxt5.dds", Header(1024, 512, 0, 11, 0x4, "DXT5"));
    seeds.Add("volume.dds", Header(64, 64, 8, 7, 0x41, "\0\0\0\0"));
    seeds.Add("nomips.dds", Header(16, 16, 0, 0, 0x4, "DXT1"));
}
const Fuzz::CSeedRegistration s_seeds(&WriteSeeds);

uint32_t At(const uint8_t* data, size_t offset)
{
    return Common::LoadOrdered<uint32_t>(data + offset, false);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    ZorRenderer::IOSTreamExistingMemory stream(bytes.data(), uint32_t(bytes.size()), false, true);
    ZorRenderer::DDSHeaderInfo info;
    if (!ZorRenderer::ReadDDSHeader(&stream, info))
        return 0;
    if (size < 128 || std::memcmp(data, "DDS ", 4) != 0 || info.height != At(data, 12) ||
        info.width != At(data, 16) || info.depth != At(data, 24) || info.mipCount != At(data, 28) ||
        info.format != ((At(data, 80) & 0x40) ? 32u : At(data, 84)))
        std::abort();
    return 0;
}

// Fuzz target of the metadata block reader: any block is wrapped twice (the second sees it
// little-endian) and every entry handed out must lie inside the block.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "ZorRenderer/MetaData.h"
#include "fuzz/FuzzSupport.h"

namespace
{
void Put(std::vector<uint8_t>& block, size_t at, uint32_t value, bool bigEndian)
{
    for (int i = 0; i < 4; ++i)
        block[at + size_t(i)] = uint8_t(value >> (bigEndian ? 24 - 8 * i : 8 * i));
}

// Blocks of three entries (one missing) over 40 data bytes, in both byte orders.
std::vector<uint8_t> SeedBlock(bool bigEndian)
{
    const int32_t offsets[] = {0, -1, 8};
    std::vector<uint8_t> block(16 + 4 * 3 + 40, 0x11);
    block[0] = bigEndian ? 1 : 0;
    Put(block, 4, ZorRenderer::MetaData::kMagic, bigEndian);
    Put(block, 8, 2, bigEndian);
    Put(block, 12, 40, bigEndian);
    for (size_t i = 0; i < 3; ++i)
        Put(block, 16 + 4 * i, uint32_t(offsets[i]), bigEndian);
    return block;
}

void WriteSeeds(Fuzz::CSeedFolder& seeds)
{
    seeds.Add("little.meta", SeedBlock(false));
    seeds.Add("big.meta", SeedBlock(true));
}
const Fuzz::CSeedRegistration s_seeds(&WriteSeeds);

void CheckEntries(const ZorRenderer::MetaData& meta, const uint8_t* begin, size_t size)
{
    for (int32_t index = -1; index <= 4; ++index)
        for (const uint32_t length : {0u, 1u, 32u})
            if (const unsigned char* entry = meta.GetEntry(index, length))
                if (entry < begin || entry + length > begin + size)
                    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> block(data, data + size);
    CheckEntries(ZorRenderer::MetaData(block.data(), block.size()), block.data(), block.size());
    CheckEntries(ZorRenderer::MetaData(block.data(), block.size()), block.data(), block.size());
    return 0;
}

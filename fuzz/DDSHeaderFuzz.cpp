// Fuzz target of the DDS reader: any bytes give a header or a clean refusal, a header read has
// the magic and the fields at their offsets; then the whole reader loads the bytes into a
// texture on a render thread with the null device: created whole, updated by a region into a
// tile, and into a caller's block. Nothing may crash, leak or write past a block.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "Common/Stream/IOSTreamExistingMemory.h"
#include "Common/Utils/ByteOrder.h"
#include "Platform/Gpu/NullGpu.h"
#include "ZorRenderer/BufferReference.h"
#include "ZorRenderer/DDSReader.h"
#include "ZorRenderer/DX9/DX9Renderer.h"
#include "ZorRenderer/InputLayoutTree.h"
#include "ZorRenderer/RenderThread.h"
#include "ZorRenderer/Texture.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/NullRenderHarness.h"
#include "tools/dds/DDSWriter.h"

namespace
{
using namespace ZorRenderer;

using Harness = Fuzz::NullRenderHarness;

Harness& GetHarness()
{
    return Harness::Get();
}

std::vector<uint8_t> Written(const DDSTool::FileDesc& desc, DDSTool::Format format, uint32_t faces)
{
    DDSTool::Image image;
    image.width = desc.width;
    image.height = desc.height;
    for (uint32_t i = 0; i < desc.width * desc.height; ++i)
        image.texels.push_back(0xFF000000u | (i * 2654435761u >> 8));
    std::vector<std::vector<std::vector<uint8_t>>> levels(
        faces, DDSTool::EncodeLevels(image, format, desc.mipCount));
    std::vector<uint8_t> file;
    std::string error;
    DDSTool::WriteFile(desc, levels, file, error);
    return file;
}

// Files of the DDS tool: DXT1 and DXT5 with mips, tiled, a cube, a private format; and
// headers alone (a volume, no mips).
void WriteSeeds(Fuzz::CSeedFolder& seeds)
{
    DDSTool::FileDesc dxt1;
    dxt1.width = 32;
    dxt1.height = 16;
    dxt1.mipCount = 6;
    dxt1.fourCC = DDSTool::FourCCOf(DDSTool::Format::DXT1);
    seeds.Add("dxt1.dds", Written(dxt1, DDSTool::Format::DXT1, 1));
    DDSTool::FileDesc dxt5 = dxt1;
    dxt5.fourCC = DDSTool::FourCCOf(DDSTool::Format::DXT5);
    dxt5.privateFormat = true;
    seeds.Add("dxl5.dds", Written(dxt5, DDSTool::Format::DXT5, 1));
    DDSTool::FileDesc tiled = dxt1;
    tiled.width = 256;
    tiled.height = 256;
    tiled.mipCount = 9;
    tiled.tiled = true;
    seeds.Add("tiled.dds", Written(tiled, DDSTool::Format::DXT1, 1));
    DDSTool::FileDesc cube;
    cube.width = 8;
    cube.height = 8;
    cube.mipCount = 4;
    cube.cubeFaces = 0x400 | 0x1000 | 0x8000;
    seeds.Add("cube.dds", Written(cube, DDSTool::Format::A8R8G8B8, 3));
    std::vector<uint8_t> header = Written(dxt1, DDSTool::Format::DXT1, 1);
    header.resize(128);
    seeds.Add("header.dds", header);
    Common::StoreLittle<uint32_t>(header.data() + 28, 0);
    seeds.Add("nomips.dds", header);
}
const Fuzz::CSeedRegistration s_seeds(&WriteSeeds);

uint32_t At(const uint8_t* data, size_t offset)
{
    return Common::LoadOrdered<uint32_t>(data + offset, false);
}

void CheckHeader(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    IOSTreamExistingMemory stream(bytes.data(), uint32_t(bytes.size()), false, true);
    DDSHeaderInfo info;
    if (!ReadDDSHeader(&stream, info))
        return;
    if (size < 128 || std::memcmp(data, "DDS ", 4) != 0 || info.height != At(data, 12) ||
        info.width != At(data, 16) || info.depth != At(data, 24) || info.mipCount != At(data, 28) ||
        info.format != ((At(data, 80) & 0x40) ? 32u : At(data, 84)))
        std::abort();
}

bool Load(Harness& harness, Texture& texture, std::vector<uint8_t>& bytes, bool create,
          const TextureRegion* region, BufferUpdate* block)
{
    IOSTreamExistingMemory stream(bytes.data(), uint32_t(bytes.size()), false, true);
    TextureLoadRequest request;
    request.bucket = harness.thread.GetDefaultBucket();
    request.texture = &texture;
    request.stream = &stream;
    request.create = create;
    request.region = region;
    request.tile = region;
    request.block = block;
    return LoadTextureFromStream(request);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CheckHeader(data, size);
    Harness& harness = GetHarness();
    std::vector<uint8_t> bytes(data, data + size);
    auto* reference = new BufferReference();
    reference->m_flags = BBF_RESOURCE_TEXTURE;
    reference->AddRef();
    Texture texture;
    texture.m_pRef = reference;
    texture.m_desc.SetName("FUZZ");
    if (Load(harness, texture, bytes, true, nullptr, nullptr))
    {
        const TextureRegion region{4, 4, 0, 8, 8, 1, 0};
        Load(harness, texture, bytes, false, &region, nullptr);
        BufferUpdatePtr block =
            RenderThread::AllocTextureUpdate(reference, BufferRegion{4, 4, 0, 8, 8, 1}, nullptr, 0, 0);
        if (block)
        {
            const uint32_t guard = block->length;
            Load(harness, texture, bytes, false, &region, block.get());
            if (block->length != guard)
                std::abort();
        }
    }
    harness.Flush();
    harness.thread.DeleteBuffer(reference);
    harness.Flush();
    InputLayoutTree::GetInstance().Clear(); // shared layouts of one input do not pile up
    return 0;
}

// Fuzz target of the buffer reference reader: any bytes, in both byte orders, give a
// reference or a clean refusal; a reference read queues its contents to a render thread on
// the null device, which uploads them (or refuses them) and frees the reference.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "Common/Serialization/SerializationManager.h"
#include "Common/Stream/IOSTreamExistingMemory.h"
#include "Platform/Gpu/NullGpu.h"
#include "ZorRenderer/BufferReference.h"
#include "ZorRenderer/DX9/DX9Renderer.h"
#include "ZorRenderer/InputLayout.h"
#include "ZorRenderer/InputLayoutTree.h"
#include "ZorRenderer/RenderThread.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/NullRenderHarness.h"
#include "fuzz/SerializedBytes.h"

namespace
{
using namespace ZorRenderer;

using Harness = Fuzz::NullRenderHarness;

Harness& GetHarness()
{
    return Harness::Get();
}

// A vertex buffer, an index buffer of the second kind and a constant block, in both orders.
void WriteSeeds(Fuzz::CSeedFolder& seeds)
{
    Harness& harness = GetHarness();
    const InputElementDesc position = InputElementDesc::Make("POSITION", 114, 2);
    const InputElementDesc index = InputElementDesc::Make("INDICE", 111);
    struct Seed
    {
        const char* name;
        uint32_t flags;
        const InputElementDesc* element;
        uint32_t size;
    };
    const Seed list[] = {{"vertices", BBF_RESOURCE_VERTEXBUFFER, &position, 32},
                         {"indices", BBF_RESOURCE_INDEXBUFFER16, &index, 12},
                         {"constants", BBF_RESOURCE_SYSTEMMEMORY | BBF_RESOURCE_CONSTANTS, &position, 16}};
    for (const Seed& seed : list)
    {
        BufferReference reference;
        reference.m_flags = seed.flags;
        reference.m_size = seed.size;
        reference.m_pLayout = InputLayoutTree::GetInstance().GetLayout(seed.element, 1);
        seeds.Add(std::string(seed.name) + ".little", Fuzz::Serialized(reference, 0));
        seeds.Add(std::string(seed.name) + ".big", Fuzz::Serialized(reference, 1));
    }
    harness.Flush();
}
const Fuzz::CSeedRegistration s_seeds(&WriteSeeds);
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Harness& harness = GetHarness();
    for (const int32_t swap : {0, 1})
    {
        std::vector<uint8_t> bytes(data, data + size);
        IOSTreamExistingMemory stream(bytes.data(), uint32_t(bytes.size()), false, true);
        auto* reference = new BufferReference();
        reference->AddRef();
        SerializationManager manager;
        const bool read = manager.SerializeRoot(*reference, &stream, 0, swap);
        // Contents are never taken from past the end of the input.
        if (read && !(reference->m_flags & BBF_RESOURCE_CONSTANTS) && reference->m_size > size)
            std::abort();
        harness.thread.DeleteBuffer(reference);
        harness.Flush();
    }
    InputLayoutTree::GetInstance().Clear(); // shared layouts of one input do not pile up
    return 0;
}

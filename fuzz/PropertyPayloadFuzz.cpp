// Fuzz target of the property reader: any bytes, in both byte orders, give a property or a
// clean refusal, with its modifiers made by class id (materials, texture holders, time
// modifiers and the scene's modifiers) and its buffers. A property read references only
// modifiers and constant buffers; it is released on a render thread on the null device, which
// also runs the streaming updates its holders queue, and its bucket is deleted after it.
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
#include "ZorRenderer/Bucket.h"
#include "ZorRenderer/BufferReference.h"
#include "ZorRenderer/DX9/DX9Renderer.h"
#include "ZorRenderer/InputLayoutTree.h"
#include "ZorRenderer/LoadingThread.h"
#include "ZorRenderer/Material.h"
#include "ZorRenderer/ProcessThread.h"
#include "ZorRenderer/Property.h"
#include "ZorRenderer/PropertyModifier.h"
#include "ZorRenderer/RenderThread.h"
#include "ZorRenderer/TextureDesc.h"
#include "ZorRenderer/TextureHolder.h"
#include "ZorRenderer/TimeModifier.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/NullRenderHarness.h"
#include "fuzz/SerializedBytes.h"

namespace
{
using namespace ZorRenderer;

using Harness = Fuzz::NullRenderHarness;

// The harness with a material library.
Harness& GetHarness()
{
    static Harness& s_harness = []() -> Harness&
    {
        Harness& harness = Harness::Get();
        harness.thread.CreateMaterialLibrary();
        return harness;
    }();
    return s_harness;
}

// Properties of a material, a streamed texture holder and a time modifier (laid out, and
// unique), and one of eleven materials on the heap, in both orders.
void WriteSeeds(Fuzz::CSeedFolder& seeds)
{
    Harness& harness = GetHarness();
    Bucket* bucket = harness.thread.CreateBucket("Seeds");
    std::vector<std::unique_ptr<Property>> properties;
    const InputElementDesc colour = InputElementDesc::Make("COLOR", 116);
    for (const bool unique : {false, true})
    {
        properties.push_back(std::make_unique<Property>());
        Property& property = *properties.back();
        auto* material = new Material();
        material->CreateStreamBuffer(&colour, 1);
        property.AddModifier(material);
        auto* holder = new TextureHolder();
        holder->SetTexture(bucket->GetTexture(TextureDesc("3d/textures/a.dds", "DIFFUSE")), true, true);
        property.AddModifier(holder);
        property.AddModifier(new TimeModifier());
        property.SetShader(bucket->GetShader("Mesh", "A=1", 0));
        property.Init();
        if (unique)
            property.SetUnique();
        const char* name = unique ? "unique" : "shared";
        seeds.Add(std::string(name) + ".little", Fuzz::Serialized(property, 0, bucket));
        seeds.Add(std::string(name) + ".big", Fuzz::Serialized(property, 1, bucket));
    }
    properties.push_back(std::make_unique<Property>());
    Property& heap = *properties.back();
    for (int i = 0; i < 11; ++i)
        heap.AddModifier(new Material());
    heap.SetMaterialPackKey(Property::kNoPack);
    seeds.Add("heap.little", Fuzz::Serialized(heap, 0, bucket));
    harness.RunThere(
        [&properties](Renderer& renderer)
        {
            for (auto& property : properties)
                property->Release(renderer);
        });
    harness.thread.DeleteBucket(bucket);
    harness.RunThere(nullptr);
}
const Fuzz::CSeedRegistration s_seeds(&WriteSeeds);
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Harness& harness = GetHarness();
    Bucket* bucket = harness.thread.CreateBucket("Fuzz");
    for (const int32_t swap : {0, 1})
    {
        std::vector<uint8_t> bytes(data, data + size);
        IOSTreamExistingMemory stream(bytes.data(), uint32_t(bytes.size()), false, true);
        auto property = std::make_unique<Property>();
        SerializationManager manager;
        manager.SetBucket(bucket);
        const bool read = manager.SerializeRoot(*property, &stream, 0, swap);
        if (!read && property->GetModifierCount() != 0)
            std::abort();
        for (uint32_t i = 0; i < property->GetModifierCount(); ++i)
            if (!property->GetModifier(i))
                std::abort();
        for (int b = 0; b < 3; ++b)
            if (property->GetBuffer(b) && !(property->GetBuffer(b)->m_flags & BBF_RESOURCE_CONSTANTS))
                std::abort();
        if (read)
            Fuzz::Serialized(*property, swap, bucket);
        harness.RunThere([&property](Renderer& renderer) { property->Release(renderer); });
    }
    harness.thread.DeleteBucket(bucket);
    harness.RunThere(nullptr);
    InputLayoutTree::GetInstance().Clear(); // shared layouts of one input do not pile up
    return 0;
}

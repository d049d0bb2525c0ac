// Property::Apply through the command layouts of its modifiers (three materials of four
// constants and a time modifier), beside one memcpy of the whole constant buffer per draw.
// links: ZorRenderer
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "ZorRenderer/BufferReference.h"
#include "ZorRenderer/DX9/DX9Renderer.h"
#include "ZorRenderer/InputLayout.h"
#include "ZorRenderer/Material.h"
#include "ZorRenderer/Property.h"
#include "ZorRenderer/TimeModifier.h"

namespace
{
using namespace ZorRenderer;

// A property of three materials and a time modifier, laid out and applied once.
class AppliedProperty
{
public:
    // The order matters: the modifiers go in first, Init then lays them out, and only after that
    // are the two buffers asked for their size and layout. Each material takes one group of four
    // names.
    AppliedProperty()
    {
        const char* const names[3][4] = {{"COLOR", "SPECULAR", "TINT", "FADE"},
                                         {"WORLD0", "WORLD1", "WORLD2", "WORLD3"},
                                         {"FOG", "FOGCOLOR", "RIM", "RIMCOLOR"}};
        for (const auto& group : names)
        {
            std::vector<InputElementDesc> elements;
            for (const char* name : group)
                elements.push_back(InputElementDesc::Make(name, 116));
            auto* material = new Material();
            material->CreateStreamBuffer(elements.data(), uint32_t(elements.size()));
            m_property.AddModifier(material);
        }
        m_property.AddModifier(new TimeModifier());
        m_property.Init();
        for (int b = 0; b < 2; ++b)
        {
            BufferReference* buffer = m_property.GetBuffer(b);
            // The block keeps a raw pointer into m_data, so the vector gets its final, zeroed size
            // before data() is taken and is not resized afterwards.
            m_data[b].assign(buffer->m_size, 0);
            m_blocks[b] = PropertyBufferBlock{buffer, buffer->m_pLayout, m_data[b].data(), buffer->m_size};
        }
        // Frame 1 is spent here; ApplyThroughCommands counts on from 2, so each timed call brings
        // a new frame number and none of them is the first Apply.
        Apply(1);
    }
    ~AppliedProperty() { m_property.Release(m_renderer); }
    // A copied object's blocks would still point into the m_data of its source.
    AppliedProperty(const AppliedProperty&) = delete;
    AppliedProperty& operator=(const AppliedProperty&) = delete;
    void Apply(int32_t frame)
    {
        PropertyApplyContext context;
        context.frame = frame;
        context.frameDelta = 0.016f;
        context.blocks[0] = &m_blocks[0];
        context.blocks[1] = &m_blocks[1];
        m_property.Apply(context, false, false, 0);
    }
    uint32_t GetConstantSize() const { return m_blocks[0].size; }

private:
    // Frees the buffers (no device is made).
    Renderer m_renderer;
    Property m_property;
    std::vector<unsigned char> m_data[2];
    PropertyBufferBlock m_blocks[2];
};

void ApplyThroughCommands(benchmark::State& state)
{
    AppliedProperty property;
    int32_t frame = 2;
    for (auto _ : state)
    {
        property.Apply(frame++);
        benchmark::ClobberMemory();
    }
    // Counts the whole of block 0 per call, however many bytes the commands write, so the rate
    // compares directly with that of the copy.
    state.SetBytesProcessed(state.iterations() * property.GetConstantSize());
}

void CopyWholeConstantBuffer(benchmark::State& state)
{
    // Only asked for its size; the copy runs between two separate vectors of that length.
    const AppliedProperty property;
    std::vector<unsigned char> source(property.GetConstantSize(), 1);
    std::vector<unsigned char> destination(source.size());
    for (auto _ : state)
    {
        std::memcpy(destination.data(), source.data(), source.size());
        // Together with ClobberMemory this makes the compiler treat the copied bytes as read, so
        // the memcpy cannot be dropped.
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t(source.size()));
}
} // namespace

BENCHMARK(ApplyThroughCommands);
BENCHMARK(CopyWholeConstantBuffer);
BENCHMARK_MAIN();

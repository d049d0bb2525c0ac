// Draw submission on the null device: 64 items of one shader and material drawn by one render
// step as a batch (instancing off), as one instanced draw, and the same items drawn one by
// one (one render-step call each). Constants do not change between frames, so every variant
// replays its recorded parameter blocks.
// links: ZorRenderer
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "Platform/Gpu/NullGpu.h"
#include "Platform/Gpu/NullGpuDevice.h"
#include "ZorRenderer/BufferReference.h"
#include "ZorRenderer/DX9/DX9Format.h"
#include "ZorRenderer/DX9/DX9Renderer.h"
#include "ZorRenderer/DrawGeometry.h"
#include "ZorRenderer/Geometry.h"
#include "ZorRenderer/InputLayoutTree.h"
#include "ZorRenderer/Property.h"
#include "ZorRenderer/PropertyModifier.h"
#include "ZorRenderer/Shader.h"

namespace
{
using namespace ZorRenderer;
using namespace Platform::Gpu;

// Sets up a renderer on the null GPU with one shader, one geometry and 64 draws that differ only
// in their world matrix, then times handing them to DrawTree. Scene makes the effect, the streams
// and the items once; each item's ItemModifier supplies the values that are written into parameter
// blocks. Whether the scene allows instancing, and whether the items go in one call or in 64, is
// all that separates the three benchmarks. Scene's destructor gives device objects back while the
// renderer still exists.
constexpr int kItems = 64;

// A colour constant and a per-instance world matrix.
class ItemModifier : public PropertyModifier
{
public:
    // The number goes into the first matrix element and the other 15 stay zero, so item 5 differs
    // from item 6 in that value alone.
    explicit ItemModifier(float number) { m_world[0] = number; }
    uint32_t GetClassId() const override { return 1; }
    bool Apply(Property*, PropertyBufferBlock* block, DrawGeometry*, const RenderDrawItem*) override
    {
        // Both writes go by semantic name, so one Apply serves blocks of different layouts. The
        // names must match those in DeclareBuffers and in the effect's parameters.
        Write(*block, "COLOR", m_colour, sizeof(m_colour));
        Write(*block, "WORLD", m_world, sizeof(m_world));
        return true;
    }
    void DeclareBuffers(std::vector<InputElementDesc>& constants,
                        std::vector<InputElementDesc>& instance) override
    {
        // WORLD is declared both as a constant and as instance data, COLOR only as a constant. The
        // colour is the same for all items, so only the matrix has to vary within an instanced
        // draw.
        constants.push_back(InputElementDesc::Make("COLOR", FORMAT_A32B32G32R32F));
        constants.push_back(InputElementDesc::Make("WORLD", ZorRenderer::FORMAT_MATRIX4X4));
        instance.push_back(InputElementDesc::Make("WORLD", ZorRenderer::FORMAT_MATRIX4X4));
    }

private:
    static void Write(PropertyBufferBlock& block, const char* name, const void* data, uint32_t bytes)
    {
        // Both start at zero, so a lookup that leaves them untouched fails the size test below and
        // copies nothing.
        uint32_t offset = 0;
        uint32_t size = 0;
        block.layout->GetOffsetAndSize(name, false, offset, size);
        // Copies only when the layout's size equals the source's, 16 bytes for the colour or 64
        // for the matrix, and the value ends inside the block. Otherwise the value is skipped
        // without an error.
        if (size == bytes && offset + size <= block.size)
            std::memcpy(block.data + offset, data, bytes);
    }
    float m_colour[4] = {1, 0, 0, 1};
    float m_world[16] = {};
};

EffectParameterDesc Parameter(const char* name, const char* semantic, EffectClass kind, uint32_t rows,
                              uint32_t columns)
{
    EffectParameterDesc parameter;
    parameter.name = name;
    parameter.semantic = semantic;
    parameter.parameterClass = kind;
    parameter.rows = rows;
    parameter.columns = columns;
    // Four bytes per component: a 4 by 4 matrix takes 64 bytes, a 1 by 4 vector 16 and a scalar 4.
    // The first two equal the sizes of the arrays that ItemModifier writes.
    parameter.bytes = rows * columns * 4;
    return parameter;
}

class Scene
{
public:
    explicit Scene(bool allowInstancing)
    {
        auto settings = std::make_shared<NullGpuSettings>();
        // The null system has to be in place before Init, and Init has to run before the effect
        // and the buffers below are created on the device.
        m_renderer.SetGpuSystem(std::make_unique<NullGpuSystem>(settings));
        RendererInitDesc desc;
        desc.width = 64;
        desc.height = 64;
        m_renderer.Init(desc);
        // Called once, here, so all iterations of a benchmark draw within this one begun scene and
        // no present is timed.
        m_renderer.PresentAndBeginScene(0.016f, 0.0f);

        EffectDesc effect;
        effect.parameters.push_back(Parameter("World", "WORLD", EffectClass::MatrixRows, 4, 4));
        // The annotation sits on World alone, the parameter whose semantic ItemModifier also
        // declares as instance data.
        effect.parameters.back().annotations.push_back({"InstanceData", EffectType::Boolean, "", 1, 0});
        effect.parameters.push_back(Parameter("Colour", "COLOR", EffectClass::Vector, 1, 4));
        EffectParameterDesc allow = Parameter("AllowInstancing", "", EffectClass::Scalar, 1, 1);
        allow.type = EffectType::Boolean;
        // The flag's initial value is four bytes, matching the size computed for a 1 by 1
        // parameter; only the first byte carries the 0 or 1.
        allow.initial.assign(4, 0);
        allow.initial[0] = allowInstancing ? 1 : 0;
        effect.parameters.push_back(allow);
        // Both techniques exist whatever allowInstancing says, so the two kinds of scene differ
        // only in the flag's initial value.
        for (const char* technique : {"Default", "Instanced"})
        {
            EffectTechniqueDesc record;
            record.name = technique;
            record.passes.emplace_back();
            record.passes.back().name = "P0";
            record.usedParameters = {"World", "Colour"};
            effect.techniques.push_back(record);
        }
        m_shader.SetName("Mesh", "", 0);
        m_shader.SetEffect(m_renderer.GetDevice()->CreateEffect(effect, nullptr));

        m_indices = Stream(BBF_RESOURCE_INDEXBUFFER, ZorRenderer::FORMAT_L16, 36);
        m_vertices = Stream(BBF_RESOURCE_VERTEXBUFFER, FORMAT_A32B32G32R32F, 24);
        m_geometry.InstallStreams(MakeStreamPair(m_indices, m_vertices));
        for (int i = 0; i < kItems; ++i)
        {
            // Each draw is allocated on its own, so the address kept in its item stays good when
            // the vector grows.
            m_draws.push_back(std::make_unique<DrawGeometry>());
            DrawGeometry& draw = *m_draws.back();
            draw.Init(&m_geometry, &m_shader, 0, 0);
            auto* modifier = new ItemModifier(float(i));
            // The modifier is added before the property's Init, so that Init already finds it
            // there.
            draw.m_property.AddModifier(modifier);
            draw.m_property.Init();
            // The index fills the lowest six bits, as 63 is the highest, and the bits above are
            // equal for all items. Item 5 gets 0x100000003005, so the keys are distinct and
            // already ascending.
            m_items.push_back(RenderDrawItem{uint64_t(1) << 44 | uint64_t(3) << 12 | uint64_t(i), &draw, 0});
        }
    }
    // Everything released here needs the renderer, so its own Release comes last. The members are
    // destroyed only after this body has run.
    ~Scene()
    {
        for (auto& draw : m_draws)
            draw->m_property.Release(m_renderer);
        m_shader.ReleaseDeviceObjects(m_renderer);
        m_geometry.ReleaseStreams(m_renderer);
        m_renderer.Release();
    }
    void DrawAll() { m_renderer.DrawTree(m_items.data(), uint32_t(m_items.size()), nullptr, nullptr); }
    // Each call gets a single item, so DrawTree never sees a neighbour it could batch or instance
    // it with.
    void DrawOneByOne()
    {
        for (const RenderDrawItem& item : m_items)
            m_renderer.DrawTree(&item, 1, nullptr, nullptr);
    }
    uint32_t Draws() const { return m_renderer.GetDrawCount(); }

private:
    BufferReference* Stream(uint32_t flags, int32_t format, uint32_t count)
    {
        const InputElementDesc element = InputElementDesc::Make("V", format);
        InputLayout* layout = InputLayoutTree::GetInstance().GetLayout(&element, 1);
        auto* buffer = new BufferReference();
        buffer->m_flags = flags;
        // The size is in bytes, count times the layout's element size: 24 vertices of four 32-bit
        // floats make 384. It is set before CreateDeviceBuffer, which receives nothing but this
        // object. No contents are written.
        buffer->m_size = count * layout->GetSize();
        buffer->m_pLayout = layout;
        m_renderer.CreateDeviceBuffer(buffer);
        buffer->MarkValid();
        return buffer;
    }

    // Declared first and therefore destroyed last, after the shader, the geometry and the draws
    // that were used with it.
    Renderer m_renderer;
    Shader m_shader;
    Geometry m_geometry;
    BufferReference* m_indices = nullptr;
    BufferReference* m_vertices = nullptr;
    std::vector<std::unique_ptr<DrawGeometry>> m_draws;
    std::vector<RenderDrawItem> m_items;
};

void BM_DrawBatched(benchmark::State& state)
{
    Scene scene(false);
    for (auto _ : state)
        scene.DrawAll();
    state.SetItemsProcessed(state.iterations() * kItems);
    // Dividing the renderer's draw count by the iterations gives the draws per pass over the 64
    // items, which shows how far they were merged.
    state.counters["draws"] = double(scene.Draws()) / double(state.iterations());
}
BENCHMARK(BM_DrawBatched);

void BM_DrawInstanced(benchmark::State& state)
{
    Scene scene(true);
    for (auto _ : state)
        scene.DrawAll();
    state.SetItemsProcessed(state.iterations() * kItems);
    state.counters["draws"] = double(scene.Draws()) / double(state.iterations());
}
BENCHMARK(BM_DrawInstanced);

void BM_DrawOneByOne(benchmark::State& state)
{
    // Instancing is allowed here as in BM_DrawInstanced, so the two differ only in how many items
    // each call receives.
    Scene scene(true);
    for (auto _ : state)
        scene.DrawOneByOne();
    state.SetItemsProcessed(state.iterations() * kItems);
    state.counters["draws"] = double(scene.Draws()) / double(state.iterations());
}
BENCHMARK(BM_DrawOneByOne);
} // namespace

BENCHMARK_MAIN();

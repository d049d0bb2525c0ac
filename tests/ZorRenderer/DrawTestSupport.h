// Fixtures for property and draw tests: a modifier of named values, effects described in code,
// geometries with real buffers on the null device, and draw items over them.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "BufferTestSupport.h"
#include "Platform/Gpu/NullGpuEffect.h"
#include "ZorRenderer/DX9/DX9Format.h"
#include "ZorRenderer/DrawGeometry.h"
#include "ZorRenderer/Geometry.h"
#include "ZorRenderer/InputLayoutTree.h"
#include "ZorRenderer/Property.h"
#include "ZorRenderer/PropertyModifier.h"
#include "ZorRenderer/Shader.h"
#include "ZorRenderer/Texture.h"

namespace RenderTest
{
// Declares named values and writes them into every block whose layout has them.
class ValueModifier : public PropertyModifier
{
public:
    // One named value and the bytes to write for it. The name is looked up in layouts, so it has
    // to be the semantic of the effect's parameter, such as "COLOR", not its own name.
    struct Value
    {
        std::string name;
        int32_t format = 0;
        // 0 for a single value, otherwise the length of the array: three 4 × 2 matrices have
        // quantity 3 and 96 bytes.
        uint32_t quantity = 0;
        std::vector<uint8_t> bytes;
        // Declared into the instance array instead.
        bool instance = false;
    };

    explicit ValueModifier(std::vector<Value> values, bool everyFrame = false)
        : m_values(std::move(values)), m_everyFrame(everyFrame)
    {
    }
    uint32_t GetClassId() const override { return m_classId; }
    // Looks up each value by name in the block it is given and copies it there. One modifier can
    // therefore serve constant and instance blocks alike, as names a block does not hold are
    // passed over. It answers true whether or not anything was written.
    bool Apply(Property*, PropertyBufferBlock* block, DrawGeometry*, const RenderDrawItem* items) override
    {
        ++m_applies;
        // items may be null, and the copy then becomes an empty item, so that a test does not see
        // the item of an earlier call.
        m_lastItem = items ? *items : RenderDrawItem{};
        for (const Value& value : m_values)
        {
            // Offset and size start at 0 for each value; a size still 0 after the lookup means
            // there is nothing to write.
            uint32_t offset = 0;
            uint32_t size = 0;
            block->layout->GetOffsetAndSize(value.name.c_str(), false, offset, size);
            // The place must lie within the block: 64 bytes at offset 64 fit in 128, at offset 80
            // they do not. The copy then stops at the shorter of place and value, so 12 bytes
            // given for a place of 16 leave its last 4 as they were.
            if (size != 0 && offset + size <= block->size)
                std::memcpy(block->data + offset, value.bytes.data(),
                            std::min<size_t>(size, value.bytes.size()));
        }
        return true;
    }
    void DeclareConstants(std::vector<InputElementDesc>& elements) override { Declare(elements, false); }
    // Splits the values by their instance flag, so each is declared in exactly one of the two
    // lists.
    void DeclareBuffers(std::vector<InputElementDesc>& constants,
                        std::vector<InputElementDesc>& instance) override
    {
        Declare(constants, false);
        Declare(instance, true);
    }
    int32_t GetVersion(int32_t frame) const override
    {
        // The frame number as version makes the value count as changed in each new frame but not
        // twice within one.
        return m_everyFrame ? frame : PropertyModifier::GetVersion(frame);
    }
    uint32_t GetMaxQuantity() const override { return m_maxQuantity; }
    bool IsInstanced() const override { return m_instanced; }
    uint32_t GetTextureCount() const override { return m_pTexture ? 1 : 0; }
    Texture* GetTexture(uint32_t index) const override { return index == 0 ? m_pTexture : nullptr; }

    // index is the value's position in the list given to the constructor and must lie within it.
    // Touch follows the change so that properties using this modifier write it again.
    void Set(size_t index, std::vector<uint8_t> bytes)
    {
        m_values[index].bytes = std::move(bytes);
        Touch();
    }

    // Counts the calls of Apply, so that a test can tell an apply that was left out from one that
    // wrote the same bytes.
    int m_applies = 0;
    // The first draw item of the last apply (an empty one when it had none).
    RenderDrawItem m_lastItem;
    // The same for each ValueModifier until a test sets another.
    uint32_t m_classId = 0x1234u;
    uint32_t m_maxQuantity = 1;
    bool m_instanced = false;
    // Borrowed: the test that sets it keeps the texture alive. It also decides the texture count,
    // 1 when set and 0 when null.
    Texture* m_pTexture = nullptr;

private:
    // Keeps the order of the constructor's list, so the declared elements follow the order in
    // which a test wrote its values.
    void Declare(std::vector<InputElementDesc>& elements, bool instance) const
    {
        for (const Value& value : m_values)
            if (value.instance == instance)
                elements.push_back(InputElementDesc::Make(value.name.c_str(), value.format, value.quantity));
    }

    std::vector<Value> m_values;
    bool m_everyFrame;
};

// Four bytes for each float in the machine's own byte order: {1, 0, 0, 1} becomes 16 bytes.
inline std::vector<uint8_t> FloatBytes(std::initializer_list<float> values)
{
    std::vector<uint8_t> bytes(values.size() * 4);
    std::memcpy(bytes.data(), values.begin(), bytes.size());
    return bytes;
}

// A float parameter of columns floats (a 4 × columns matrix for rows 4), used by the techniques
// listed in the effect's used lists.
inline Platform::Gpu::EffectParameterDesc FloatParameter(const std::string& name, const std::string& semantic,
                                                         uint32_t rows, uint32_t columns,
                                                         uint32_t elements = 0)
{
    Platform::Gpu::EffectParameterDesc parameter;
    parameter.name = name;
    parameter.semantic = semantic;
    // The rows decide first: 4 × 2 is a matrix, 1 × 4 a vector and 1 × 1 a scalar.
    parameter.parameterClass = rows > 1      ? Platform::Gpu::EffectClass::MatrixRows
                               : columns > 1 ? Platform::Gpu::EffectClass::Vector
                                             : Platform::Gpu::EffectClass::Scalar;
    parameter.type = Platform::Gpu::EffectType::Float;
    parameter.rows = rows;
    parameter.columns = columns;
    parameter.elements = elements;
    // The size of one element, whatever the array length: a 4 × 2 parameter with 3 elements has 32
    // here, not 96.
    parameter.bytes = rows * columns * 4;
    return parameter;
}

// Makes passes that have nothing but a name; a test that needs annotations adds them to the
// result. The used list belongs to the technique as a whole and not to single passes.
inline Platform::Gpu::EffectTechniqueDesc Technique(const std::string& name, std::vector<std::string> passes,
                                                    std::vector<std::string> used)
{
    Platform::Gpu::EffectTechniqueDesc technique;
    technique.name = name;
    for (const std::string& pass : passes)
    {
        technique.passes.emplace_back();
        technique.passes.back().name = pass;
    }
    technique.usedParameters = std::move(used);
    return technique;
}

// The draw geometries' properties, the shaders' and the geometries' device objects released.
inline void ReleaseDrawResources(Renderer& renderer,
                                 std::vector<std::unique_ptr<DrawGeometry>>& drawGeometries,
                                 std::vector<std::unique_ptr<Shader>>& shaders,
                                 std::vector<std::unique_ptr<Geometry>>& geometries)
{
    // Gives back device objects while the C++ objects stay in their vectors. It needs a working
    // renderer, so it has to run before that is torn down.
    for (auto& drawGeometry : drawGeometries)
        drawGeometry->m_property.Release(renderer);
    for (auto& shader : shaders)
        shader->ReleaseDeviceObjects(renderer);
    for (auto& geometry : geometries)
        geometry->ReleaseStreams(renderer);
}

// Owns what its Make functions return, so tests hold plain pointers that stay good until the
// fixture is destroyed. The objects live behind unique_ptr, and growing a vector does not move
// them.
class DrawFixture : public BufferFixture
{
protected:
    void SetUp() override
    {
        BufferFixture::SetUp();
        // A scene is open from here on, so tests can draw at once; NextFrame closes it and opens
        // the next.
        ASSERT_TRUE(m_renderer.PresentAndBeginScene(0.016f, 0.5f));
    }
    void TearDown() override
    {
        ReleaseDrawResources(m_renderer, m_drawGeometries, m_shaders, m_geometries);
        BufferFixture::TearDown();
    }

    // A shader of an effect with the given parameters and techniques.
    Shader* MakeShader(const std::string& name, Platform::Gpu::EffectDesc desc)
    {
        m_shaders.push_back(std::make_unique<Shader>());
        Shader* shader = m_shaders.back().get();
        // SplitShaderName takes writable text, hence a copy of the name. The copy is passed to
        // SetName together with the defines found in it.
        std::string fullName = name;
        const char* defines = Shader::SplitShaderName(fullName.data());
        shader->SetName(fullName.c_str(), defines, 0);
        shader->SetEffect(Device().CreateEffect(desc, nullptr));
        return shader;
    }
    Platform::Gpu::NullGpuEffect& Effect(Shader* shader)
    {
        // The cast holds because the fixture's shaders get their effects from the null device. The
        // shader must have an effect, as the pointer is dereferenced.
        return *static_cast<Platform::Gpu::NullGpuEffect*>(shader->GetEffect());
    }
    // A ready buffer with its device side.
    BufferReference* MakeStream(uint32_t flags, int32_t format, uint32_t count)
    {
        InputLayout* layout = Layout(format);
        BufferReference* buffer = Make(flags, BUFFER_ACCESS_STATIC, count * layout->GetSize(), layout);
        // EXPECT and not ASSERT, because GoogleTest's fatal checks work only in functions that
        // return void.
        EXPECT_TRUE(m_renderer.CreateDeviceBuffer(buffer));
        // Without this the stream would not count as having its contents, and draws from it would
        // be skipped.
        buffer->MarkValid();
        return buffer;
    }
    // 30 indices over 12 vertices, triangle list; or a plain triangle list of 12 vertices.
    Geometry* MakeGeometry(bool indexed = true)
    {
        m_geometries.push_back(std::make_unique<Geometry>());
        Geometry* geometry = m_geometries.back().get();
        BufferReference* vertices = MakeStream(BBF_RESOURCE_VERTEXBUFFER, FORMAT_A32B32G32R32F, 12);
        if (indexed)
            geometry->InstallStreams(
                MakeStreamPair(MakeStream(BBF_RESOURCE_INDEXBUFFER, ZorRenderer::FORMAT_L16, 30), vertices));
        else
            geometry->InstallStreams(GeometryStreamList{TOPOLOGY_TRIANGLELIST, {vertices}});
        return geometry;
    }
    // A vertex stream whose layout names skinning weights, and an index stream.
    Geometry* MakeSkinnedGeometry()
    {
        m_geometries.push_back(std::make_unique<Geometry>());
        Geometry* geometry = m_geometries.back().get();
        const InputElementDesc elements[2] = {InputElementDesc::Make("POSITION", FORMAT_A32B32G32R32F),
                                              InputElementDesc::Make("BLENDWEIGHT", FORMAT_A32B32G32R32F)};
        InputLayout* layout = InputLayoutTree::GetInstance().GetLayout(elements, 2);
        // MakeStream builds layouts of one element, so this buffer is made by hand: two elements
        // of 16 bytes give 32 per vertex, 384 for the 12.
        BufferReference* vertices = Make(BBF_RESOURCE_VERTEXBUFFER, BUFFER_ACCESS_STATIC, 12 * 32, layout);
        EXPECT_TRUE(m_renderer.CreateDeviceBuffer(vertices));
        vertices->MarkValid();
        geometry->InstallStreams(
            MakeStreamPair(MakeStream(BBF_RESOURCE_INDEXBUFFER, ZorRenderer::FORMAT_L16, 30), vertices));
        return geometry;
    }
    // A draw geometry of the whole geometry, shaded by shader with the modifiers (initialised).
    DrawGeometry* MakeDraw(Geometry* geometry, Shader* shader, std::vector<PropertyModifier*> modifiers)
    {
        m_drawGeometries.push_back(std::make_unique<DrawGeometry>());
        DrawGeometry* drawGeometry = m_drawGeometries.back().get();
        drawGeometry->Init(geometry, shader, 0, 0);
        for (PropertyModifier* modifier : modifiers)
            drawGeometry->m_property.AddModifier(modifier);
        // Init sets up the buffers from what the modifiers declare, so it has to come after the
        // last AddModifier.
        drawGeometry->m_property.Init();
        return drawGeometry;
    }
    // A modifier the fixture keeps alive until the end.
    ValueModifier* MakeModifier(std::vector<ValueModifier::Value> values, bool everyFrame = false)
    {
        auto* modifier = new ValueModifier(std::move(values), everyFrame);
        // The fixture's own reference, given back by DropModifier. It keeps the modifier alive
        // when a property lets go of it.
        modifier->AddRef();
        m_modifiers.emplace_back(modifier);
        return modifier;
    }
    void NextFrame()
    {
        m_renderer.EndScene();
        // A failed ASSERT leaves this helper only; the test that called it goes on, marked as
        // failed.
        ASSERT_TRUE(m_renderer.PresentAndBeginScene(0.016f, 0.5f));
    }
    size_t Count(const std::string& prefix) const { return m_settings->CountTraced(prefix); }

    // Releases a reference where the default deleter would destroy the object, as properties may
    // hold references too.
    struct DropModifier
    {
        void operator()(PropertyModifier* modifier) const { modifier->Release(); }
    };
    // Members are destroyed from the last to the first, so the draw geometries go before the
    // geometries and shaders they point to.
    std::vector<std::unique_ptr<Shader>> m_shaders;
    std::vector<std::unique_ptr<Geometry>> m_geometries;
    std::vector<std::unique_ptr<DrawGeometry>> m_drawGeometries;
    std::vector<std::unique_ptr<PropertyModifier, DropModifier>> m_modifiers;
};
} // namespace RenderTest

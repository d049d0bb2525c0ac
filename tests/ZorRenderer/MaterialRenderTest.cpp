// End to end on the null device through the render thread: two properties sharing a material,
// texture holders publishing "DIFFUSESIZE" and one time modifier, drawn immediately over three
// frames; a material visitor's change; one property written and read in another bucket.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "Common/Serialization/SerializationManager.h"
#include "Common/Stream/IOSTreamExistingMemory.h"
#include "Common/Stream/IOSTreamMemory.h"
#include "DrawTestSupport.h"
#include "ZorRenderer/Bucket.h"
#include "ZorRenderer/Material.h"
#include "ZorRenderer/MaterialLibrary.h"
#include "ZorRenderer/MaterialVisitor.h"
#include "ZorRenderer/TextureHolder.h"
#include "ZorRenderer/TimeModifier.h"

namespace RenderTest
{
namespace
{
// A power of two, so the sums 0.25, 0.5, 0.75 and 1 are exact and can be compared without a
// tolerance.
constexpr float kFrameDelta = 0.25f;

// Builds small drawable properties around one shader and one geometry, and runs all device work on
// the render thread. Modifiers made through Held are released in TearDown, after the properties
// that use them have released their device objects.
class MaterialRenderTest : public RenderThreadFixture
{
protected:
    void SetUp() override
    {
        RenderThreadFixture::SetUp();
        // The library is made before any property is read, since reading looks up packs in it.
        m_library = m_thread->CreateMaterialLibrary();
        m_writer = m_thread->CreateBucket("Writer");
        m_reader = m_thread->CreateBucket("Reader");
    }
    void TearDown() override
    {
        // Device objects are released on the render thread, and before the buckets, which own the
        // shader, are deleted.
        OnRenderThread(
            [this]
            {
                for (auto& draw : m_draws)
                    draw->m_property.Release(m_renderer);
                m_geometry.ReleaseStreams(m_renderer);
                // Stays null if a test ends before making the shader.
                if (m_pShader)
                    m_pShader->ReleaseDeviceObjects(m_renderer);
            });
        for (PropertyModifier* modifier : m_held)
            modifier->Release();
        m_thread->DeleteBucket(m_writer);
        m_thread->DeleteBucket(m_reader);
        RenderThreadFixture::TearDown();
    }
    // Runs the body on the render thread and waits for it.
    void OnRenderThread(std::function<void()> body)
    {
        m_thread->AddWork(MakeRenderWork(std::move(body), RenderWorkerBase::QUEUE_RENDER));
        // Because the call waits here, a body may capture the caller's locals by reference.
        Flush();
    }
    // One frame: open, both properties drawn immediately, closed.
    void DrawFrame()
    {
        // The drawing has to lie between the opening and closing works. The delta passed here is
        // what the time modifier adds.
        m_thread->AddBeginSceneWork(kFrameDelta, 0.0f);
        m_thread->AddWork(MakeRenderWork(
            [this]
            {
                for (auto& draw : m_draws)
                    m_renderer.RenderImmediate(draw.get(), nullptr);
            },
            RenderWorkerBase::QUEUE_RENDER));
        m_thread->AddEndSceneWork();
        Flush();
    }
    template <typename T> T* Held()
    {
        auto* modifier = new T();
        modifier->AddRef();
        // Remembered so that TearDown gives back exactly the one count taken above.
        m_held.push_back(modifier);
        return modifier;
    }
    Material* MaterialOf(const char* name, std::vector<float> values)
    {
        auto* material = Held<Material>();
        const InputElementDesc element = InputElementDesc::Make(name, FORMAT_A32B32G32R32F);
        // The buffer has to exist, with an element of this name, before a value can be set in it.
        material->CreateStreamBuffer(&element, 1);
        // Four floats are read from the pointer, so values needs at least four entries.
        material->SetVec4(name, values.data());
        return material;
    }
    // The shader of the writing bucket, with an effect of the three constants.
    void MakeShaderAndGeometry()
    {
        m_pShader = m_writer->GetShader("Mesh", "", 0);
        OnRenderThread(
            [this]
            {
                Platform::Gpu::EffectDesc desc;
                // The second string is the semantic by which a modifier's value finds the
                // parameter; the first is the name the test reads it back by.
                desc.parameters.push_back(FloatParameter("Colour", "COLOR", 1, 4));
                desc.parameters.push_back(FloatParameter("DiffuseSize", "DIFFUSESIZE", 1, 4));
                desc.parameters.push_back(FloatParameter("Time", "GAMETIME", 1, 1));
                desc.techniques.push_back(Technique("Default", {"P0"}, {"Colour", "DiffuseSize", "Time"}));
                // The effect is built in memory and installed directly, so no shader source is
                // needed.
                m_pShader->SetEffect(
                    static_cast<NullGpuDevice*>(m_renderer.GetDevice())->CreateEffect(desc, nullptr));
                const InputElementDesc position = InputElementDesc::Make("POSITION", FORMAT_A32B32G32R32F);
                const InputElementDesc index = InputElementDesc::Make("INDICE", ZorRenderer::FORMAT_L16);
                // Three vertices of four 32-bit floats each, 48 bytes.
                BufferReference* vertices =
                    NewCountedReference(BBF_RESOURCE_VERTEXBUFFER, BUFFER_ACCESS_STATIC, 3 * 16,
                                        InputLayoutTree::GetInstance().GetLayout(&position, 1));
                BufferReference* indices =
                    NewCountedReference(BBF_RESOURCE_INDEXBUFFER, BUFFER_ACCESS_STATIC, 3 * 2,
                                        InputLayoutTree::GetInstance().GetLayout(&index, 1));
                for (BufferReference* stream : {vertices, indices})
                {
                    EXPECT_TRUE(m_renderer.CreateDeviceBuffer(stream));
                    // Only the buffers' existence matters here; no vertex or index data is written
                    // before they are declared ready.
                    stream->MarkValid();
                }
                m_geometry.InstallStreams(MakeStreamPair(indices, vertices));
                // The geometry took its own counts.
                vertices->DecrementCount();
                indices->DecrementCount();
            });
    }
    DrawGeometry* MakeDraw(std::initializer_list<PropertyModifier*> modifiers)
    {
        m_draws.push_back(std::make_unique<DrawGeometry>());
        DrawGeometry* draw = m_draws.back().get();
        draw->Init(&m_geometry, m_pShader, 0, 0);
        for (PropertyModifier* modifier : modifiers)
            draw->m_property.AddModifier(modifier);
        // Comes after the shader and all the modifiers are in place, so that both are known when
        // the property is set up.
        draw->m_property.Init();
        return draw;
    }
    std::vector<float> Parameter(const char* name, uint32_t count)
    {
        std::vector<float> values(count);
        auto* effect = static_cast<NullGpuEffect*>(m_pShader->GetEffect());
        // The size is in bytes, four per float. Call it after a frame has been flushed, when the
        // render thread has finished writing the effect.
        EXPECT_TRUE(effect->GetValue(effect->GetParameterByName(name), values.data(), count * 4));
        return values;
    }

    MaterialLibrary* m_library = nullptr;
    Bucket* m_writer = nullptr;
    Bucket* m_reader = nullptr;
    // Belongs to the writing bucket; the fixture only borrows it.
    Shader* m_pShader = nullptr;
    Geometry m_geometry;
    std::vector<std::unique_ptr<DrawGeometry>> m_draws;
    std::vector<PropertyModifier*> m_held;
};

// First draws three frames, then changes a material through a visitor and draws a fourth, then
// writes the property out of one bucket and reads it back in another.
TEST_F(MaterialRenderTest, SharedModifiersReachTheEffectThroughTheRenderThread)
{
    MakeShaderAndGeometry();
    ASSERT_TRUE(m_pShader->IsCompiled());
    // The texture of the writing bucket, 64 × 16 and ready.
    Texture* diffuse = m_writer->GetTexture(ZorRenderer::TextureDesc("3d/textures/wall.dds", "DIFFUSE"));
    // Set by hand, since no file is loaded. These sizes give the expected constant (64, 16, 1/64,
    // 1/16).
    diffuse->m_pRef->m_width = 64;
    diffuse->m_pRef->m_height = 16;
    diffuse->m_pRef->MarkValid();
    Material* colour = MaterialOf("COLOR", {0.5f, 0.25f, 1.0f, 1.0f});
    // Declares the published size; its own zeros are written before the holders' values.
    Material* sizes = MaterialOf("DIFFUSESIZE", {0, 0, 0, 0});
    auto* time = Held<TimeModifier>();
    auto* first = Held<TextureHolder>();
    auto* second = Held<TextureHolder>();
    // The second argument turns on publishing of the texture's size.
    first->SetTexture(diffuse, true, false);
    second->SetTexture(diffuse, true, false);
    // The order matters twice: sizes must precede the holder, or its zeros would overwrite the
    // published size, and the indices 0 to 3 are used again after reading back.
    DrawGeometry* a = MakeDraw({sizes, colour, first, time});
    MakeDraw({sizes, colour, second, time});
    // One count from the test and one from each of the two properties.
    EXPECT_EQ(colour->GetReferenceCount(), 3);

    for (int frame = 1; frame <= 3; ++frame)
    {
        SCOPED_TRACE(frame);
        DrawFrame();
        EXPECT_EQ(Parameter("Colour", 4), (std::vector<float>{0.5f, 0.25f, 1.0f, 1.0f}));
        EXPECT_EQ(Parameter("DiffuseSize", 4), (std::vector<float>{64, 16, 1.0f / 64, 1.0f / 16}));
        // Two properties drawn, the time grown once.
        EXPECT_EQ(Parameter("Time", 1), std::vector<float>{kFrameDelta * float(frame)});
    }

    // A visitor's new colour: only the material is applied again (the holder, which would
    // publish the texture's new width, is not).
    const float red[4] = {1, 0, 0, 1};
    MaterialVisitor visitor("COLOR", red, 4, 1, 0, 0.0f, 4, false);
    // The new colour and the new width are set in the same work, so the next frame sees both.
    OnRenderThread(
        [&]
        {
            colour->Accept(visitor);
            diffuse->m_pRef->m_width = 128;
        });
    DrawFrame();
    EXPECT_EQ(Parameter("Colour", 4), (std::vector<float>{1, 0, 0, 1}));
    // Still the old 64 although the texture is now 128 wide, which proves that the holder was not
    // applied again.
    EXPECT_EQ(Parameter("DiffuseSize", 4), (std::vector<float>{64, 16, 1.0f / 64, 1.0f / 16}));
    EXPECT_EQ(Parameter("Time", 1), std::vector<float>{kFrameDelta * 4});

    // Written in the writing bucket, read in the reading one: its shader and its pack there.
    Material* fog = MaterialOf("FOG", {1, 1, 1, 1});
    // Stored under the shader's name. Reading a property applies the pack of that name, so the fog
    // appears there though it was never written.
    m_library->AddMaterial("Mesh", fog);
    IOSTreamMemory written;
    written.OpenWrite(nullptr);
    {
        SerializationManager manager;
        // The bucket given to the manager decides where shaders and textures are looked up; the
        // reading manager below gets the other one.
        manager.SetBucket(m_writer);
        ASSERT_TRUE(manager.SerializeRoot(a->m_property, &written));
    }
    // The stream has to be switched before its contents can be copied out.
    written.SwitchToReading();
    std::vector<uint8_t> bytes(size_t(written.GetSize()));
    written.Read(bytes.data(), uint32_t(bytes.size()));
    auto read = std::make_unique<DrawGeometry>();
    {
        IOSTreamExistingMemory stream(bytes.data(), uint32_t(bytes.size()), false, true);
        SerializationManager manager;
        manager.SetBucket(m_reader);
        ASSERT_TRUE(manager.SerializeRoot(read->m_property, &stream));
    }
    Property& property = read->m_property;
    ASSERT_NE(property.GetShader(), nullptr);
    EXPECT_EQ(property.GetShader()->GetBucket(), m_reader);
    EXPECT_NE(property.GetShader(), m_pShader);
    EXPECT_EQ(property.GetShader()->GetFullName(), "Mesh");
    // The four modifiers written plus the fog from the pack, which is appended last.
    ASSERT_EQ(property.GetModifierCount(), 5u);
    // The same object as in the library, not a copy read from the stream.
    EXPECT_EQ(property.GetModifier(4), fog);
    auto* readColour = static_cast<Material*>(property.GetModifier(1));
    float value[4] = {};
    readColour->GetStreamBuffer().GetValue("COLOR", value, 1, 0);
    // The visitor's red and not the original colour, so the material's current values were
    // written.
    EXPECT_EQ(std::vector<float>(value, value + 4), (std::vector<float>{1, 0, 0, 1}));
    auto* readHolder = static_cast<TextureHolder*>(property.GetModifier(2));
    ASSERT_EQ(readHolder->GetClassId(), TextureHolder::StaticClassId());
    EXPECT_TRUE(readHolder->PublishesSize());
    // The same path, but a texture object of the reading bucket.
    EXPECT_NE(readHolder->GetHeldTexture(), diffuse);
    EXPECT_STREQ(readHolder->GetHeldTexture()->m_desc.GetPath(), "3d/textures/wall.dds");
    EXPECT_EQ(property.GetModifier(3)->GetClassId(), TimeModifier::StaticClassId());
    // Reading sets up the constant buffer by itself; Init is not called on this property here.
    ASSERT_NE(property.GetConstantBuffer(), nullptr);
    // Kept with the other draws so that TearDown releases its property on the render thread too.
    m_draws.push_back(std::move(read));
}
} // namespace
} // namespace RenderTest

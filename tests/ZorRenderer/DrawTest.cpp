// Draw submission on the null device: topology table, change masks, batches against instanced
// draws, the instance buffer, the special parameter kinds, restore passes and recorded blocks.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "DrawTestSupport.h"
#include "Support/LogCapture.h"
#include "ZorRenderer/Texture.h"

namespace RenderTest
{
namespace
{
using Platform::Gpu::EffectDesc;

// Topologies 0 to 4 have a device type; 5 and -1 stand one step outside that range at either end
// and must answer PRIMITIVE_INVALID. The failing topology is printed with the check, since one
// loop covers the seven cases.
TEST(DrawTopologyTest, TopologiesMapToTheDevicePrimitiveTypes)
{
    const struct
    {
        int32_t topology;
        uint32_t type;
    } cases[] = {{0, PRIMITIVE_POINTLIST},     {1, PRIMITIVE_LINELIST},  {2, PRIMITIVE_TRIANGLELIST},
                 {3, PRIMITIVE_TRIANGLESTRIP}, {4, PRIMITIVE_LINESTRIP}, {5, PRIMITIVE_INVALID},
                 {-1, PRIMITIVE_INVALID}};
    for (const auto& c : cases)
        EXPECT_EQ(Renderer::GetD3D9PrimitiveTypeFromTopology(c.topology), c.type) << c.topology;
}

// An effect whose "WORLD" is a per-instance 4 × 4 matrix and whose "COLOR" a constant.
EffectDesc MeshEffect()
{
    EffectDesc desc;
    desc.parameters.push_back(FloatParameter("World", "WORLD", 4, 4));
    // The annotation goes to the parameter pushed last, so this must stay between World and
    // Colour. It is what marks World as a per-instance value; without it the effect would have no
    // instance row to fill.
    desc.parameters.back().annotations.push_back(
        {"InstanceData", Platform::Gpu::EffectType::Boolean, "", 1, 0});
    desc.parameters.push_back(FloatParameter("Colour", "COLOR", 1, 4));
    // Default has to stay the first technique: PassTargetsAreBoundAndClearedFromTheScript adds its
    // script to techniques[0] and reads record 0 back.
    desc.techniques.push_back(Technique("Default", {"P0"}, {"World", "Colour"}));
    // The same parameters under the name the renderer switches to for a run drawn by instancing;
    // RunsAboveFourItemsAreInstanced looks for that switch in the trace.
    desc.techniques.push_back(Technique("Instanced", {"P0"}, {"World", "Colour"}));
    return desc;
}

// Adds to the fixture items that share a shader and a geometry and differ in one float. That float
// is enough to tell which item's data reached a given row of the instance buffer.
class DrawTest : public DrawFixture
{
protected:
    // A modifier of a colour constant and a per-instance world matrix whose first value is
    // the item's number.
    ValueModifier* ItemModifier(float number)
    {
        std::vector<float> world(16, 0.0f);
        // Only the first of the 16 floats is set: ItemModifier(3) gives 3.0 in the first 4 bytes
        // and zeros in the other 60.
        world[0] = number;
        std::vector<uint8_t> bytes(64);
        std::memcpy(bytes.data(), world.data(), 64);
        // The trailing true is the value's instance flag, so DeclareBuffers lists WORLD for the
        // instance array and COLOR for the constants.
        return MakeModifier({{"COLOR", FORMAT_A32B32G32R32F, 0, FloatBytes({1, 0, 0, 1})},
                             {"WORLD", FORMAT_MATRIX4X4, 0, bytes, true}});
    }
    // count items of one shader and material, each with its own property.
    std::vector<RenderDrawItem> Items(Shader* shader, Geometry* geometry, int count)
    {
        std::vector<RenderDrawItem> items;
        for (int i = 0; i < count; ++i)
        {
            // Numbers start at 1, so that an item's value differs from the zeros around it and
            // from a row that was not written.
            ValueModifier* modifier = ItemModifier(float(i + 1));
            DrawGeometry* drawGeometry = MakeDraw(geometry, shader, {modifier});
            // The keys of a run differ in their low bits alone: five items end in 0x7000 to
            // 0x7004. They share everything from bit 12 up while count is at most 4096. The casts
            // to 64 bits come before the shifts, as 1 << 44 does not fit an int.
            items.push_back(
                RenderDrawItem{uint64_t(1) << 44 | uint64_t(7) << 12 | uint64_t(i), drawGeometry, 0});
        }
        return items;
    }
};

TEST_F(DrawTest, ChangeMasksFollowTheModifiers)
{
    // ApplyProperty answers a mask of what changed: bit 1 for the constant buffer and bit 2 for
    // the dynamic one. The test takes a property without modifiers, one with a constant value and
    // one whose value changes with the frame.
    Shader* shader = MakeShader("Mesh", MeshEffect());
    DrawGeometry* bare = MakeDraw(MakeGeometry(), shader, {});
    // With no modifiers the mask does not settle: both calls give 3, where the properties below
    // fall to 0 on their second call.
    EXPECT_EQ(m_renderer.ApplyProperty(&bare->m_property, bare, nullptr, 0, shader, false, false, 0), 3u);
    EXPECT_EQ(m_renderer.ApplyProperty(&bare->m_property, bare, nullptr, 0, shader, false, false, 0), 3u);

    ValueModifier* still = MakeModifier({{"COLOR", FORMAT_A32B32G32R32F, 0, FloatBytes({1, 2, 3, 4})}});
    DrawGeometry* item = MakeDraw(MakeGeometry(), shader, {still});
    Property& property = item->m_property;
    // First: buffers made, everything written.
    EXPECT_EQ(m_renderer.ApplyProperty(&property, item, nullptr, 0, shader, false, false, 0), 3u);
    float written[4];
    // COLOR is the one value declared, so it starts the buffer, and the first 16 bytes are its
    // four floats. written[2] is then the third, 3.0 at first and 7.0 after the Set.
    std::memcpy(written, property.GetConstantBuffer()->GetSystemData(), 16);
    EXPECT_EQ(written[2], 3.0f);
    EXPECT_EQ(m_renderer.ApplyProperty(&property, item, nullptr, 0, shader, false, false, 0), 0u);
    // Set ends in Touch, which marks the modifier as changed. The next apply must both report the
    // change and write the new bytes.
    still->Set(0, FloatBytes({5, 6, 7, 8}));
    // Only the constant buffer exists, so only its bit.
    EXPECT_EQ(m_renderer.ApplyProperty(&property, item, nullptr, 0, shader, false, false, 0), 1u);
    std::memcpy(written, property.GetConstantBuffer()->GetSystemData(), 16);
    EXPECT_EQ(written[2], 7.0f);

    // The true makes the modifier's version the frame number, so its value counts as changed once
    // in each frame.
    ValueModifier* ticking = MakeModifier({{"TIME", FORMAT_R32F, 0, FloatBytes({9})}}, true);
    DrawGeometry* timed = MakeDraw(MakeGeometry(), shader, {ticking});
    // MakeDraw has already run the property's Init, so the choice of buffers can be checked before
    // the first apply. A value that follows the frame goes into the dynamic buffer, and with
    // nothing else declared there is no constant buffer.
    ASSERT_EQ(timed->m_property.GetConstantBuffer(), nullptr);
    ASSERT_NE(timed->m_property.GetDynamicBuffer(), nullptr);
    EXPECT_EQ(m_renderer.ApplyProperty(&timed->m_property, timed, nullptr, 0, shader, false, false, 0), 3u);
    EXPECT_EQ(m_renderer.ApplyProperty(&timed->m_property, timed, nullptr, 0, shader, false, false, 0), 0u);
    // Within one frame the version stands still and the second apply gave 0. The new frame raises
    // it, and only bit 2 comes back because the dynamic buffer is the one that exists.
    NextFrame();
    EXPECT_EQ(m_renderer.ApplyProperty(&timed->m_property, timed, nullptr, 0, shader, false, false, 0), 2u);
}

TEST_F(DrawTest, RunsAboveFourItemsAreInstanced)
{
    // 4 and 5 sit on either side of the limit: four items still take four draws, and five take a
    // single instanced one. 1 and 9 show that it holds further away.
    const struct
    {
        int items;
        uint32_t draws;
        bool instanced;
    } cases[] = {{1, 1, false}, {4, 4, false}, {5, 1, true}, {9, 1, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.items);
        // Each case has its own shader, so the effect number in the trace lines and the count of
        // used instances start afresh.
        Shader* shader = MakeShader("Mesh", MeshEffect());
        std::vector<RenderDrawItem> items = Items(shader, MakeGeometry(), c.items);
        m_settings->ClearTrace();
        // The renderer's draw count runs on through the cases, so the difference is compared. The
        // trace is cleared instead, and both must agree.
        const uint32_t before = m_renderer.GetDrawCount();
        m_renderer.DrawTree(items.data(), uint32_t(items.size()), nullptr, nullptr);
        EXPECT_EQ(m_renderer.GetDrawCount() - before, c.draws);
        EXPECT_EQ(Count("DrawIndexedPrimitive"), c.draws);
        // The expected frequency of stream 0 is Direct3D 9's indexed-data flag with the number of
        // instances: five items give 0x40000005.
        char indexed[64];
        std::snprintf(indexed, sizeof(indexed), "SetStreamSourceFreq 0 0x%08X",
                      0x40000000u | uint32_t(c.items));
        EXPECT_EQ(m_settings->Traced(indexed), c.instanced);
        // Stream 1 holds the instance rows. The high bit is Direct3D 9's instance-data flag, and
        // the 1 moves on one row per instance.
        EXPECT_EQ(m_settings->Traced("SetStreamSourceFreq 1 0x80000001"), c.instanced);
        EXPECT_EQ(m_settings->Traced("Effect " + std::to_string(shader->GetEffectValue()) +
                                     " SetTechnique Instanced"),
                  c.instanced);
        // One pass loop for the whole run either way.
        EXPECT_EQ(Count("Effect " + std::to_string(shader->GetEffectValue()) + " Begin "), 1u);
        // Frequencies are back to plain drawing afterwards.
        EXPECT_EQ(Device().GetStreamFrequency(0), 1u);
    }
}

TEST_F(DrawTest, InstancedRowsCarryEachItemsSharedData)
{
    Shader* shader = MakeShader("Mesh", MeshEffect());
    // Five items is the shortest run that is drawn by instancing; with four the instance buffer
    // would not be filled.
    std::vector<RenderDrawItem> items = Items(shader, MakeGeometry(), 5);
    m_renderer.DrawTree(items.data(), uint32_t(items.size()), nullptr, nullptr);
    BufferReference* instances = shader->GetInstanceBuffer();
    ASSERT_NE(instances, nullptr);
    // One row is one 4 × 4 matrix of floats, 16 × 4 bytes. COLOR takes no room in it, being a
    // constant.
    EXPECT_EQ(instances->GetStride(), 64u);
    EXPECT_EQ(shader->GetInstancesUsed(), 5u);
    // The bytes are read from the null device, so the check covers the upload and not just what
    // was prepared in memory.
    const std::vector<uint8_t>* bytes = Device().GetBufferBytes(instances->m_deviceBuffer);
    ASSERT_NE(bytes, nullptr);
    for (int row = 0; row < 5; ++row)
    {
        float first;
        // Row 3 starts at byte 192 and must hold 4.0, the number Items gave its fourth item. A
        // wrong stride or a changed order of items shows up here.
        std::memcpy(&first, bytes->data() + row * 64, 4);
        EXPECT_EQ(first, float(row + 1)) << row;
    }
}

TEST_F(DrawTest, InstanceBufferSizes)
{
    Shader* shader = MakeShader("Mesh", MeshEffect());
    ASSERT_TRUE(m_renderer.EnsureInstanceBuffer(shader, 100));
    BufferReference* first = shader->GetInstanceBuffer();
    // A request for 100 gets 612 elements, 512 more than asked, while twice the request would add
    // only 200. The large request further down grows by twice its size instead.
    EXPECT_EQ(first->GetElementCount(), 612u);
    EXPECT_EQ(first->m_access, BUFFER_ACCESS_DYNAMIC);
    EXPECT_TRUE(first->m_flags & BBF_RESOURCE_VERTEXBUFFER);
    // Room left: the buffer stays; used past the room: the count restarts.
    shader->AddInstances(600);
    // 600 used and 12 more fill the 612 exactly, so nothing restarts. The count stays at 600
    // because the call only makes room; AddInstances is what uses it up.
    ASSERT_TRUE(m_renderer.EnsureInstanceBuffer(shader, 12));
    EXPECT_EQ(shader->GetInstanceBuffer(), first);
    EXPECT_EQ(shader->GetInstancesUsed(), 600u);
    // One element more, 613 in all, no longer fits. The buffer is kept and writing begins again at
    // its start.
    ASSERT_TRUE(m_renderer.EnsureInstanceBuffer(shader, 13));
    EXPECT_EQ(shader->GetInstanceBuffer(), first);
    EXPECT_EQ(shader->GetInstancesUsed(), 0u);
    // Too small: a new one of n + 2n elements.
    ASSERT_TRUE(m_renderer.EnsureInstanceBuffer(shader, 700));
    EXPECT_EQ(shader->GetInstanceBuffer()->GetElementCount(), 2100u);

    // An effect with no per-instance parameter has no row to store, so the call answers false and
    // leaves the shader without a buffer.
    EffectDesc plain;
    plain.parameters.push_back(FloatParameter("Colour", "COLOR", 1, 4));
    plain.techniques.push_back(Technique("Default", {"P0"}, {"Colour"}));
    Shader* noInstances = MakeShader("Plain", plain);
    EXPECT_FALSE(m_renderer.EnsureInstanceBuffer(noInstances, 100));
    EXPECT_EQ(noInstances->GetInstanceBuffer(), nullptr);
}

TEST_F(DrawTest, SpecialParameterKinds)
{
    EffectDesc desc;
    // Three shapes that are sent by different calls: an array of three 4 × 2 matrices as plain
    // floats, one 4 × 4 matrix transposed, and an array of two 4 × 4 matrices transposed through
    // pointers.
    desc.parameters.push_back(FloatParameter("Bones", "SKINBONEQUAT", 4, 2, 3));
    desc.parameters.push_back(FloatParameter("World", "WORLD", 4, 4));
    desc.parameters.push_back(FloatParameter("Pair", "PAIR", 4, 4, 2));
    desc.techniques.push_back(Technique("Default", {"P0"}, {"Bones", "World", "Pair"}));
    Shader* shader = MakeShader("Skin", desc);
    std::vector<float> bones(24);
    for (size_t i = 0; i < bones.size(); ++i)
        bones[i] = float(i);
    // The matrices count up from 100. World takes the first 16 values, 100 to 115, and Pair takes
    // all 32, so Pair's second matrix begins at 116.
    std::vector<float> matrices(32);
    for (size_t i = 0; i < matrices.size(); ++i)
        matrices[i] = float(100 + i);
    std::vector<uint8_t> boneBytes(96), worldBytes(64), pairBytes(128);
    std::memcpy(boneBytes.data(), bones.data(), 96);
    std::memcpy(worldBytes.data(), matrices.data(), 64);
    std::memcpy(pairBytes.data(), matrices.data(), 128);
    ValueModifier* modifier = MakeModifier({{"SKINBONEQUAT", FORMAT_MATRIX4X2, 3, boneBytes},
                                            {"WORLD", FORMAT_MATRIX4X4, 0, worldBytes},
                                            {"PAIR", FORMAT_MATRIX4X4, 2, pairBytes}});
    DrawGeometry* item = MakeDraw(MakeGeometry(), shader, {modifier});
    // ApplyPropertyToShader is called here without DrawTree around it, so the test selects the
    // technique itself.
    ASSERT_TRUE(shader->SelectTechnique(Shader::TECHNIQUE_DEFAULT));
    ASSERT_TRUE(m_renderer.ApplyPropertyToShader(&item->m_property, shader, false, nullptr, nullptr));
    const std::string prefix = "Effect " + std::to_string(shader->GetEffectValue()) + " ";
    // Quantity × 8 floats.
    EXPECT_TRUE(m_settings->Traced(prefix + "SetFloatArray Bones 96"));
    EXPECT_TRUE(m_settings->Traced(prefix + "SetMatrixTranspose World 64"));
    EXPECT_TRUE(m_settings->Traced(prefix + "SetMatrixTransposePointerArray Pair 128"));
    Platform::Gpu::NullGpuEffect& effect = Effect(shader);
    float value[32];
    ASSERT_TRUE(effect.GetValue(effect.GetParameterByName("Bones"), value, 96));
    // The last of the 24 floats, the end of the third bone, shows that the whole array arrived.
    EXPECT_EQ(value[23], 23.0f);
    ASSERT_TRUE(effect.GetValue(effect.GetParameterByName("World"), value, 64));
    // Transposed: row 0 column 1 of the stored matrix is row 1 column 0 of the source.
    EXPECT_EQ(value[1], 104.0f);
    EXPECT_EQ(value[4], 101.0f);
    ASSERT_TRUE(effect.GetValue(effect.GetParameterByName("Pair"), value, 128));
    // Index 17 is row 0, column 1 of the second matrix. Transposed, it is the source's row 1,
    // column 0: 100 + 16 + 4 = 120.
    EXPECT_EQ(value[16 + 1], 120.0f);
}

TEST_F(DrawTest, ATrailingRestorePassRunsWithoutGeometry)
{
    // The pass name counts in whatever mix of upper and lower case it is written. "Final" is the
    // counter-example: an ordinary second pass draws the geometry again.
    const struct
    {
        const char* last;
        uint32_t draws;
    } cases[] = {{"Restore", 1}, {"restore", 1}, {"rEsToRe", 1}, {"Final", 2}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.last);
        EffectDesc desc;
        desc.parameters.push_back(FloatParameter("Colour", "COLOR", 1, 4));
        desc.techniques.push_back(Technique("Default", {"P0", c.last}, {"Colour"}));
        Shader* shader = MakeShader("Two", desc);
        std::vector<RenderDrawItem> items = {
            {uint64_t(2) << 44, MakeDraw(MakeGeometry(), shader, {ItemModifier(1)}), 0}};
        m_settings->ClearTrace();
        m_renderer.DrawTree(items.data(), 1, nullptr, nullptr);
        EXPECT_EQ(Count("DrawIndexedPrimitive"), c.draws);
        const std::vector<std::string> trace = m_settings->GetTrace();
        const std::string effect = "Effect " + std::to_string(shader->GetEffectValue()) + " ";
        // The pass is still begun when it draws nothing, so its line must be in the trace with the
        // name as written in the effect.
        const auto second = std::find(trace.begin(), trace.end(), effect + "BeginPass 1 " + c.last);
        ASSERT_NE(second, trace.end());
        // The search starts at the second pass's own line, which leaves out the draw of P0. rfind
        // with position 0 tests whether a line starts with the text.
        const bool drawnInSecond = std::find_if(second, trace.end(),
                                                [](const std::string& line) {
                                                    return line.rfind("DrawIndexedPrimitive", 0) == 0;
                                                }) != trace.end();
        EXPECT_EQ(drawnInSecond, c.draws == 2);
    }
}

TEST_F(DrawTest, BlocksAreRecordedOnceAndReplayedUntilAChange)
{
    Shader* shader = MakeShader("Mesh", MeshEffect());
    ValueModifier* modifier = MakeModifier({{"COLOR", FORMAT_A32B32G32R32F, 0, FloatBytes({1, 2, 3, 4})}});
    DrawGeometry* drawGeometry = MakeDraw(MakeGeometry(), shader, {modifier});
    std::vector<RenderDrawItem> items = {{uint64_t(1) << 44, drawGeometry, 0}};
    const std::string effect = "Effect " + std::to_string(shader->GetEffectValue()) + " ";
    // The trace is not cleared in this test, so the counts below add up over the three frames and
    // the later draw.
    for (int frame = 0; frame < 3; ++frame)
    {
        m_renderer.DrawTree(items.data(), 1, nullptr, nullptr);
        NextFrame();
    }
    EXPECT_EQ(Count(effect + "BeginParameterBlock"), 1u);
    // The value is set while the block is recorded. The second and third frames bring it back by
    // applying the block and set nothing themselves.
    EXPECT_EQ(Count(effect + "SetValue Colour 16"), 1u);
    // Two is the least, for the second and third frames; whether the first also applies the block
    // it has just recorded is left open.
    EXPECT_GE(Count(effect + "ApplyParameterBlock"), 2u);
    EXPECT_EQ(Count("DrawIndexedPrimitive"), 3u);

    // A touched modifier makes the recorded block out of date, so the next draw must record a
    // second one, and the effect must end up holding the new colour.
    modifier->Set(0, FloatBytes({5, 6, 7, 8}));
    m_renderer.DrawTree(items.data(), 1, nullptr, nullptr);
    EXPECT_EQ(Count(effect + "BeginParameterBlock"), 2u);
    Platform::Gpu::NullGpuEffect& null = Effect(shader);
    float colour[4];
    ASSERT_TRUE(null.GetValue(null.GetParameterByName("Colour"), colour, 16));
    EXPECT_EQ(colour[3], 8.0f);
    // The old block went with the change.
    EXPECT_EQ(null.GetBlockCount(), 1u);
}

TEST_F(DrawTest, PropertyAndStreamFailuresSkipTheDraw)
{
    Shader* shader = MakeShader("Mesh", MeshEffect());
    Geometry* geometry = MakeGeometry();
    std::vector<RenderDrawItem> items = {
        {uint64_t(1) << 44, MakeDraw(geometry, shader, {ItemModifier(1)}), 0}};
    // A stream that lost its contents is not drawn from.
    geometry->GetStream(1)->SetStatus(BUFFER_STATUS_NO_DEVICE_SIDE);
    m_renderer.DrawTree(items.data(), 1, nullptr, nullptr);
    EXPECT_EQ(Count("DrawIndexedPrimitive"), 0u);
    // The skip leaves no trace on the item: once the stream is valid again, the same item draws
    // with no new property or shader.
    geometry->GetStream(1)->MarkValid();
    m_renderer.DrawTree(items.data(), 1, nullptr, nullptr);
    EXPECT_EQ(Count("DrawIndexedPrimitive"), 1u);

    Common::CLogCapture log;
    // A null draw geometry, and below it one that was not given a geometry by Init, must each end
    // in a log line and not in a crash.
    m_renderer.DrawPrimitives(nullptr);
    EXPECT_TRUE(log.Contains("Null drawgeometry "));
    DrawGeometry orphan;
    m_renderer.DrawIndexedPrimitives(&orphan);
    EXPECT_TRUE(log.Contains("Null geometry"));
}

TEST_F(DrawTest, PassTargetsAreBoundAndClearedFromTheScript)
{
    auto texture = std::make_unique<Texture>();
    texture->m_desc.SetName("Glow");
    texture->m_pRef = MakeTexture(BBF_RESOURCE_2D, BUFFER_ACCESS_RENDERTARGET, FORMAT_A8R8G8B8, 16, 16);
    // The pass knows its target by a key, so the texture has to be registered with the renderer
    // before DrawTree can bind it.
    m_renderer.AddRenderTarget(texture.get(), false, false, false);
    // Starts from a target other than Glow, so that the binding seen after the draw is the work of
    // the pass.
    ASSERT_TRUE(m_renderer.SetRenderTarget(nullptr, false, 0, false));

    EffectDesc desc = MeshEffect();
    Platform::Gpu::EffectParameterDesc clear = FloatParameter("GlowClear", "", 1, 4);
    // Red with full alpha. As a Direct3D colour of alpha, red, green and blue bytes this is the
    // 0xFFFF0000 expected in the trace.
    clear.initial = FloatBytes({1, 0, 0, 1});
    desc.parameters.push_back(clear);
    Platform::Gpu::EffectParameterDesc target;
    // The script names the target through a texture parameter, and that name must equal the one
    // given to the texture above, as the key comes from it.
    target.name = "Glow";
    target.parameterClass = Platform::Gpu::EffectClass::Object;
    target.type = Platform::Gpu::EffectType::Texture;
    desc.parameters.push_back(target);
    // Has to happen before MakeShader, since the pass records are filled when the shader receives
    // its effect. The script asks for no depth clear, so clearDepth must stay false.
    desc.techniques[0].passes[0].annotations.push_back(
        {"Script", Platform::Gpu::EffectType::String,
         "RenderColorTarget0=Glow;Clear=Color;ClearSetColor=GlowClear;"});
    Shader* shader = MakeShader("Glowing", desc);
    const ShaderPassRecord& pass = shader->GetTechniqueRecord(0).passes[0];
    EXPECT_TRUE(pass.hasTarget);
    EXPECT_EQ(pass.targetKey, Renderer::GetRenderTargetKey(texture.get()));
    EXPECT_TRUE(pass.clearColour);
    EXPECT_FALSE(pass.clearDepth);

    std::vector<RenderDrawItem> items = {
        {uint64_t(1) << 44, MakeDraw(MakeGeometry(), shader, {ItemModifier(1)}), 0}};
    m_settings->ClearTrace();
    m_renderer.DrawTree(items.data(), 1, nullptr, nullptr);
    // DrawTree leaves the pass's target bound after it has finished, while the viewport is put
    // back.
    EXPECT_EQ(m_renderer.GetCurrentRenderTarget(), 1u);
    EXPECT_TRUE(m_settings->Traced("Clear 1 0xFFFF0000"));
    // The full-target binding saved the viewport; the end of the step put it back.
    EXPECT_FALSE(m_renderer.IsViewportSaved());
    EXPECT_EQ(Count("DrawIndexedPrimitive"), 1u);
    // The texture is a local and is gone before TearDown runs, so the renderer is moved off it
    // first.
    ASSERT_TRUE(m_renderer.SetRenderTarget(nullptr, false, 0, false));
}

TEST_F(DrawTest, DeviceReadsFromAnotherThreadAreRefused)
{
    // One element of four 32-bit floats, so the buffer and the update block are 16 bytes each.
    BufferReference* buffer = MakeStream(BBF_RESOURCE_VERTEXBUFFER, FORMAT_A32B32G32R32F, 1);
    BufferUpdatePtr block = AllocateBufferUpdate(buffer, 16);
    // A filling that is not zero lets the test see that the refused read cleared the block: byte
    // 15 goes from 0xAB to 0.
    std::memset(block->data, 0xAB, 16);
    Common::CLogCapture log;
    bool read = true;
    // The lambda writes read by reference. The join below must come before the check, or two
    // threads would touch the variable at once.
    std::thread other([&] { read = m_renderer.RetrieveDeviceData(*block); });
    other.join();
    EXPECT_FALSE(read);
    EXPECT_TRUE(log.Contains("Uncorrect thread for RetrieveDeviceData"));
    EXPECT_EQ(block->data[15], 0);
    // Drops the first message, so that the last check speaks only of the read made on the test's
    // own thread.
    log.Clear();
    EXPECT_TRUE(m_renderer.RetrieveDeviceData(*block));
    EXPECT_FALSE(log.Contains("Uncorrect thread"));
}
} // namespace
} // namespace RenderTest

// How a render step's items reach the device: techniques per geometry kind, step shaders,
// user-instanced properties with their own rows, the step's camera, textures, and the
// parameter-block pairs going back to their pool.
#include <gtest/gtest.h>

#include <cstring>

#include "Common/Crc32.h"
#include "DrawTestSupport.h"
#include "Support/LogCapture.h"
#include "ZorRenderer/Camera.h"
#include "ZorRenderer/DX9/ParameterBlock.h"
#include "ZorRenderer/LinkState.h"
#include "ZorRenderer/TreeWorker.h"

namespace RenderTest
{
namespace
{
using Platform::Gpu::EffectDesc;
using Platform::Gpu::EffectType;

// Builds an effect with a single four-float parameter, "Tint" of semantic COLOR, and one
// single-pass technique per given name. Every technique also lists "Row" and "Base" as used,
// though only the instancing test adds parameters with those names.
EffectDesc TintEffect(std::vector<std::string> techniques)
{
    EffectDesc desc;
    desc.parameters.push_back(FloatParameter("Tint", "COLOR", 1, 4));
    for (const std::string& name : techniques)
        desc.techniques.push_back(Technique(name, {"P0"}, {"Tint", "Row", "Base"}));
    return desc;
}

class DrawRunTest : public DrawFixture
{
protected:
    // One COLOR row of four floats. The red value is what tells one modifier's data from
    // another's.
    ValueModifier* Tint(float red)
    {
        return MakeModifier({{"COLOR", FORMAT_A32B32G32R32F, 0, FloatBytes({red, 0, 0, 1})}});
    }
    // The start of the trace lines of one shader's effect. The closing space matters: without it
    // "Effect 1" would also match the lines of "Effect 12".
    std::string Prefix(Shader* shader) const
    {
        return "Effect " + std::to_string(shader->GetEffectValue()) + " ";
    }
};

TEST_F(DrawRunTest, SkinnedGeometriesDrawWithTheSkinnedTechniqueWhenThereIsOne)
{
    // The skinned technique needs both a skinned geometry and a shader that has it. With either
    // missing the draw falls back to "Default", so the third case still draws.
    const struct
    {
        bool skinnedGeometry;
        bool hasSkinned;
        const char* technique;
    } cases[] = {{false, true, "Default"}, {true, true, "Skinned"}, {true, false, "Default"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.technique);
        Shader* shader =
            MakeShader("Mesh", TintEffect(c.hasSkinned ? std::vector<std::string>{"Default", "Skinned"}
                                                       : std::vector<std::string>{"Default"}));
        Geometry* geometry = c.skinnedGeometry ? MakeSkinnedGeometry() : MakeGeometry();
        EXPECT_EQ(geometry->IsSkinned(), c.skinnedGeometry);
        std::vector<RenderDrawItem> items = {{uint64_t(1) << 44, MakeDraw(geometry, shader, {Tint(1)}), 0}};
        // Each case expects exactly one draw, so the lines of the case before must go first.
        m_settings->ClearTrace();
        m_renderer.DrawTree(items.data(), 1, nullptr, nullptr);
        EXPECT_TRUE(m_settings->Traced(Prefix(shader) + "Begin " + c.technique));
        EXPECT_EQ(Count("DrawIndexedPrimitive"), 1u);
    }
}

TEST_F(DrawRunTest, ASkinnedBatchAfterAPlainOneGetsItsOwnPassLoop)
{
    Shader* shader = MakeShader("Mesh", TintEffect({"Default", "Skinned"}));
    // All three items share a shader and have ascending keys, the two plain geometries first. Only
    // the kind of geometry can split the batch, since the tints differ between all three.
    std::vector<RenderDrawItem> items = {
        {uint64_t(1) << 44 | uint64_t(1) << 12, MakeDraw(MakeGeometry(), shader, {Tint(1)}), 0},
        {uint64_t(1) << 44 | uint64_t(2) << 12, MakeDraw(MakeGeometry(), shader, {Tint(2)}), 0},
        {uint64_t(1) << 44 | uint64_t(3) << 12, MakeDraw(MakeSkinnedGeometry(), shader, {Tint(3)}), 0},
    };
    m_settings->ClearTrace();
    m_renderer.DrawTree(items.data(), 3, nullptr, nullptr);
    const std::vector<std::string> trace = m_settings->GetTrace();
    std::vector<std::string> begins;
    // rfind with position 0 matches only at the start of the line, so this keeps the lines that
    // open a pass loop of this effect. The prefix is cut off, leaving "Begin Default" or "Begin
    // Skinned".
    for (const std::string& line : trace)
        if (line.rfind(Prefix(shader) + "Begin ", 0) == 0)
            begins.push_back(line.substr(Prefix(shader).size()));
    // Three draws but two pass loops: the plain items share the first despite their different
    // tints, and the skinned one opens the second.
    ASSERT_EQ(begins.size(), 2u);
    EXPECT_EQ(begins[0].rfind("Begin Default", 0), 0u);
    EXPECT_EQ(begins[1].rfind("Begin Skinned", 0), 0u);
    EXPECT_EQ(Count("DrawIndexedPrimitive"), 3u);
}

TEST_F(DrawRunTest, ImmediateDrawsUseTheDefaultTechnique)
{
    // "Skinned" comes first in the list, so a draw that simply took technique 0 would fail the
    // check below.
    Shader* shader = MakeShader("Quad", TintEffect({"Skinned", "Default"}));
    DrawGeometry* draw = MakeDraw(MakeGeometry(false), shader, {Tint(1)});
    // Leaves the skinned technique selected, so the immediate draw has to switch to the default
    // one itself rather than inherit the selection.
    ASSERT_TRUE(shader->SelectTechnique(Shader::TECHNIQUE_SKINNED));
    m_renderer.RenderImmediate(draw, nullptr);
    EXPECT_TRUE(m_settings->Traced(Prefix(shader) + "Begin Default"));
    EXPECT_EQ(Count("DrawPrimitive 4 0 4"), 1u);
    // The capture starts after the valid draw. A null draw geometry and one without a shader must
    // each come back with a log message instead of being dereferenced.
    Common::CLogCapture log;
    m_renderer.RenderImmediate(nullptr, nullptr);
    EXPECT_TRUE(log.Contains("Null draw geometry"));
    DrawGeometry unshaded;
    m_renderer.RenderImmediate(&unshaded, nullptr);
    EXPECT_TRUE(log.Contains("Null shader"));
}

TEST_F(DrawRunTest, StepShadersDrawTheItemsWhoseShadersDoNotTakeThem)
{
    Shader* step = MakeShader("Depth", TintEffect({"Default"}));
    Shader* plain = MakeShader("Mesh", TintEffect({"Default"}));
    EffectDesc own = TintEffect({"Default"});
    Platform::Gpu::EffectParameterDesc ignore = FloatParameter("IgnoreStepShader", "", 1, 1);
    // FloatParameter gives a float, so the type is changed to Boolean here; the first initial
    // value, 1, makes it true. The shader reports this through IgnoresStepShader.
    ignore.type = EffectType::Boolean;
    ignore.initial = {1, 0, 0, 0};
    own.parameters.push_back(ignore);
    Shader* independent = MakeShader("Water", own);
    EXPECT_TRUE(independent->IgnoresStepShader());
    std::vector<RenderDrawItem> items = {
        {uint64_t(1) << 44, MakeDraw(MakeGeometry(), plain, {Tint(1)}), 0},
        {uint64_t(2) << 44, MakeDraw(MakeGeometry(), independent, {Tint(2)}), 0},
    };
    m_renderer.DrawTree(items.data(), 2, nullptr, step);
    // The step shader replaces the plain item's shader, which never begins, while the independent
    // item keeps its own. Both items are still drawn, hence two draws in all.
    EXPECT_EQ(Count(Prefix(step) + "Begin "), 1u);
    EXPECT_EQ(Count(Prefix(plain) + "Begin "), 0u);
    EXPECT_EQ(Count(Prefix(independent) + "Begin "), 1u);
    EXPECT_EQ(Count("DrawIndexedPrimitive"), 2u);
}

TEST_F(DrawRunTest, UserInstancedPropertiesDrawTheirOwnRows)
{
    EffectDesc desc = TintEffect({"Default", "Instanced"});
    desc.parameters.push_back(FloatParameter("Row", "ROW", 1, 4));
    // The annotation goes on the parameter just pushed, so it must directly follow its push_back.
    // It marks "Row", and "Base" below, as data read from the instance rows.
    desc.parameters.back().annotations.push_back({"InstanceData", EffectType::Boolean, "", 1, 0});
    desc.parameters.push_back(FloatParameter("Base", "BASE", 1, 1));
    desc.parameters.back().annotations.push_back({"InstanceData", EffectType::Boolean, "", 1, 0});
    Shader* shader = MakeShader("Particles", desc);
    // "BASE" is shared by every instance; the instanced modifier's "ROW" has a row per instance.
    ValueModifier* shared = MakeModifier({{"COLOR", FORMAT_A32B32G32R32F, 0, FloatBytes({1, 1, 1, 1})},
                                          {"BASE", FORMAT_R32F, 0, FloatBytes({9})}});
    // The trailing true makes ROW a value with a row per instance. BASE above lacks it and stays a
    // single value for all instances.
    ValueModifier* particles =
        MakeModifier({{"ROW", FORMAT_A32B32G32R32F, 0, FloatBytes({1, 0, 0, 0}), true}});
    particles->m_instanced = true;
    particles->m_maxQuantity = 4;
    DrawGeometry* draw = MakeDraw(MakeGeometry(), shader, {shared, particles});
    Property& property = draw->m_property;
    // Asking for 3 instances returns 4, the modifier's m_maxQuantity: the result is the room in
    // the buffer, not the number drawn.
    ASSERT_EQ(property.SetQuantity(3), 4u);
    BufferReference* own = property.GetInstanceBuffer();
    // Only ROW is in the property's own buffer: four floats of 4 bytes make 16. BASE joins it
    // later, in the shader's row.
    ASSERT_EQ(own->GetStride(), 16u);
    ASSERT_TRUE(m_renderer.CreateDeviceBuffer(own));
    // Rows 1 and 2 as the particle system would have written them.
    for (int row = 1; row < 3; ++row)
    {
        // Row 1 starts with 2 and row 2 with 3. Row 0 is not written here and keeps the modifier's
        // own 1, so each row's first float is its index plus one.
        const float values[4] = {float(row + 1), 0, 0, 0};
        std::memcpy(own->GetSystemData() + row * 16, values, 16);
    }
    std::vector<RenderDrawItem> items = {{uint64_t(1) << 44, draw, 0}};
    m_renderer.DrawTree(items.data(), 1, nullptr, nullptr);
    // In Direct3D 9 the high bit 0x40000000 marks indexed data and the low bits hold the instance
    // count: 3 as requested, not the 4 there is room for.
    EXPECT_TRUE(m_settings->Traced("SetStreamSourceFreq 0 0x40000003"));
    EXPECT_EQ(Count("DrawIndexedPrimitive"), 1u);
    BufferReference* rows = shader->GetInstanceBuffer();
    ASSERT_NE(rows, nullptr);
    // The shader's row: ROW then BASE.
    ASSERT_EQ(rows->GetStride(), 20u);
    // Reads what reached the device rather than the system copy, so the upload is checked as well.
    const std::vector<uint8_t>& bytes = *Device().GetBufferBytes(rows->m_deviceBuffer);
    for (int row = 0; row < 3; ++row)
    {
        // Floats 0 to 3 are ROW and float 4 is BASE, 20 bytes in all. The single BASE value 9 must
        // be repeated in each of the three rows.
        float values[5];
        std::memcpy(values, bytes.data() + row * 20, 20);
        EXPECT_EQ(values[0], float(row + 1)) << row;
        EXPECT_EQ(values[4], 9.0f) << row;
    }
}

// Remembers the camera of the application that wrote it.
class CameraSeer : public ValueModifier
{
public:
    using ValueModifier::ValueModifier;
    // Notes the camera first, then lets the base class write the values as usual, so the draw
    // itself is unchanged. A later application overwrites the note.
    bool ApplyToBuffer(PropertyApplyContext& context, int buffer) override
    {
        seen = context.camera;
        return ValueModifier::ApplyToBuffer(context, buffer);
    }
    // Not owned; stays null until the modifier is first applied.
    PropertyModifier* seen = nullptr;
};

// Not derived from Camera: its class id alone makes it count as one.
class CameraModifier : public ValueModifier
{
public:
    using ValueModifier::ValueModifier;
    uint32_t GetClassId() const override { return Common::MakeClassId("ZorRenderer::Camera"); }
};

TEST_F(DrawRunTest, TheStepsCameraIsTheCameraOfItsDraws)
{
    Shader* shader = MakeShader("Mesh", TintEffect({"Default"}));
    auto* seer = new CameraSeer(
        std::vector<ValueModifier::Value>{{"COLOR", FORMAT_A32B32G32R32F, 0, FloatBytes({1, 0, 0, 1})}});
    seer->AddRef();
    m_modifiers.emplace_back(seer);
    auto* camera = new CameraModifier(std::vector<ValueModifier::Value>{});
    camera->AddRef();
    m_modifiers.emplace_back(camera);
    // The step's owner has neither geometry nor shader and is never drawn; it only carries the
    // property that holds the camera. The camera is its second modifier, so it has to be searched
    // for.
    DrawGeometry* stepOwner = MakeDraw(nullptr, nullptr, {Tint(0), camera});
    std::vector<RenderDrawItem> items = {{uint64_t(1) << 44, MakeDraw(MakeGeometry(), shader, {seer}), 0}};
    m_renderer.DrawTree(items.data(), 1, &stepOwner->m_property, nullptr);
    EXPECT_EQ(seer->seen, camera);
    // The step's camera is set only while its tree is drawn and does not leak into later draws.
    EXPECT_EQ(m_renderer.GetCamera(), nullptr);
}

TEST_F(DrawRunTest, TexturesBindWhenTheirReferenceIsReady)
{
    EffectDesc desc = TintEffect({"Default"});
    Platform::Gpu::EffectParameterDesc slot;
    slot.name = "DiffuseMap";
    slot.parameterClass = Platform::Gpu::EffectClass::Object;
    slot.type = EffectType::Texture;
    desc.parameters.push_back(slot);
    // The technique must list the slot as used, as TintEffect names only its own three parameters.
    desc.techniques[0].usedParameters.push_back("DiffuseMap");
    Shader* shader = MakeShader("Mesh", desc);
    Texture texture;
    texture.m_desc.SetName("DiffuseMap");
    texture.m_pRef = MakeTexture(BBF_RESOURCE_2D, BUFFER_ACCESS_STATIC, FORMAT_A8R8G8B8, 4, 4);
    ValueModifier* textured = Tint(1);
    textured->m_pTexture = &texture;
    DrawGeometry* draw = MakeDraw(MakeGeometry(), shader, {textured});
    // ApplyPropertyToShader is called directly here, without DrawTree, so the test selects the
    // technique itself.
    ASSERT_TRUE(shader->SelectTechnique(0));
    Platform::Gpu::NullGpuEffect& effect = Effect(shader);
    const Platform::Gpu::EffectHandle parameter = effect.GetParameterByName("DiffuseMap");
    // A texture that is not ready is no failure: the call succeeds and binds 0 to the slot. Once
    // the reference is marked valid, the same call binds its device texture.
    ASSERT_TRUE(m_renderer.ApplyPropertyToShader(&draw->m_property, shader, false, nullptr, nullptr));
    EXPECT_EQ(effect.GetBoundTexture(parameter), 0u);
    EXPECT_TRUE(m_settings->Traced(Prefix(shader) + "SetTexture DiffuseMap 0"));
    texture.m_pRef->MarkValid();
    ASSERT_TRUE(m_renderer.ApplyPropertyToShader(&draw->m_property, shader, false, nullptr, nullptr));
    // Without this check the next one would also pass if both handles were 0.
    EXPECT_NE(effect.GetBoundTexture(parameter), 0u);
    EXPECT_EQ(effect.GetBoundTexture(parameter), texture.m_pRef->m_deviceTexture);
}

TEST_F(DrawRunTest, BlockPairsGoBackToTheirPool)
{
    // The count is shared by the whole process, so the test compares with its value at the start
    // rather than with 0.
    const size_t before = ParameterBlock::GetInUseCount();
    Shader* first = MakeShader("Mesh", TintEffect({"Default"}));
    EffectDesc other = TintEffect({"Default"});
    // The extra parameter gives the second shader a different layout, so it cannot share the first
    // one's pair.
    other.parameters.push_back(FloatParameter("Extra", "EXTRA", 1, 1));
    other.techniques[0].usedParameters.push_back("Extra");
    Shader* second = MakeShader("Other", other);
    DrawGeometry* draw = MakeDraw(MakeGeometry(), first, {Tint(1)});
    Property& property = draw->m_property;
    ASSERT_TRUE(first->SelectTechnique(0));
    ASSERT_TRUE(second->SelectTechnique(0));
    ASSERT_TRUE(m_renderer.ApplyPropertyToShader(&property, first, true, nullptr, nullptr));
    ASSERT_TRUE(m_renderer.ApplyPropertyToShader(&property, second, true, nullptr, nullptr));
    // One pair per shader layout.
    EXPECT_EQ(ParameterBlock::GetInUseCount(), before + 2);
    EXPECT_EQ(Effect(first).GetBlockCount(), 1u);
    // An update that rewrites the constants drops the recorded block.
    static_cast<ValueModifier*>(property.GetModifier(0))->Set(0, FloatBytes({2, 0, 0, 1}));
    // One update drops the recorded blocks of both shaders, as both were recorded from the old
    // tint.
    m_renderer.UpdateProperty(&property, 0.016f, 1.0f, nullptr);
    EXPECT_EQ(Effect(first).GetBlockCount(), 0u);
    EXPECT_EQ(Effect(second).GetBlockCount(), 0u);
    // The pairs return to the pool only through this call, which takes the property's device map;
    // the count is then back at its start.
    Renderer::ReleaseParameterBlocks(property.GetDeviceMap());
    EXPECT_EQ(ParameterBlock::GetInUseCount(), before);
}
TEST_F(DrawRunTest, APropertyUpdateWithAClassIdAppliesOnlyThatClassForItsDrawItem)
{
    Shader* shader = MakeShader("Mesh", TintEffect({"Default"}));
    ValueModifier* tint = Tint(1);
    ValueModifier* other = Tint(2);
    other->m_classId = 0x5678u;
    DrawGeometry* draw = MakeDraw(MakeGeometry(), shader, {tint, other});
    const RenderDrawItem item{uint64_t(3) << 44, draw, 0x5678u};
    m_renderer.UpdateProperty(&draw->m_property, 0.016f, 1.0f, nullptr, &item, 0x5678u);
    // The class id filters the modifiers: tint, of another class, is not applied at all.
    EXPECT_EQ(tint->m_applies, 0);
    // An assertion, because m_lastItem says something only after at least one application.
    ASSERT_GT(other->m_applies, 0);
    EXPECT_EQ(other->m_lastItem.key, item.key);
    EXPECT_EQ(other->m_lastItem.owner, draw);
    // Class id 0: every modifier.
    tint->Set(0, FloatBytes({3, 0, 0, 1}));
    other->Set(0, FloatBytes({4, 0, 0, 1}));
    // The filtered update has already applied this modifier, so the second update is measured from
    // here; tint is still at 0.
    const int before = other->m_applies;
    m_renderer.UpdateProperty(&draw->m_property, 0.016f, 1.0f, nullptr);
    EXPECT_GT(tint->m_applies, 0);
    EXPECT_GT(other->m_applies, before);
}
TEST_F(DrawRunTest, PropertyUpdatesOfLinkStatesApplyTheClassOfEachStatesValue)
{
    Shader* shader = MakeShader("Mesh", TintEffect({"Default"}));
    ValueModifier* tints[2] = {Tint(1), Tint(2)};
    ValueModifier* others[2] = {Tint(3), Tint(4)};
    std::vector<LinkState> states(2);
    // Each state gets one node whose draw has a modifier of the default class and one of class
    // 0x5678, so the counts show which classes were applied.
    for (int i = 0; i < 2; ++i)
    {
        others[i]->m_classId = 0x5678u;
        Node node;
        node.drawGeometry = MakeDraw(MakeGeometry(), shader, {tints[i], others[i]});
        states[size_t(i)].nodes.Add(node);
    }
    Camera camera;
    std::atomic<uint32_t> stateWord{1};
    Common::CMutex lock;
    // The second state has no value: all of its modifiers.
    UpdatePropertyWorker worker(camera, {0x5678u}, &states, &stateWord, &lock, 0.5f, 2.0f);
    // Called directly on the test's thread, so the counts can be read as soon as it returns.
    EXPECT_TRUE(worker.DoWork(m_renderer));
    EXPECT_EQ(tints[0]->m_applies, 0);
    EXPECT_GT(others[0]->m_applies, 0);
    EXPECT_EQ(others[0]->m_lastItem.owner, states[0].nodes[0].drawGeometry);
    // The worker makes the item itself: the owner is the node's draw geometry, the value is the
    // one listed for that state, and the key is not 0.
    EXPECT_EQ(others[0]->m_lastItem.value, 0x5678u);
    EXPECT_NE(others[0]->m_lastItem.key, 0u);
    // The value list has one entry for two states, so the second state is updated without a filter
    // and both of its modifiers are applied.
    EXPECT_GT(tints[1]->m_applies, 0);
    EXPECT_GT(others[1]->m_applies, 0);
}
} // namespace
} // namespace RenderTest

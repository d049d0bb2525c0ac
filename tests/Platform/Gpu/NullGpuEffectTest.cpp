// The null device's effects: lookups by name and semantic, used-by-technique, setters in
// memory, the begin / pass / commit / end order, parameter blocks as replayed writes, and the
// checks of stream and draw bindings.
#include <gtest/gtest.h>

#include <cstring>

#include "Platform/Gpu/NullGpu.h"
#include "Platform/Gpu/NullGpuDevice.h"
#include "Platform/Gpu/NullGpuEffect.h"

namespace
{
using namespace Platform::Gpu;

// Four 4-byte floats give the 16 bytes that setters and getters are checked against. World is also
// built from this and then overrides the class, rows and size.
EffectParameterDesc Vector4(const char* name, const char* semantic)
{
    EffectParameterDesc parameter;
    parameter.name = name;
    parameter.semantic = semantic;
    parameter.parameterClass = EffectClass::Vector;
    parameter.columns = 4;
    parameter.bytes = 16;
    return parameter;
}

EffectPassDesc Pass(const char* name)
{
    EffectPassDesc pass;
    pass.name = name;
    return pass;
}

// Order matters: handles count from 1, so Tint is 1, Fog is 2 and World is 3, and the tests use
// these numbers directly. Zero means not found.
EffectDesc TwoTechniques()
{
    EffectDesc desc;
    desc.parameters.push_back(Vector4("Tint", "COLOR"));
    desc.parameters.push_back(Vector4("Fog", "FOGCOLOR"));
    EffectParameterDesc matrix = Vector4("World", "WORLD");
    matrix.parameterClass = EffectClass::MatrixRows;
    matrix.rows = 4;
    // 4 rows of 4 floats take 64 bytes, replacing the 16 copied from the vector.
    matrix.bytes = 64;
    desc.parameters.push_back(matrix);
    desc.techniques.push_back({"Default", {Pass("P0"), Pass("P1")}, {"Tint", "World"}});
    desc.techniques.push_back({"Skinned", {Pass("P0")}, {"Fog"}});
    return desc;
}

// Each test gets a new effect, so values, blocks and an open Begin don't carry over to the next
// test.
class NullGpuEffectTest : public ::testing::Test
{
protected:
    NullGpuEffectTest()
        : m_settings(std::make_shared<NullGpuSettings>()), m_effect(m_settings, TwoTechniques(), 7)
    {
        // Tracing is off by default, and the pass test looks for a traced line.
        m_settings->EnableTrace();
    }
    // Declared before the effect because members are initialised in declaration order and the
    // effect's constructor takes these settings.
    std::shared_ptr<NullGpuSettings> m_settings;
    NullGpuEffect m_effect;
};

TEST_F(NullGpuEffectTest, ParametersAreFoundByNameOrSemantic)
{
    EXPECT_EQ(m_effect.GetParameterByName("Fog"), 2u);
    EXPECT_EQ(m_effect.GetParameterBySemantic("FOGCOLOR"), 2u);
    EXPECT_EQ(m_effect.GetParameterByName("FOGCOLOR"), 0u);
    EXPECT_EQ(m_effect.GetParameterBySemantic(""), 0u);
    // Three parameters give handles 1 to 3, so 4 is the first one past the end.
    EXPECT_EQ(m_effect.GetParameterDesc(4), nullptr);
    const EffectHandle skinned = m_effect.GetTechniqueByName("Skinned");
    EXPECT_TRUE(m_effect.IsParameterUsed(2, skinned));
    EXPECT_FALSE(m_effect.IsParameterUsed(1, skinned));
    EXPECT_TRUE(m_effect.IsParameterUsed(1, m_effect.GetTechniqueByName("Default")));
    // Lookup is case-sensitive.
    EXPECT_EQ(m_effect.GetTechniqueByName("default"), 0u);
}

TEST_F(NullGpuEffectTest, SettersWriteMemoryAndRefuseWhatDoesNotFit)
{
    const float tint[4] = {1, 2, 3, 4};
    EXPECT_TRUE(m_effect.SetValue(1, tint, 16));
    // Sixteen floats, so the same buffer can take the whole matrix below.
    float read[16] = {};
    ASSERT_TRUE(m_effect.GetValue(1, read, 16));
    EXPECT_EQ(read[3], 4.0f);
    // The source array holds only 16 bytes, so the size must be refused before anything is copied.
    EXPECT_FALSE(m_effect.SetValue(1, tint, 20));
    EXPECT_FALSE(m_effect.SetValue(9, tint, 4));
    EXPECT_FALSE(m_effect.GetValue(1, read, 17));

    float matrix[16];
    for (int i = 0; i < 16; ++i)
        matrix[i] = float(i);
    ASSERT_TRUE(m_effect.SetMatrixTranspose(3, matrix));
    ASSERT_TRUE(m_effect.GetValue(3, read, 64));
    // Transposing swaps row and column: element 1 comes from source element 4, element 4 from
    // source element 1, and corner 15 stays put.
    EXPECT_EQ(read[1], 4.0f);
    EXPECT_EQ(read[4], 1.0f);
    EXPECT_EQ(read[15], 15.0f);
    const float* pointers[2] = {matrix, matrix};
    // Two matrices need 128 bytes, but World holds 64.
    EXPECT_FALSE(m_effect.SetMatrixTransposePointerArray(3, pointers, 2));
}

TEST_F(NullGpuEffectTest, PassesFollowBeginPassCommitEnd)
{
    uint32_t passes = 0;
    EXPECT_FALSE(m_effect.CommitChanges());
    ASSERT_TRUE(m_effect.Begin(passes, FX_DONOTSAVESTATE));
    // No technique was set, so Begin takes the first, Default, with its two passes.
    EXPECT_EQ(passes, 2u);
    // The technique is locked between Begin and End; the same call succeeds once End has run.
    EXPECT_FALSE(m_effect.SetTechnique(m_effect.GetTechniqueByName("Skinned")));
    EXPECT_FALSE(m_effect.BeginPass(2));
    ASSERT_TRUE(m_effect.BeginPass(1));
    EXPECT_FALSE(m_effect.BeginPass(0));
    EXPECT_TRUE(m_effect.CommitChanges());
    // End is refused while a pass is open, and the refusal leaves that pass open for EndPass to
    // close.
    EXPECT_FALSE(m_effect.End());
    EXPECT_TRUE(m_effect.EndPass());
    EXPECT_TRUE(m_effect.End());
    EXPECT_TRUE(m_settings->Traced("Effect 7 BeginPass 1 P1"));
    ASSERT_TRUE(m_effect.SetTechnique(m_effect.GetTechniqueByName("Skinned")));
    ASSERT_TRUE(m_effect.Begin(passes, 0));
    EXPECT_EQ(passes, 1u);
}

TEST_F(NullGpuEffectTest, BlocksReplayTheWritesTheyRecorded)
{
    const float first[4] = {1, 1, 1, 1};
    const float second[4] = {2, 2, 2, 2};
    ASSERT_TRUE(m_effect.BeginParameterBlock());
    // Blocks don't nest. The refused call leaves the first recording running, so both writes below
    // still land in it.
    EXPECT_FALSE(m_effect.BeginParameterBlock());
    m_effect.SetValue(1, first, 16);
    m_effect.SetTexture(2, 42);
    const ParameterBlockHandle block = m_effect.EndParameterBlock();
    ASSERT_NE(block, 0u);
    EXPECT_EQ(m_effect.GetBlockWriteCount(block), 2u);
    // Writes after the block are not part of it.
    m_effect.SetValue(1, second, 16);
    m_effect.SetTexture(2, 0);
    ASSERT_TRUE(m_effect.ApplyParameterBlock(block));
    float read[4];
    m_effect.GetValue(1, read, 16);
    // Tint held 2 before the replay, so reading 1 shows that the recorded value was written back.
    EXPECT_EQ(read[0], 1.0f);
    EXPECT_EQ(m_effect.GetBoundTexture(2), 42u);
    EXPECT_TRUE(m_effect.DeleteParameterBlock(block));
    EXPECT_FALSE(m_effect.ApplyParameterBlock(block));
    EXPECT_FALSE(m_effect.DeleteParameterBlock(block));
    // With no recording open there is no block to return, hence 0.
    EXPECT_EQ(m_effect.EndParameterBlock(), 0u);
}

TEST(NullGpuDrawTest, DrawsNeedTheirBindingsInsideTheBuffers)
{
    auto settings = std::make_shared<NullGpuSettings>();
    NullGpuSystem system(settings);
    PresentParameters parameters;
    parameters.width = 8;
    parameters.height = 8;
    std::unique_ptr<IGpuDevice> device = system.CreateDevice(0, DeviceType::Hardware, nullptr, 0, parameters);
    ASSERT_TRUE(device->BeginScene());
    const BufferHandle vertices = device->CreateBuffer({BufferKind::Vertex, 64, 0, MemoryPool::Managed});
    const BufferHandle indices = device->CreateBuffer({BufferKind::Index16, 12, 0, MemoryPool::Managed});
    EXPECT_FALSE(device->DrawIndexedPrimitive(PRIMITIVE_TRIANGLELIST, 0, 0, 4, 0, 1));
    EXPECT_FALSE(device->SetStreamSource(0, indices, 0, 16));
    // Offset 65 lies past the end of the 64-byte buffer.
    EXPECT_FALSE(device->SetStreamSource(0, vertices, 65, 16));
    ASSERT_TRUE(device->SetStreamSource(0, vertices, 0, 16));
    EXPECT_FALSE(device->SetIndices(vertices));
    ASSERT_TRUE(device->SetIndices(indices));
    // Six 16-bit indices: two triangles fit, three do not; a strip of four fits.
    EXPECT_TRUE(device->DrawIndexedPrimitive(PRIMITIVE_TRIANGLELIST, 0, 0, 4, 0, 2));
    // Starting at index 1, two triangles need indices 1 to 6, but the last one is 5.
    EXPECT_FALSE(device->DrawIndexedPrimitive(PRIMITIVE_TRIANGLELIST, 0, 0, 4, 1, 2));
    // A strip of n triangles reads n + 2 indices, so four use exactly six.
    EXPECT_TRUE(device->DrawIndexedPrimitive(PRIMITIVE_TRIANGLESTRIP, 0, 0, 4, 0, 4));
    EXPECT_FALSE(device->DrawIndexedPrimitive(PRIMITIVE_INVALID, 0, 0, 4, 0, 1));
    // The cast is unchecked at run time and relies on the null system having created this device.
    auto& null = static_cast<NullGpuDevice&>(*device);
    // Refused draws aren't counted: of the four indexed draws since the stream was bound, two
    // passed.
    EXPECT_EQ(null.GetDrawCount(), 2u);
    ASSERT_TRUE(device->SetStreamSourceFreq(1, STREAMSOURCE_INSTANCEDATA | 1));
    EXPECT_EQ(null.GetStreamFrequency(1), 0x80000001u);
    device->UnbindStream(0);
    // The index buffer is still bound, but a draw without stream 0 is refused.
    EXPECT_FALSE(device->DrawPrimitive(PRIMITIVE_TRIANGLELIST, 0, 1));
    device->ReleaseBuffer(vertices);
    device->ReleaseBuffer(indices);
}
} // namespace

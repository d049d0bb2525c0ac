// Shaders over effects built in code: exact technique names, pass records from "Script"
// annotations, the restore flag, layouts from the used parameters with semantics, and the
// parameter handles a technique uses.
#include <gtest/gtest.h>

#include "Common/Crc32.h"
#include "DrawTestSupport.h"
#include "Support/AssertCapture.h"
#include "Support/LogCapture.h"

namespace RenderTest
{
namespace
{
using Platform::Gpu::EffectAnnotation;
using Platform::Gpu::EffectDesc;
using Platform::Gpu::EffectType;

// Adds nothing to DrawFixture beyond a suite name. The tests describe an effect as an EffectDesc,
// turn it into a shader with MakeShader, and then read back the records, layouts or handles the
// shader derived from it.
class ShaderTest : public DrawFixture
{
};

// Matching is case sensitive. A technique that matches none of the known names leaves its record
// with handle 0, which is the value SelectTechnique refuses.
TEST_F(ShaderTest, TechniquesAreRecognisedByTheirExactNames)
{
    EffectDesc desc;
    // Differs from the recognised "Default" only in the case of its first letter, so the default
    // record stays empty.
    desc.techniques.push_back(Technique("default", {"P0"}, {}));
    // The pass named RESTORE raises restorePass but is still counted, hence a passCount of 3 and
    // not 2.
    desc.techniques.push_back(Technique("Skinned", {"P0", "P1", "RESTORE"}, {}));
    Shader* shader = MakeShader("Mesh", desc);
    EXPECT_EQ(shader->GetTechniqueRecord(Shader::TECHNIQUE_DEFAULT).handle, 0u);
    EXPECT_NE(shader->GetTechniqueRecord(Shader::TECHNIQUE_SKINNED).handle, 0u);
    EXPECT_TRUE(shader->GetTechniqueRecord(Shader::TECHNIQUE_SKINNED).restorePass);
    EXPECT_EQ(shader->GetTechniqueRecord(Shader::TECHNIQUE_SKINNED).passCount, 3u);
    Common::CLogCapture log;
    // The call returns false as well as logging the switch, so a caller can't take the message for
    // a successful selection.
    EXPECT_FALSE(shader->SelectTechnique(Shader::TECHNIQUE_DEFAULT));
    EXPECT_TRUE(log.Contains("Technique not supported : switch to default"));
    EXPECT_TRUE(shader->SelectTechnique(Shader::TECHNIQUE_SKINNED));
    EXPECT_EQ(shader->GetCurrentTechnique(), uint32_t(Shader::TECHNIQUE_SKINNED));

    // A shader that never received an effect is refused with a different message, and its effect
    // value reads 0.
    Shader empty;
    EXPECT_FALSE(empty.SelectTechnique(0));
    EXPECT_TRUE(log.Contains("Effect not compiled : imposible to select technique"));
    EXPECT_EQ(empty.GetEffectValue(), 0u);
}

TEST_F(ShaderTest, PassScriptsGiveClearsFromParameters)
{
    // Each row holds a script and the clear it should yield. Setting a colour without
    // "Clear=Color" leaves both the flag and the colour untouched (second row), and a depth that
    // no script sets stays at 1.0.
    const struct
    {
        const char* script;
        bool colour;
        bool depth;
        float red;
        float clearDepth;
    } cases[] = {
        {"Clear=Color;ClearSetColor=Back;", true, false, 0.25f, 1.0f},
        {"ClearSetColor=Back;", false, false, 0.0f, 1.0f},
        {"Clear=Depth;ClearSetDepth=FAR;Clear=Color;ClearSetColor=BACKCOLOR;", true, true, 0.25f, 0.5f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.script);
        EffectDesc desc;
        // The name "Back" and the semantic "BACKCOLOR" differ on purpose: the first script finds
        // the parameter by name, the third by semantic, and both must give the red of 0.25.
        Platform::Gpu::EffectParameterDesc back = FloatParameter("Back", "BACKCOLOR", 1, 4);
        back.initial = FloatBytes({0.25f, 0.5f, 0.75f, 1.0f});
        desc.parameters.push_back(back);
        // Its value of 0.5 differs from the 1.0 a pass has without a depth, so the third row
        // proves that the parameter was read.
        Platform::Gpu::EffectParameterDesc far = FloatParameter("Far", "FAR", 1, 1);
        far.initial = FloatBytes({0.5f});
        desc.parameters.push_back(far);
        desc.techniques.push_back(Technique("Default", {"P0"}, {}));
        desc.techniques[0].passes[0].annotations.push_back(
            EffectAnnotation{"Script", EffectType::String, c.script});
        Shader* shader = MakeShader("Clears", desc);
        const ShaderPassRecord& pass = shader->GetTechniqueRecord(0).passes[0];
        EXPECT_EQ(pass.clearColour, c.colour);
        EXPECT_EQ(pass.clearDepth, c.depth);
        EXPECT_EQ(pass.colour[0], c.red);
        EXPECT_EQ(pass.depth, c.clearDepth);
        EXPECT_FALSE(pass.hasTarget);
    }
}

// A parameter needs both a semantic and a use in a technique to enter a layout. Of the four here,
// World and Tint qualify, Unused is in no technique and NoSemantic has an empty semantic.
TEST_F(ShaderTest, LayoutsComeFromUsedParametersWithSemantics)
{
    EffectDesc desc;
    desc.parameters.push_back(FloatParameter("World", "WORLD", 4, 4));
    desc.parameters.back().annotations.push_back({"InstanceData", EffectType::Boolean, "", 1, 0});
    desc.parameters.push_back(FloatParameter("Tint", "COLOR", 1, 4));
    desc.parameters.back().annotations.push_back({"InstanceData", EffectType::Boolean, "", 1, 0});
    desc.parameters.back().annotations.push_back({"Float16", EffectType::Boolean, "", 1, 0});
    desc.parameters.push_back(FloatParameter("Unused", "UNUSED", 1, 4));
    desc.parameters.push_back(FloatParameter("NoSemantic", "", 1, 4));
    desc.techniques.push_back(Technique("Default", {"P0"}, {"World", "Tint", "NoSemantic"}));
    Shader* shader = MakeShader("Water;FOAM=1", desc);
    InputLayout* constants = shader->GetConstantLayout();
    ASSERT_NE(constants, nullptr);
    // One leading key element plus World and Tint. The InstanceData annotation adds them to the
    // instance layout without taking them out of this one.
    ASSERT_EQ(constants->GetElementCount(), 3u);
    char key[32];
    // The key joins the shader name to the checksum of its defines text in unpadded lower-case
    // hex, so variants of one shader with different defines get different keys.
    std::snprintf(key, sizeof(key), "Water_%x", Common::Crc32String("FOAM=1", 0xFFFFFFFFu));
    EXPECT_STREQ(constants->GetElement(0).name, key);
    EXPECT_EQ(constants->GetElement(0).format, 0);
    EXPECT_STREQ(constants->GetElement(1).name, "WORLD");
    EXPECT_EQ(constants->GetElement(1).format, int32_t(FORMAT_MATRIX4X4));
    InputLayout* instance = shader->GetInstanceLayout();
    ASSERT_NE(instance, nullptr);
    ASSERT_EQ(instance->GetElementCount(), 2u);
    // Half floats for the tint: 8 bytes.
    EXPECT_EQ(instance->GetElement(1).format, int32_t(FORMAT_A16B16G16R16F));
    // The 4 × 4 float matrix takes 64 bytes and the half-float tint 8, which makes 72. As full
    // floats the tint would take 16 and the size would be 80.
    EXPECT_EQ(instance->GetSize(), 72u);

    // Layouts are built once, and only from an effect.
    {
        Common::CAssertCapture asserts;
        // MakeShader has already built the layouts, so this second call asserts and must keep the
        // existing objects: the pointer compared below has to be the same.
        shader->BuildLayouts();
        EXPECT_TRUE(asserts.Contains("InputLayout already exist"));
    }
    EXPECT_EQ(shader->GetConstantLayout(), constants);
    Shader bare;
    bare.SetName("Bare", "", 1);
    Common::CAssertCapture asserts;
    bare.BuildLayouts();
    EXPECT_TRUE(asserts.Contains("No Effect !"));
    EXPECT_EQ(bare.GetConstantLayout(), nullptr);
}

// Handles follow the order of the parameters from 1, so Tint is 1 and Bones is 2, while 0 means
// that the technique has no such parameter.
TEST_F(ShaderTest, HandlesAreGivenOnlyForTheTechniquesThatUseThem)
{
    EffectDesc desc;
    desc.parameters.push_back(FloatParameter("Tint", "COLOR", 1, 4));
    desc.parameters.push_back(FloatParameter("Bones", "BONES", 4, 4, 4));
    desc.techniques.push_back(Technique("Default", {"P0"}, {"Tint"}));
    desc.techniques.push_back(Technique("Skinned", {"P0"}, {"Tint", "Bones"}));
    Shader* shader = MakeShader("Mesh", desc);
    EXPECT_EQ(shader->GetParameterHandle(1, 0, "COLOR", Shader::TECHNIQUE_DEFAULT), 1u);
    // The effect does have BONES, but the default technique doesn't use it, so the answer is 0.
    // The next line asks with the same index and semantic for the skinned technique and gets 2, so
    // an answer found for one technique must not be reused for another.
    EXPECT_EQ(shader->GetParameterHandle(1, 1, "BONES", Shader::TECHNIQUE_DEFAULT), 0u);
    EXPECT_EQ(shader->GetParameterHandle(1, 1, "BONES", Shader::TECHNIQUE_SKINNED), 2u);
    // An index reused for another name looks again; names work where no semantic matches.
    EXPECT_EQ(shader->GetParameterHandle(1, 1, "Tint", Shader::TECHNIQUE_DEFAULT), 1u);
    EXPECT_EQ(shader->GetParameterHandle(1, 2, "NOTHING", Shader::TECHNIQUE_DEFAULT), 0u);
}
} // namespace
} // namespace RenderTest

// The OpenGL device's effects: one compiled effect reports on OpenGL what it reports on the
// null device, a GLSL error comes back as the driver's log and leaves the shader without
// effect, and the vertex programs end by turning the device's clip space into OpenGL's.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "GlThreadFixture.h"
#include "Platform/Gpu/EffectBinary.h"
#include "Platform/Gpu/EffectSource.h"
#include "Platform/Gpu/GlGpuEffect.h"
#include "Platform/Gpu/NullGpu.h"
#include "Platform/Gpu/NullGpuEffect.h"
#include "Support/LogCapture.h"
#include "Support/TempFolder.h"
#include "ZorRenderer/Bucket.h"
#include "ZorRenderer/Shader.h"

using namespace ZorRenderer;
using namespace RenderTest;
using namespace Platform::Gpu;

namespace
{
// Reads the sample effect from the source tree, in binary mode so the parser gets the bytes
// unaltered. A file that does not open gives an empty string, with no error raised here.
std::string SampleMesh()
{
    std::ifstream in(std::string(VORLUND_SOURCE_DIR) + "/data/3d/shaders/Mesh.fx", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What an effect reports of itself, as text.
std::string Report(IGpuEffect& effect)
{
    // Only names, sizes, counts and usage go into the text, not handles, so reports from two
    // devices can be compared as strings.
    std::string report;
    for (uint32_t i = 0; i < effect.GetParameterCount(); ++i)
    {
        const EffectParameterDesc* desc = effect.GetParameterDesc(effect.GetParameter(i));
        report += "parameter " + desc->name + " " + desc->semantic + " " + std::to_string(desc->bytes) + " " +
                  std::to_string(desc->annotations.size()) + "\n";
        // A parameter without a semantic is excused. A mismatch is written into the report rather
        // than asserted, so it counts in the comparison of the two devices.
        if (effect.GetParameterBySemantic(desc->semantic.c_str()) != effect.GetParameter(i) &&
            !desc->semantic.empty())
            report += "  semantic lookup differs\n";
    }
    for (uint32_t t = 0; t < effect.GetTechniqueCount(); ++t)
    {
        const EffectHandle technique = effect.GetTechnique(t);
        const EffectTechniqueDesc* desc = effect.GetTechniqueDesc(technique);
        report += "technique " + desc->name + "\n";
        for (const EffectPassDesc& pass : desc->passes)
            report += "  pass " + pass.name + " " + std::to_string(pass.annotations.size()) + "\n";
        for (uint32_t i = 0; i < effect.GetParameterCount(); ++i)
            if (effect.IsParameterUsed(effect.GetParameter(i), technique))
                report += "  uses " + effect.GetParameterDesc(effect.GetParameter(i))->name + "\n";
    }
    return report;
}

using GlEffectTest = GlThreadFixture;
} // namespace

TEST_F(GlEffectTest, OneCompiledEffectReportsTheSameOnBothDevices)
{
    const std::string source = SampleMesh();
    EffectDesc parsed;
    std::string messages;
    ASSERT_TRUE(EffectSource::Parse(source.data(), source.size(), {}, parsed, messages)) << messages;
    // Both devices get the description after a round trip through the binary form, not the
    // parser's own result.
    const std::vector<uint8_t> bytes = EffectBinary::Write(parsed);
    EffectDesc desc;
    ASSERT_TRUE(EffectBinary::Read(bytes.data(), bytes.size(), desc, messages));

    NullGpuEffect null(std::make_shared<NullGpuSettings>(), desc, 1);
    std::string gl;
    std::string log;
    OnRenderThread(
        [&]
        {
            // The pointer is local to the work, so the effect's last use and this reference's
            // release happen on the render thread. If creation fails, gl stays empty and the
            // comparison below fails.
            EffectPointer effect = m_renderer.GetDevice()->CreateEffect(desc, &log);
            if (effect)
                gl = Report(*effect);
        });
    EXPECT_EQ(log, "");
    const std::string expected = Report(null);
    EXPECT_EQ(gl, expected);
    // Two empty reports would be equal as well, so these lines prove that the sample's content was
    // reported. The newline makes the whole name match, not just its beginning.
    EXPECT_NE(expected.find("technique Instanced\n"), std::string::npos);
    EXPECT_NE(expected.find("  uses Diffuse\n"), std::string::npos);
    EXPECT_NE(expected.find("  uses LightDir\n"), std::string::npos);
}

TEST_F(GlEffectTest, AGlslErrorGivesTheDriversLogAndNoEffect)
{
    TestSupport::CTempFolder folder;
    // The vertex program is complete; the fragment program uses missing, which is declared
    // nowhere, so its compilation must fail.
    TestSupport::WriteFile(
        folder / "data/3d/shaders/Bad.fx",
        "parameter float4 Tint : TINT;\n"
        "technique Default { pass P0 {\n"
        "vertex {{#version 330 core\nvoid main() { gl_Position = vec4(0.0); }\n}}\n"
        "fragment {{#version 330 core\nout vec4 colour;\nvoid main() { colour = Tint + missing; }\n}}\n"
        "} }\n");
    TestSupport::CDataFolderGuard data(folder / "data");
    Common::CLogCapture capture;
    Shader* shader = m_thread->GetDefaultBucket()->GetShader("Bad", "", 1);
    bool answered = false;
    // The answer is true even though compilation fails: it does not mean success, which IsCompiled
    // reports separately.
    OnRenderThread([&] { answered = shader->EnsureCompiled(m_renderer, true); });
    EXPECT_TRUE(answered);
    EXPECT_FALSE(shader->IsCompiled());
    // The technique, pass and stage are fixed text, but the rest is worded by the driver, so only
    // the undeclared name is looked for in it.
    EXPECT_TRUE(capture.Contains("Error in shader : 3d/shaders/Bad.fx\nDefault.P0 fragment: "));
    EXPECT_TRUE(capture.Contains("missing"));
    EXPECT_TRUE(capture.Contains("Effect can't be created..."));
}

TEST(GlEffectSourceTest, VertexProgramsEndInOpenGLClipSpace)
{
    // The local variable mainly checks that only the whole word main is renamed.
    const std::string made =
        GlGpuEffect::MakeVertexSource("#version 330 core\nvoid main() { int mainly; }\n");
    // Y is flipped and depth is stretched from 0..w to -w..w: with w = 1, a z of 0 becomes -1, 0.5
    // becomes 0 and 1 stays 1.
    EXPECT_EQ(made,
              "#version 330 core\nvoid effectMain() { int mainly; }\n\nvoid main()\n{\n    effectMain();\n"
              "    gl_Position = vec4(gl_Position.x, -gl_Position.y, 2.0 * gl_Position.z - gl_Position.w, "
              "gl_Position.w);\n}\n");
    EXPECT_EQ(GlGpuEffect::GetAttributeLocations().front().first, std::string("POSITION"));
    // OpenGL guarantees at least 16 vertex attributes, so 15 is the highest location that every
    // driver must accept.
    EXPECT_EQ(GlGpuEffect::GetAttributeLocations().back().second, 15u);
}

// Effect files: the source reader (parameters, textures with sampler states, techniques,
// passes with annotations, states and sources, defines, used parameters, errors by line) and
// the compiled form (written and read back whole, refused when cut or damaged).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Platform/Gpu/EffectBinary.h"
#include "Platform/Gpu/EffectSource.h"

namespace
{
using namespace Platform::Gpu;

// Shared by three tests, which pick parameters by index: seven parameter lines fill 0 to 6 and the
// texture comes last at 7, so a line added or moved here shifts those indices. World2 in the last
// pass holds the name of a parameter without being one, and Unused is named by no source.
const char kSource[] = R"(// a lit mesh
parameter float4x4 World : WORLD;
parameter float3 LightDir : LIGHTDIR = 0, 0.5, -1;
parameter float4 Tints[3] : TINT < bool InstanceData = true; bool Float16 = true; >;
parameter string RenderStepID = "Glow";
parameter int RenderSortBias = -3;
parameter bool AllowInstancing = false;
parameter float Unused : UNUSED;
texture Diffuse : DIFFUSE { filter = point; address = clamp; addressv = mirror; };
/* two techniques */
technique Default
{
    pass P0 < string Script = "Clear=Color;ClearSetColor=Tints;"; int Order = 2; >
    {
        cull = none; depth = off; depthwrite = off; blend = on; alphatest = on; alpharef = 0.25;
        vertex {{#version 330 core
uniform mat4 World;
void main() { gl_Position = World * vec4(LightDir, 1.0); }
}}
        fragment {{#version 330 core
uniform sampler2D Diffuse;
out vec4 colour;
void main() { colour = texture(Diffuse, vec2(0.0)); }
}}
    }
}
technique Instanced
{
    pass P0 { vertex {{ void main() { Tints[0]; } }} fragment {{ void main() {} }} }
    pass Restore { vertex {{ void main() {} }} fragment {{ void main() { World2; } }} }
}
)";

// Parses text that must be accepted. The messages must be empty as well, so a reader that succeeds
// but still complains fails here. The checks are EXPECT because gtest's ASSERT macros cannot be
// used in a function that returns a value.
EffectDesc Parse(const char* text, const std::vector<EffectDefine>& defines = {})
{
    EffectDesc desc;
    std::string messages;
    EXPECT_TRUE(EffectSource::Parse(text, std::strlen(text), defines, desc, messages)) << messages;
    EXPECT_EQ(messages, "");
    return desc;
}

// The index counts floats, not bytes: index 2 reads bytes 8 to 11. Nothing is bounds-checked, so
// assert the vector's size first. The copy avoids reading a float through a byte pointer.
float FloatAt(const std::vector<uint8_t>& bytes, size_t index)
{
    float value = 0;
    std::memcpy(&value, bytes.data() + index * 4, 4);
    return value;
}

TEST(EffectFileTest, SourcesGiveParametersTexturesTechniquesAndPasses)
{
    const EffectDesc desc = Parse(kSource);
    // Fatal, because the indexing below would run past the vector if a declaration were lost.
    ASSERT_EQ(desc.parameters.size(), 8u);
    const EffectParameterDesc& world = desc.parameters[0];
    EXPECT_EQ(world.name, "World");
    EXPECT_EQ(world.semantic, "WORLD");
    EXPECT_EQ(world.parameterClass, EffectClass::MatrixRows);
    EXPECT_EQ(world.rows, 4u);
    EXPECT_EQ(world.columns, 4u);
    // 4 rows × 4 columns × 4 bytes.
    EXPECT_EQ(world.bytes, 64u);
    const EffectParameterDesc& light = desc.parameters[1];
    EXPECT_EQ(light.parameterClass, EffectClass::Vector);
    EXPECT_EQ(light.bytes, 12u);
    ASSERT_EQ(light.initial.size(), 12u);
    EXPECT_EQ(FloatAt(light.initial, 1), 0.5f);
    EXPECT_EQ(FloatAt(light.initial, 2), -1.0f);
    const EffectParameterDesc& tints = desc.parameters[2];
    EXPECT_EQ(tints.elements, 3u);
    ASSERT_EQ(tints.annotations.size(), 2u);
    EXPECT_EQ(tints.annotations[0].name, "InstanceData");
    EXPECT_EQ(tints.annotations[0].type, EffectType::Boolean);
    // A boolean annotation carries its value in intValue, true being 1.
    EXPECT_EQ(tints.annotations[0].intValue, 1);
    EXPECT_EQ(desc.parameters[3].type, EffectType::String);
    EXPECT_EQ(desc.parameters[3].text, "Glow");
    int32_t bias = 0;
    ASSERT_EQ(desc.parameters[4].initial.size(), 4u);
    std::memcpy(&bias, desc.parameters[4].initial.data(), 4);
    EXPECT_EQ(bias, -3);
    EXPECT_EQ(desc.parameters[5].type, EffectType::Boolean);
    // A bool's initial value takes four bytes like an int, not one.
    EXPECT_EQ(desc.parameters[5].initial, (std::vector<uint8_t>{0, 0, 0, 0}));
    const EffectParameterDesc& diffuse = desc.parameters[7];
    EXPECT_EQ(diffuse.type, EffectType::Texture);
    EXPECT_EQ(diffuse.parameterClass, EffectClass::Object);
    EXPECT_EQ(diffuse.semantic, "DIFFUSE");
    EXPECT_EQ(diffuse.sampler.filter, EffectFilter::Point);
    // The texture says address = clamp and then addressv = mirror: the general state shows in U,
    // while the later, narrower one wins for V.
    EXPECT_EQ(diffuse.sampler.addressU, EffectAddress::Clamp);
    EXPECT_EQ(diffuse.sampler.addressV, EffectAddress::Mirror);

    ASSERT_EQ(desc.techniques.size(), 2u);
    const EffectTechniqueDesc& first = desc.techniques[0];
    EXPECT_EQ(first.name, "Default");
    ASSERT_EQ(first.passes.size(), 1u);
    const EffectPassDesc& pass = first.passes[0];
    EXPECT_EQ(pass.name, "P0");
    ASSERT_EQ(pass.annotations.size(), 2u);
    EXPECT_EQ(pass.annotations[0].name, "Script");
    EXPECT_EQ(pass.annotations[0].text, "Clear=Color;ClearSetColor=Tints;");
    EXPECT_EQ(pass.annotations[1].intValue, 2);
    // The states of this pass differ from what a pass without states gets, so a state that was
    // skipped would show. The Restore pass below gives the defaults for cull and depth test.
    EXPECT_EQ(pass.cull, EffectCull::Off);
    EXPECT_FALSE(pass.depthTest);
    EXPECT_FALSE(pass.depthWrite);
    EXPECT_TRUE(pass.blend);
    EXPECT_TRUE(pass.alphaTest);
    EXPECT_EQ(pass.alphaReference, 0.25f);
    // A search that may only match at position 0 is a starts-with test. The version line has to be
    // the very first text of the block, with nothing kept from the braces before it.
    EXPECT_EQ(pass.vertexSource.rfind("#version 330 core\n", 0), 0u);
    // Names in the sources: parameters, not the words that merely contain them.
    EXPECT_EQ(first.usedParameters, (std::vector<std::string>{"World", "LightDir", "Diffuse"}));
    const EffectTechniqueDesc& second = desc.techniques[1];
    EXPECT_EQ(second.passes[1].name, "Restore");
    // Restore writes no states at all, so these are the reader's defaults.
    EXPECT_EQ(second.passes[1].cull, EffectCull::CounterClockwise);
    EXPECT_TRUE(second.passes[1].depthTest);
    // The list belongs to the technique and covers all its passes. Tints comes from the first
    // pass; World2 in the second must not count as World.
    EXPECT_EQ(second.usedParameters, (std::vector<std::string>{"Tints"}));
}

TEST(EffectFileTest, DefinesFollowTheVersionLine)
{
    // GLSL lets only white space and comments stand before #version, so the defines go on the
    // lines right after it, in the order given. A source without a version line gets them at its
    // top.
    const std::vector<EffectDefine> defines = {{"_NoHardwareShadow_", "1"}, {"SKIN", "1"}};
    EXPECT_EQ(EffectSource::ApplyDefines("#version 330 core\nvoid main() {}\n", defines),
              "#version 330 core\n#define _NoHardwareShadow_ 1\n#define SKIN 1\nvoid main() {}\n");
    EXPECT_EQ(EffectSource::ApplyDefines("void main() {}", {{"A", "2"}}), "#define A 2\nvoid main() {}");
    // Without defines the text comes back as it was, with no line break added.
    EXPECT_EQ(EffectSource::ApplyDefines("x", {}), "x");
    // Parse applies the defines to the pass sources itself, so callers need no second step.
    const EffectDesc desc = Parse(kSource, {{"FOAM", "1"}});
    EXPECT_EQ(
        desc.techniques[0].passes[0].vertexSource.rfind("#version 330 core\n#define FOAM 1\nuniform", 0), 0u);
}

TEST(EffectFileTest, ErrorsNameTheirLine)
{
    // Messages are compared whole, with the line number and the closing line break, so a change of
    // wording in the reader has to be made here too.
    const struct
    {
        const char* text;
        const char* message;
    } cases[] = {
        {"parameter float4 A;\nparameter float5 B;", "line 2: unknown type 'float5'\n"},
        {"parameter float A;\nparameter float A;", "line 2: parameter 'A' declared twice\n"},
        {"parameter float2 A = 1, 2, 3;", "line 1: too many values for 'A'\n"},
        {"parameter float A[0];", "line 1: bad element count\n"},
        {"parameter float A[5000];", "line 1: bad element count\n"},
        {"technique T { pass P { vertex {{ x }} } }",
         "line 1: pass 'P' needs a vertex and a fragment source\n"},
        {"technique T { pass P { vertex {{ x }}", "line 1: unclosed pass 'P'\n"},
        {"technique T {\n pass P { vertex {{ x ", "line 2: unclosed code block\n"},
        {"parameter string S = \"open", "line 1: unclosed string\n"},
        {"/* never closed", "line 1: unclosed comment\n"},
        {"technique T { pass P { cull = sideways; } }", "line 1: unknown cull 'sideways'\n"},
        {"texture T { filter = cubic; };", "line 1: unknown sampler state 'filter = cubic'\n"},
        {"texture T { filter = point;", "line 1: unclosed sampler states\n"},
        {"shader X;", "line 1: expected parameter, texture or technique\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        EffectDesc desc;
        // Starts with two stale parameters, so the check for an empty list proves that a failed
        // Parse clears what the caller passed in.
        desc.parameters.resize(2);
        std::string messages;
        EXPECT_FALSE(EffectSource::Parse(c.text, std::strlen(c.text), {}, desc, messages));
        EXPECT_EQ(messages, c.message);
        EXPECT_TRUE(desc.parameters.empty());
    }
    EffectDesc empty;
    std::string messages;
    // Empty text is a valid effect with nothing in it. A null pointer is accepted too, even when
    // the length claims ten bytes.
    EXPECT_TRUE(EffectSource::Parse("", 0, {}, empty, messages));
    EXPECT_TRUE(EffectSource::Parse(nullptr, 10, {}, empty, messages));
}

TEST(EffectFileTest, CompiledEffectsComeBackWhole)
{
    const EffectDesc desc = Parse(kSource, {{"SKIN", "1"}});
    const std::vector<uint8_t> bytes = EffectBinary::Write(desc);
    // Guards the reads of the first five bytes below.
    ASSERT_GE(bytes.size(), 8u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "VFXO");
    EXPECT_EQ(bytes[4], 1);
    EffectDesc read;
    std::string messages;
    ASSERT_TRUE(EffectBinary::Read(bytes.data(), bytes.size(), read, messages)) << messages;
    // Writing the result again compares everything the format stores without an equality operator
    // for the descriptions. It cannot notice a field that Write leaves out, which is why some
    // fields are also compared directly below.
    EXPECT_EQ(EffectBinary::Write(read), bytes);
    ASSERT_EQ(read.parameters.size(), desc.parameters.size());
    EXPECT_EQ(read.parameters[1].initial, desc.parameters[1].initial);
    EXPECT_EQ(read.parameters[7].sampler.addressV, EffectAddress::Mirror);
    EXPECT_EQ(read.techniques[0].passes[0].alphaReference, 0.25f);
    EXPECT_EQ(read.techniques[0].passes[0].vertexSource, desc.techniques[0].passes[0].vertexSource);
    EXPECT_EQ(read.techniques[1].usedParameters, desc.techniques[1].usedParameters);

    // Every cut is refused, with its reason, and leaves nothing.
    for (size_t size = 0; size < bytes.size(); size += 7)
    {
        // Lengths run 0, 7, 14 and so on below the full size, so the cuts fall in the header as
        // well as inside strings and numbers. Each one starts with a fresh description.
        EffectDesc cut;
        std::string reason;
        EXPECT_FALSE(EffectBinary::Read(bytes.data(), size, cut, reason)) << size;
        EXPECT_EQ(reason.rfind("compiled effect: ", 0), 0u) << reason;
        EXPECT_TRUE(cut.parameters.empty() && cut.techniques.empty());
    }
    // One table: the byte changed (its offset and value), then the reason. The first
    // parameter's name length is at 12, its element count at 40.
    const struct
    {
        // An offset equal to the file's size appends the value instead of replacing a byte.
        size_t offset;
        uint8_t value;
        const char* reason;
    } damages[] = {
        {0, 'W', "not a compiled effect"},
        {4, 2, "unknown compiled effect version"},
        {9, 0xFF, "count larger than the file"},
        {13, 0xFF, "string longer than the file"},
        {42, 0x10, "parameter larger than an effect takes"},
        {bytes.size(), 0, "bytes after the effect"},
    };
    // Each damage is done to a new copy, so exactly one thing is wrong at a time. The large values
    // go into a higher byte of a count or length, which makes it far bigger than the file: the
    // reader must compare it with the bytes that are left before using it.
    for (const auto& damage : damages)
    {
        SCOPED_TRACE(damage.reason);
        std::vector<uint8_t> damaged = bytes;
        if (damage.offset < damaged.size())
            damaged[damage.offset] = damage.value;
        else
            damaged.push_back(damage.value);
        EffectDesc out;
        std::string reason;
        EXPECT_FALSE(EffectBinary::Read(damaged.data(), damaged.size(), out, reason));
        EXPECT_EQ(reason, std::string("compiled effect: ") + damage.reason + "\n");
    }
}
} // namespace

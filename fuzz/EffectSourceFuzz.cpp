// Fuzz target of the effect source reader: any text, with and without defines, gives an
// effect or a refusal with its reason; an effect read is written compiled and read back equal.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Platform/Gpu/EffectBinary.h"
#include "Platform/Gpu/EffectSource.h"
#include "fuzz/FuzzSupport.h"

namespace
{
using namespace Platform::Gpu;

// Seeds here are plain source text, since the target parses its input itself.
void WriteSeeds(Fuzz::CSeedFolder& seeds)
{
    seeds.Add("Mesh.fx", Fuzz::ReadFile(Fuzz::SourceFolder() + "/data/3d/shaders/Mesh.fx"));
    // A few lines that bring together annotations, a string parameter, a texture with sampler
    // states and a pass with render states and both program blocks.
    seeds.Add("small.fx",
              std::string("parameter float4 A : COLOR < string Name = \"a\"; > = 1, 2, 3, 4;\n"
                          "parameter string RenderStepID = \"Glow\";\n"
                          "texture T : DIFFUSE { filter = point; address = clamp; };\n"
                          "technique Default { pass P < string Script = \"Clear=Color;\"; >\n"
                          "{ cull = none; alpharef = 0.5; vertex {{ A }} fragment {{ T }} } }\n"));
}
const Fuzz::CSeedRegistration s_seeds(&WriteSeeds);
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The same text is parsed under both sets, because defines can switch parts of it on or off.
    const std::vector<EffectDefine> defines[] = {{}, {{"_NoHardwareShadow_", "1"}, {"SKIN", "1"}}};
    for (const std::vector<EffectDefine>& set : defines)
    {
        EffectDesc desc;
        std::string messages;
        const bool read = EffectSource::Parse(reinterpret_cast<const char*>(data), size, set, desc, messages);
        if (read != messages.empty())
            std::abort();
        // A refusal under one set says nothing about the other, so the loop goes on instead of
        // returning.
        if (!read)
            continue;
        const std::vector<uint8_t> bytes = EffectBinary::Write(desc);
        EffectDesc again;
        // Read has to accept whatever Write produced. Equality is judged on the bytes of a second
        // Write, so the descriptions need no comparison of their own. The messages are known to be
        // empty here.
        if (!EffectBinary::Read(bytes.data(), bytes.size(), again, messages) ||
            EffectBinary::Write(again) != bytes)
            std::abort();
    }
    return 0;
}

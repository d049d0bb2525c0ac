// Fuzz target of the compiled effect reader: any bytes give an effect or a refusal with its
// reason; an effect read is written again byte for byte and made on the null device, which
// takes its values, techniques and passes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/Gpu/EffectBinary.h"
#include "Platform/Gpu/EffectSource.h"
#include "Platform/Gpu/NullGpu.h"
#include "Platform/Gpu/NullGpuEffect.h"
#include "fuzz/FuzzSupport.h"

namespace
{
using namespace Platform::Gpu;

// Compiles Mesh.fx from the source folder twice, once without defines into Mesh.fxo and once with
// SKIN=1 into Mesh_skin.fxo, so fuzzing starts from input in the binary form that Read expects.
void WriteSeeds(Fuzz::CSeedFolder& seeds)
{
    const std::string source = Fuzz::ReadFile(Fuzz::SourceFolder() + "/data/3d/shaders/Mesh.fx");
    for (const std::vector<EffectDefine>& defines :
         {std::vector<EffectDefine>{}, std::vector<EffectDefine>{{"SKIN", "1"}}})
    {
        EffectDesc desc;
        std::string messages;
        // A source that Parse refuses adds no seed and stops nothing; the other define set is
        // still tried.
        if (EffectSource::Parse(source.data(), source.size(), defines, desc, messages))
            seeds.Add(defines.empty() ? "Mesh.fxo" : "Mesh_skin.fxo", EffectBinary::Write(desc));
    }
}
// Its constructor runs before main and stores the writer, which LLVMFuzzerInitialize looks up
// later.
const Fuzz::CSeedRegistration s_seeds(&WriteSeeds);
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EffectDesc desc;
    std::string messages;
    const bool read = EffectBinary::Read(data, size, desc, messages);
    // Success must leave the messages empty and a refusal must fill them; either mismatch aborts.
    if (read != messages.empty())
        std::abort();
    if (!read)
        return 0;
    const std::vector<uint8_t> bytes = EffectBinary::Write(desc);
    // The sizes are compared first, so memcmp never runs past the shorter buffer.
    if (bytes.size() != size || std::memcmp(bytes.data(), data, size) != 0)
        std::abort();
    auto settings = std::make_shared<NullGpuSettings>();
    NullGpuEffect effect(settings, desc, 1);
    for (uint32_t t = 0; t < effect.GetTechniqueCount(); ++t)
    {
        effect.SetTechnique(effect.GetTechnique(t));
        uint32_t passes = 0;
        // A technique that does not begin is skipped whole, without an End; likewise EndPass
        // follows only a BeginPass that succeeded.
        if (!effect.Begin(passes, 0))
            continue;
        for (uint32_t p = 0; p < passes; ++p)
            if (effect.BeginPass(p))
            {
                effect.CommitChanges();
                effect.EndPass();
            }
        effect.End();
    }
    for (uint32_t i = 0; i < effect.GetParameterCount(); ++i)
    {
        // Each parameter is offered four times kMaxEffectParameterBytes and then asked for 4
        // bytes, whatever its own size.
        std::vector<uint8_t> value(kMaxEffectParameterBytes * 4, 0xAB);
        effect.SetValue(effect.GetParameter(i), value.data(), uint32_t(value.size()));
        effect.GetValue(effect.GetParameter(i), value.data(), 4);
    }
    return 0;
}

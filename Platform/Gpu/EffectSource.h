// EffectSource: the reader of the project's effect source files (".fx"), the text form of an
// EffectDesc. The defines enter every GLSL source as "#define" lines after its "#version".
//
//   parameter float4x4 World : WORLD;
//   parameter float3 LightDir : LIGHTDIR = 0, 0, 1;
//   parameter float4 Tint : TINT < bool InstanceData = true; > ;
//   parameter string RenderStepID = "Glow";
//   texture Diffuse : DIFFUSE { filter = linear; address = clamp; };
//   technique Default
//   {
//       pass P0 < string Script = "Clear=Color;"; >
//       {
//           cull = ccw; depth = on; depthwrite = on; blend = off; alphatest = off;
//           vertex {{ #version 330 core ... }}
//           fragment {{ #version 330 core ... }}
//       }
//   }
//
// Types: float, float2-4, float4x2, float4x3, float4x4, int, int4, bool, string; "[n]" after
// the name makes an array. A technique uses the parameters whose names occur as identifiers
// in the sources of its passes.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "Platform/Gpu/GpuEffect.h"

namespace Platform::Gpu
{
struct EffectDefine
{
    std::string name;
    std::string value;
};

class EffectSource
{
public:
    // Reads text into desc; false with the errors ("line N: ...") in messages.
    static bool Parse(const char* text, size_t size, const std::vector<EffectDefine>& defines,
                      EffectDesc& desc, std::string& messages);
    // Inserts the defines as "#define NAME VALUE" lines after the "#version" line of source
    // (at its start without one).
    static std::string ApplyDefines(const std::string& source, const std::vector<EffectDefine>& defines);
    // The names of the parameters of desc that occur as identifiers in the technique's passes.
    static std::vector<std::string> FindUsedParameters(const EffectDesc& desc,
                                                       const EffectTechniqueDesc& technique);
};
} // namespace Platform::Gpu

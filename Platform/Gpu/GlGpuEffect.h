// GlGpuEffect: the OpenGL backend's effect: the shared effect with one GLSL program per pass,
// linked with the device's attribute locations. BeginPass uses the pass's program, sets its
// states and sends every value as a uniform of the parameter's name (CommitChanges sends the
// changed ones again); texture parameters go to units in parameter order with their sampler
// states. Matrices go as stored, read column by column as the effect files' default packing
// reads them: a matrix the renderer sets with SetMatrixTranspose arrives as given, so a
// program multiplies a row vector on its left ("v * M"), and row-major bytes given to SetValue
// arrive transposed ("M * v" is the row vector times M).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Platform/Gpu/GpuEffectBase.h"

namespace Platform::Gpu
{
class GlGpuEffect : public GpuEffectBase
{
public:
    // The OpenGL texture and its target of a device texture; false for none.
    using TextureLookup = std::function<bool(uint32_t texture, uint32_t& name, uint32_t& target)>;

    GlGpuEffect(EffectDesc desc, uint32_t id, TextureLookup lookup);
    ~GlGpuEffect() override;

    // Compiles and links every pass; false with the compiler's and linker's logs in messages.
    bool Build(std::string& messages);

    // The vertex source as compiled: the pass's, with its main renamed and a main that turns
    // the device's clip space into OpenGL's (y negated, z' = 2z - w) after it.
    static std::string MakeVertexSource(const std::string& source);
    // The attribute names and their locations: POSITION 0, BLENDWEIGHT 1, BLENDINDICES 2,
    // NORMAL 3, COLOR0-1 4-5, TEXCOORD0-7 6-13, TANGENT 14, BINORMAL 15.
    static const std::vector<std::pair<const char*, uint32_t>>& GetAttributeLocations();

protected:
    bool OnBeginPass(const EffectPassDesc& pass, uint32_t index) override;
    bool OnCommitChanges() override;
    void OnEndPass() override;

private:
    struct Program
    {
        uint32_t name = 0;
        // Per parameter: its uniform location (-1 when the program does not read it).
        std::vector<int32_t> locations;
    };
    void DeletePrograms();
    void ApplyStates(const EffectPassDesc& pass) const;
    // Sends the values (only the changed ones unless all) to the current program.
    void SendValues(bool all);
    void SendValue(uint32_t index, int32_t location);

    TextureLookup m_lookup;
    // Per technique, per pass.
    std::vector<std::vector<Program>> m_programs;
    // Per texture parameter in order: its unit and sampler; per parameter: its unit or -1.
    std::vector<uint32_t> m_samplers;
    std::vector<int32_t> m_units;
    const Program* m_pCurrent = nullptr;
};
} // namespace Platform::Gpu

// IGpuEffect: an effect as the renderer drives it: parameters found by name or semantic with
// their annotations, techniques and their passes (with "Script" annotations), whether a
// technique uses a parameter, value setters, begin / pass / commit / end, parameter blocks
// that record parameter writes for replay, loss and reset notices and a reference count.
// EffectDesc is what an effect file holds (EffectSource.h reads ".fx", EffectBinary.h ".fxo").
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Platform::Gpu
{
// Parameters, techniques and passes of one effect; 0 is none.
using EffectHandle = uint32_t;
// A recorded parameter block; 0 is none.
using ParameterBlockHandle = uint32_t;

enum class EffectClass : uint8_t
{
    Scalar,
    Vector,
    MatrixRows,
    MatrixColumns,
    Object,
    Struct,
};

enum class EffectType : uint8_t
{
    Void,
    Boolean,
    Int,
    Float,
    String,
    Texture,
    Other,
};

// An annotation: a name and a string or number value.
struct EffectAnnotation
{
    std::string name;
    EffectType type = EffectType::String;
    std::string text;
    int32_t intValue = 0;
    float floatValue = 0.0f;
};

// How a texture parameter is sampled.
enum class EffectFilter : uint8_t
{
    Point,
    Linear,
};

enum class EffectAddress : uint8_t
{
    Wrap,
    Clamp,
    Mirror,
};

struct EffectSamplerDesc
{
    EffectFilter filter = EffectFilter::Linear;
    EffectAddress addressU = EffectAddress::Wrap;
    EffectAddress addressV = EffectAddress::Wrap;
};

// Faces a pass culls, in the device's winding (clockwise is front-facing).
enum class EffectCull : uint8_t
{
    Off,
    Clockwise,
    CounterClockwise,
};

// The largest value of one parameter the effect files may declare.
constexpr uint32_t kMaxEffectParameterBytes = 64;
constexpr uint32_t kMaxEffectParameterElements = 4096;

struct EffectParameterDesc
{
    std::string name;
    std::string semantic;
    EffectClass parameterClass = EffectClass::Scalar;
    EffectType type = EffectType::Float;
    uint32_t rows = 1;
    uint32_t columns = 1;
    // Array items, 0 for a plain value.
    uint32_t elements = 0;
    // Bytes of one item.
    uint32_t bytes = 4;
    std::vector<EffectAnnotation> annotations;
    // The value the parameter starts with (zero-filled to its size); a string parameter's text.
    std::vector<uint8_t> initial;
    std::string text;
    // Texture parameters only.
    EffectSamplerDesc sampler;
};

// The states a pass sets at BeginPass, and its GLSL 3.30 core sources.
struct EffectPassDesc
{
    std::string name;
    std::vector<EffectAnnotation> annotations;
    EffectCull cull = EffectCull::CounterClockwise;
    bool depthTest = true;
    bool depthWrite = true;
    // Source alpha over inverse source alpha.
    bool blend = false;
    bool alphaTest = false;
    // Alpha test keeps fragments whose alpha is at least the reference.
    float alphaReference = 0.5f;
    std::string vertexSource;
    std::string fragmentSource;
};

struct EffectTechniqueDesc
{
    std::string name;
    std::vector<EffectPassDesc> passes;
    // Names of the parameters the technique's passes read.
    std::vector<std::string> usedParameters;
};

struct EffectDesc
{
    std::vector<EffectParameterDesc> parameters;
    std::vector<EffectTechniqueDesc> techniques;
};

// Begin flags: leave device, shader and sampler state unsaved.
enum EffectBeginFlags : uint32_t
{
    FX_DONOTSAVESTATE = 0x1,
    FX_DONOTSAVESHADERSTATE = 0x2,
    FX_DONOTSAVESAMPLERSTATE = 0x4,
};

class IGpuEffect
{
public:
    // An effect is created with one reference; the last Release destroys it.
    virtual uint32_t AddRef() = 0;
    // The references left.
    virtual uint32_t Release() = 0;
    // The device was lost: device objects of the effect go; reset makes them again.
    virtual void OnLostDevice() = 0;
    virtual void OnResetDevice() = 0;

    // A number unique among live effects, never 0.
    virtual uint32_t GetId() const = 0;

    virtual uint32_t GetParameterCount() const = 0;
    virtual EffectHandle GetParameter(uint32_t index) const = 0;
    virtual EffectHandle GetParameterByName(const char* name) const = 0;
    virtual EffectHandle GetParameterBySemantic(const char* semantic) const = 0;
    // Null for an unknown handle.
    virtual const EffectParameterDesc* GetParameterDesc(EffectHandle parameter) const = 0;

    virtual uint32_t GetTechniqueCount() const = 0;
    virtual EffectHandle GetTechnique(uint32_t index) const = 0;
    virtual EffectHandle GetTechniqueByName(const char* name) const = 0;
    virtual const EffectTechniqueDesc* GetTechniqueDesc(EffectHandle technique) const = 0;
    // True when one of the technique's passes reads the parameter.
    virtual bool IsParameterUsed(EffectHandle parameter, EffectHandle technique) const = 0;
    virtual bool SetTechnique(EffectHandle technique) = 0;
    virtual EffectHandle GetCurrentTechnique() const = 0;

    // Setters; false for an unknown handle or a value larger than the parameter.
    virtual bool SetValue(EffectHandle parameter, const void* data, uint32_t bytes) = 0;
    virtual bool SetFloatArray(EffectHandle parameter, const float* values, uint32_t count) = 0;
    // Row-major 4 × 4 matrices stored transposed.
    virtual bool SetMatrixTranspose(EffectHandle parameter, const float* matrix) = 0;
    virtual bool SetMatrixTransposePointerArray(EffectHandle parameter, const float* const* matrices,
                                                uint32_t count) = 0;
    // The device texture bound to a texture parameter (0 unbinds).
    virtual bool SetTexture(EffectHandle parameter, uint32_t texture) = 0;
    // The parameter's current bytes; false for an unknown handle or too many bytes.
    virtual bool GetValue(EffectHandle parameter, void* data, uint32_t bytes) const = 0;

    // Begin reports the current technique's pass count.
    virtual bool Begin(uint32_t& passes, uint32_t flags) = 0;
    virtual bool BeginPass(uint32_t pass) = 0;
    virtual bool CommitChanges() = 0;
    virtual bool EndPass() = 0;
    virtual bool End() = 0;

    // Between begin and end, every setter call is recorded (and applied) into the block.
    virtual bool BeginParameterBlock() = 0;
    virtual ParameterBlockHandle EndParameterBlock() = 0;
    virtual bool ApplyParameterBlock(ParameterBlockHandle block) = 0;
    virtual bool DeleteParameterBlock(ParameterBlockHandle block) = 0;

protected:
    virtual ~IGpuEffect() = default;
};

// Holds one reference of an effect.
struct EffectReleaser
{
    void operator()(IGpuEffect* effect) const
    {
        if (effect)
            effect->Release();
    }
};
using EffectPointer = std::unique_ptr<IGpuEffect, EffectReleaser>;
} // namespace Platform::Gpu

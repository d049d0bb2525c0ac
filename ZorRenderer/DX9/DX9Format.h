// The format codes of buffers, textures and shader constants (the device's pixel formats plus
// the engine's own codes) and the pure functions over them: sizes, device format, vertex
// element, block size, effect parameter and semantic mapping.
#pragma once

#include <cstdint>

#include "Platform/Gpu/GpuTypes.h"

namespace ZorRenderer
{
// The engine's own codes.
enum EFormat : uint32_t
{
    FORMAT_INT32 = 10021,
    FORMAT_UBYTE4 = 10032,
    FORMAT_L16 = 10111,
    FORMAT_FLOAT3 = 10115,
    FORMAT_MATRIX4X2 = 20000,
    FORMAT_MATRIX4X3 = 20001,
    FORMAT_MATRIX4X4 = 20002,
    FORMAT_DXL1 = Platform::Gpu::MakeFourCC('D', 'X', 'L', '1'),
    FORMAT_DXL2 = Platform::Gpu::MakeFourCC('D', 'X', 'L', '2'),
    FORMAT_DXL3 = Platform::Gpu::MakeFourCC('D', 'X', 'L', '3'),
    FORMAT_DXL4 = Platform::Gpu::MakeFourCC('D', 'X', 'L', '4'),
    FORMAT_DXL5 = Platform::Gpu::MakeFourCC('D', 'X', 'L', '5'),
};

// The vertex element a format gives: its type, taken registers times; 0 registers for none.
struct VertexElementFormat
{
    uint8_t type = Platform::Gpu::DECLTYPE_UNUSED;
    uint32_t registers = 0;
};

uint32_t GetFormatBitSize(uint32_t format);
// 4 for the block-compressed families, 1 otherwise.
uint32_t GetFormatBlockSize(uint32_t format);
uint32_t GetFormatComponentBitSize(uint32_t format);
// The device format, -1 when there is none.
int64_t GetD3DFormat(uint32_t format);
VertexElementFormat GetVertexElementFormat(uint32_t format);
// The plain format a format is replaced by where the renderer needs one ("UYVY" → A8R8G8B8);
// 0 when it has none.
uint32_t GetSubstituteFormat(uint32_t format);
// Cube faces 0..5 → +X, -X, +Y, -Y, +Z, -Z (device codes 0..5); other values +X.
uint32_t GetD3DFace(uint32_t face);
// 2, 4, 8, 16 samples stay as they are; every other count is none (0).
uint32_t GetMultisampleType(uint32_t samples);

// An effect parameter as the effect library describes it.
enum class EffectParameterClass
{
    Scalar,
    Vector,
    MatrixRows,
    MatrixColumns,
    Object,
    Struct,
};

enum class EffectParameterType
{
    Void,
    Bool,
    Int,
    Float,
    Other,
};

// The format of an effect parameter; -1 when unsupported, 0 for objects.
int64_t GetFormatFromEffectParameter(EffectParameterClass parameterClass, EffectParameterType type,
                                     uint32_t bytes, uint32_t rows, uint32_t columns);
// The vertex usage a semantic name stands for (texture coordinate when it names none).
uint8_t GetDeclUsageFromSemantic(const char* semantic);
} // namespace ZorRenderer

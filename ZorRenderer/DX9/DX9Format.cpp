// The format table and the functions over it.
#include "ZorRenderer/DX9/DX9Format.h"

#include <cstring>

namespace ZorRenderer
{
namespace
{
using namespace Platform::Gpu;

// One format code with everything the functions below need to know about it. They all look rows up
// through FindRow, so a new format needs a single new row here, plus a check of IsBlockCompressed
// if it is stored in blocks.
struct FormatRow
{
    uint32_t code;
    // Bits per pixel for the block-compressed rows, so a 4x4 block of DXT1 is 16 * 4 = 64 bits, or
    // 8 bytes.
    uint32_t bits;
    uint32_t componentBits;
    // Signed and 64 bits wide, so that -1 stays distinct from every 32-bit format code.
    int64_t deviceFormat;
    uint8_t declType;
    // Number of vertex elements one item of this format fills. FORMAT_MATRIX4X3 has 384 bits over
    // 3 registers, which gives three FLOAT4 elements of 16 bytes each.
    uint32_t registers;
};

constexpr int64_t kNone = -1;

// The first row with a matching code wins, so a code should appear once. The L16 row names both
// namespaces because an unqualified FORMAT_L16 here finds the engine's own code, not the device's.
const FormatRow kFormats[] = {
    {FORMAT_A8R8G8B8, 32, 8, FORMAT_A8R8G8B8, DECLTYPE_UBYTE4, 1},
    {FORMAT_X8R8G8B8, 32, 8, FORMAT_X8R8G8B8, DECLTYPE_UNUSED, 0},
    {FORMAT_A8, 0, 0, FORMAT_A8, DECLTYPE_UNUSED, 0},
    {FORMAT_A8B8G8R8, 32, 8, FORMAT_A8B8G8R8, DECLTYPE_D3DCOLOR, 1},
    {FORMAT_G16R16, 32, 16, FORMAT_G16R16, DECLTYPE_SHORT2, 1},
    {FORMAT_A16B16G16R16, 64, 16, FORMAT_A16B16G16R16, DECLTYPE_SHORT4, 1},
    {FORMAT_L8, 0, 0, FORMAT_L8, DECLTYPE_UNUSED, 0},
    {FORMAT_D24S8, 32, 32, FORMAT_D24S8, DECLTYPE_UNUSED, 0},
    {FORMAT_R16F, 16, 16, FORMAT_R16F, DECLTYPE_UNUSED, 0},
    {FORMAT_G16R16F, 32, 16, FORMAT_G16R16F, DECLTYPE_FLOAT16_2, 1},
    {FORMAT_A16B16G16R16F, 64, 16, FORMAT_A16B16G16R16F, DECLTYPE_FLOAT16_4, 1},
    {FORMAT_R32F, 32, 32, FORMAT_R32F, DECLTYPE_FLOAT1, 1},
    {FORMAT_G32R32F, 64, 32, FORMAT_G32R32F, DECLTYPE_FLOAT2, 1},
    {FORMAT_A32B32G32R32F, 128, 32, FORMAT_A32B32G32R32F, DECLTYPE_FLOAT4, 1},
    {FORMAT_INT32, 32, 32, kNone, DECLTYPE_UNUSED, 0},
    {FORMAT_UBYTE4, 32, 8, FORMAT_A8B8G8R8, DECLTYPE_UBYTE4, 1},
    {ZorRenderer::FORMAT_L16, 16, 16, Platform::Gpu::FORMAT_L16, DECLTYPE_UNUSED, 0},
    {FORMAT_FLOAT3, 96, 32, kNone, DECLTYPE_FLOAT3, 1},
    {FORMAT_MATRIX4X2, 256, 32, kNone, DECLTYPE_FLOAT4, 2},
    {FORMAT_MATRIX4X3, 384, 32, kNone, DECLTYPE_FLOAT4, 3},
    {FORMAT_MATRIX4X4, 512, 32, kNone, DECLTYPE_FLOAT4, 4},
    {FORMAT_DXT1, 4, 0, FORMAT_DXT1, DECLTYPE_UNUSED, 0},
    {FORMAT_DXT2, 8, 0, FORMAT_DXT2, DECLTYPE_UNUSED, 0},
    {FORMAT_DXT3, 8, 0, FORMAT_DXT3, DECLTYPE_UNUSED, 0},
    {FORMAT_DXT4, 8, 0, FORMAT_DXT4, DECLTYPE_UNUSED, 0},
    {FORMAT_DXT5, 8, 0, FORMAT_DXT5, DECLTYPE_UNUSED, 0},
    {FORMAT_DXL1, 4, 0, kNone, DECLTYPE_UNUSED, 0},
    {FORMAT_DXL2, 8, 0, kNone, DECLTYPE_UNUSED, 0},
    {FORMAT_DXL3, 8, 0, kNone, DECLTYPE_UNUSED, 0},
    {FORMAT_DXL4, 8, 0, kNone, DECLTYPE_UNUSED, 0},
    {FORMAT_DXL5, 8, 0, kNone, DECLTYPE_UNUSED, 0},
    {FORMAT_UYVY, 16, 0, FORMAT_UYVY, DECLTYPE_FLOAT4, 1},
};

// Linear search of the table. An unknown code gives null, which each caller turns into its own
// "none" value.
const FormatRow* FindRow(uint32_t format)
{
    for (const FormatRow& row : kFormats)
        if (row.code == format)
            return &row;
    return nullptr;
}

bool IsBlockCompressed(uint32_t format)
{
    // The digit is the last character of the code and sits in its top byte, so the codes of a
    // family rise from 1 to 5 and a range test covers them.
    return (format >= FORMAT_DXT1 && format <= FORMAT_DXT5) ||
           (format >= FORMAT_DXL1 && format <= FORMAT_DXL5);
}
} // namespace

// An unknown format gives 0, so check the result before dividing by it.
uint32_t GetFormatBitSize(uint32_t format)
{
    const FormatRow* row = FindRow(format);
    return row ? row->bits : 0;
}

uint32_t GetFormatBlockSize(uint32_t format)
{
    return IsBlockCompressed(format) ? 4 : 1;
}

uint32_t GetFormatComponentBitSize(uint32_t format)
{
    const FormatRow* row = FindRow(format);
    return row ? row->componentBits : 0;
}

// FORMAT_UBYTE4 shares the device's A8B8G8R8. The matrix and FLOAT3 codes exist for vertex data
// only and give -1, the same answer as an unknown code.
int64_t GetD3DFormat(uint32_t format)
{
    const FormatRow* row = FindRow(format);
    return row ? row->deviceFormat : kNone;
}

// An unknown code and a row without a vertex type both come back with 0 registers, which is the
// one value AddLayoutElements tests to reject an element.
VertexElementFormat GetVertexElementFormat(uint32_t format)
{
    const FormatRow* row = FindRow(format);
    if (!row)
        return VertexElementFormat();
    return VertexElementFormat{row->declType, row->registers};
}

uint32_t GetSubstituteFormat(uint32_t format)
{
    return format == FORMAT_UYVY ? uint32_t(FORMAT_A8R8G8B8) : 0;
}

uint32_t GetD3DFace(uint32_t face)
{
    return face < 6 ? face : 0;
}

uint32_t GetMultisampleType(uint32_t samples)
{
    return samples == 2 || samples == 4 || samples == 8 || samples == 16 ? samples : 0;
}

// The bytes argument is the size of the whole parameter, and it separates half from full
// precision: a two-component float vector of 4 bytes is G16R16F, while one of 8 bytes is G32R32F.
// The result is signed so that -1 can mean unsupported.
int64_t GetFormatFromEffectParameter(EffectParameterClass parameterClass, EffectParameterType type,
                                     uint32_t bytes, uint32_t rows, uint32_t columns)
{
    switch (parameterClass)
    {
    // Objects such as textures hold no numeric data. Their 0 is a valid answer and must not be
    // mixed up with the -1 of an unsupported type.
    case EffectParameterClass::Object:
        return 0;
    case EffectParameterClass::Scalar:
        if (type == EffectParameterType::Int)
            return FORMAT_INT32;
        if (type == EffectParameterType::Float)
            return bytes == 2 ? FORMAT_R16F : FORMAT_R32F;
        return kNone;
    case EffectParameterClass::Vector:
        if (columns == 2 && type == EffectParameterType::Float)
            return bytes == 4 ? FORMAT_G16R16F : FORMAT_G32R32F;
        if (columns == 3 && type == EffectParameterType::Float)
            return FORMAT_FLOAT3;
        if (columns == 4 && type == EffectParameterType::Float)
            return bytes == 8 ? FORMAT_A16B16G16R16F : FORMAT_A32B32G32R32F;
        if (columns == 4 && type == EffectParameterType::Int)
            return bytes == 8 ? FORMAT_A16B16G16R16 : FORMAT_A8R8G8B8;
        return kNone;
    case EffectParameterClass::MatrixRows:
        // Only float matrices with four rows have a code; the column count then picks 4X4, 4X3 or
        // 4X2, and other shapes are unsupported.
        if (rows != 4 || type != EffectParameterType::Float)
            return kNone;
        if (columns == 4)
            return FORMAT_MATRIX4X4;
        if (columns == 3)
            return FORMAT_MATRIX4X3;
        if (columns == 2)
            return FORMAT_MATRIX4X2;
        return kNone;
    case EffectParameterClass::MatrixColumns:
    case EffectParameterClass::Struct:
        return kNone;
    }
    return kNone;
}

uint8_t GetDeclUsageFromSemantic(const char* semantic)
{
    struct Usage
    {
        const char* name;
        uint8_t usage;
    };
    // Order matters, because the search takes the first name found inside the semantic.
    // "POSITIONT" also contains "POSITION", and "BINORMAL" contains "NORMAL", so the longer name
    // has to come first in each pair.
    static const Usage kUsages[] = {
        {"POSITIONT", DECLUSAGE_POSITIONT},
        {"POSITION", DECLUSAGE_POSITION},
        {"BINORMAL", DECLUSAGE_BINORMAL},
        {"NORMAL", DECLUSAGE_NORMAL},
        {"TANGENT", DECLUSAGE_TANGENT},
        {"TEXCOORD", DECLUSAGE_TEXCOORD},
        {"COLOR", DECLUSAGE_COLOR},
        {"BLENDINDICES", DECLUSAGE_BLENDINDICES},
        {"BLENDWEIGHT", DECLUSAGE_BLENDWEIGHT},
    };
    if (!semantic)
        return DECLUSAGE_TEXCOORD;
    // A substring match ignores a trailing index: "TEXCOORD3" gives plain TEXCOORD, and
    // AddLayoutElements numbers the usages itself. The match is case-sensitive.
    for (const Usage& usage : kUsages)
        if (std::strstr(semantic, usage.name))
            return usage.usage;
    return DECLUSAGE_TEXCOORD;
}
} // namespace ZorRenderer

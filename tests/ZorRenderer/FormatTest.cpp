// Format codes: every code's sizes, device format and vertex element, the block families,
// effect parameters and semantics.
#include <gtest/gtest.h>

#include "ZorRenderer/DX9/DX9Format.h"

using namespace ZorRenderer;
using namespace Platform::Gpu;

// Pins the answers of the free functions that translate format codes for Direct3D 9, table by
// table. Each test keeps its expected values in rows of literal numbers and runs every row through
// the functions. Nothing is shared between the tests and no device is made, so a failure points at
// one lookup. Unknown input has a fixed answer as well: -1, 0 or a default, depending on the
// function.
TEST(FormatTest, EveryCodeHasItsProperties)
{
    struct Row
    {
        uint32_t code;
        uint32_t bits;
        uint32_t componentBits;
        // Signed and 64 bits wide, so that -1 can mean no device format while a code such as
        // 0x59565955 still fits unchanged.
        int64_t device;
        uint8_t declType;
        // Vertex registers of four floats: code 20002 has 512 bits, which is 4 registers of 128.
        uint32_t registers;
        // Edge of a compression block in texels. The bit size stays per texel, so a 4-bit code
        // with block 4 takes 4 x 16 = 64 bits a block.
        uint32_t block;
    };
    const int64_t none = -1;
    // The device format alone does not identify a code: 32 and 10032 both give device format 32,
    // but one is read as D3DCOLOR and the other as UBYTE4. The DXL codes have the sizes of the DXT
    // codes and no device format.
    const Row rows[] = {
        {21, 32, 8, 21, DECLTYPE_UBYTE4, 1, 1},
        {22, 32, 8, 22, DECLTYPE_UNUSED, 0, 1},
        {28, 0, 0, 28, DECLTYPE_UNUSED, 0, 1},
        {32, 32, 8, 32, DECLTYPE_D3DCOLOR, 1, 1},
        {34, 32, 16, 34, DECLTYPE_SHORT2, 1, 1},
        {36, 64, 16, 36, DECLTYPE_SHORT4, 1, 1},
        {50, 0, 0, 50, DECLTYPE_UNUSED, 0, 1},
        {75, 32, 32, 75, DECLTYPE_UNUSED, 0, 1},
        {111, 16, 16, 111, DECLTYPE_UNUSED, 0, 1},
        {112, 32, 16, 112, DECLTYPE_FLOAT16_2, 1, 1},
        {113, 64, 16, 113, DECLTYPE_FLOAT16_4, 1, 1},
        {114, 32, 32, 114, DECLTYPE_FLOAT1, 1, 1},
        {115, 64, 32, 115, DECLTYPE_FLOAT2, 1, 1},
        {116, 128, 32, 116, DECLTYPE_FLOAT4, 1, 1},
        {10021, 32, 32, none, DECLTYPE_UNUSED, 0, 1},
        {10032, 32, 8, 32, DECLTYPE_UBYTE4, 1, 1},
        {10111, 16, 16, 81, DECLTYPE_UNUSED, 0, 1},
        {10115, 96, 32, none, DECLTYPE_FLOAT3, 1, 1},
        {20000, 256, 32, none, DECLTYPE_FLOAT4, 2, 1},
        {20001, 384, 32, none, DECLTYPE_FLOAT4, 3, 1},
        {20002, 512, 32, none, DECLTYPE_FLOAT4, 4, 1},
        {0x31545844, 4, 0, 0x31545844, DECLTYPE_UNUSED, 0, 4},
        {0x32545844, 8, 0, 0x32545844, DECLTYPE_UNUSED, 0, 4},
        {0x33545844, 8, 0, 0x33545844, DECLTYPE_UNUSED, 0, 4},
        {0x34545844, 8, 0, 0x34545844, DECLTYPE_UNUSED, 0, 4},
        {0x35545844, 8, 0, 0x35545844, DECLTYPE_UNUSED, 0, 4},
        {0x314C5844, 4, 0, none, DECLTYPE_UNUSED, 0, 4},
        {0x324C5844, 8, 0, none, DECLTYPE_UNUSED, 0, 4},
        {0x334C5844, 8, 0, none, DECLTYPE_UNUSED, 0, 4},
        {0x344C5844, 8, 0, none, DECLTYPE_UNUSED, 0, 4},
        {0x354C5844, 8, 0, none, DECLTYPE_UNUSED, 0, 4},
        {0x59565955, 16, 0, 0x59565955, DECLTYPE_FLOAT4, 1, 1},
        // Outside the table: nothing.
        {23, 0, 0, none, DECLTYPE_UNUSED, 0, 1},
        {0x36545844, 0, 0, none, DECLTYPE_UNUSED, 0, 1},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.code);
        EXPECT_EQ(GetFormatBitSize(row.code), row.bits);
        EXPECT_EQ(GetFormatComponentBitSize(row.code), row.componentBits);
        EXPECT_EQ(GetD3DFormat(row.code), row.device);
        EXPECT_EQ(GetVertexElementFormat(row.code).type, row.declType);
        EXPECT_EQ(GetVertexElementFormat(row.code).registers, row.registers);
        EXPECT_EQ(GetFormatBlockSize(row.code), row.block);
    }
    // The rows above use bare numbers; these two checks tie the named constants to their character
    // codes, first character in the lowest byte.
    EXPECT_EQ(uint32_t(FORMAT_DXT1), 0x31545844u);
    EXPECT_EQ(uint32_t(FORMAT_DXL1), MakeFourCC('D', 'X', 'L', '1'));
}

TEST(FormatTest, SubstitutesFacesAndMultisampling)
{
    EXPECT_EQ(GetSubstituteFormat(FORMAT_UYVY), uint32_t(FORMAT_A8R8G8B8));
    EXPECT_EQ(GetSubstituteFormat(FORMAT_A8R8G8B8), 0u);
    for (uint32_t face = 0; face < 6; ++face)
        EXPECT_EQ(GetD3DFace(face), face);
    // One past the last cube face falls back to face 0.
    EXPECT_EQ(GetD3DFace(6), 0u);
    // Pairs of requested and returned sample counts. An unsupported count drops to 0, not to the
    // next lower one: 12 gives 0, not 8.
    const uint32_t samples[][2] = {{0, 0}, {1, 0},  {2, 2},   {3, 0}, {4, 4},
                                   {8, 8}, {12, 0}, {16, 16}, {32, 0}};
    for (const auto& pair : samples)
        EXPECT_EQ(GetMultisampleType(pair[0]), pair[1]) << pair[0];
}

TEST(FormatTest, EffectParametersMapToFormats)
{
    using C = EffectParameterClass;
    using T = EffectParameterType;
    struct Row
    {
        C parameterClass;
        T type;
        // Size of the whole parameter; divided by the components it tells half from full
        // precision: 8 bytes over 4 columns is 2 each, code 113.
        uint32_t bytes;
        uint32_t rows;
        uint32_t columns;
        int64_t format;
    };
    // An object gives 0, while an unsupported combination gives -1. Byte size does not decide
    // alone: a 4 x 3 row matrix of 48 bytes is code 20001, but 3 x 4 with the same 48 bytes is
    // refused.
    const Row rows[] = {
        {C::Object, T::Other, 0, 0, 0, 0},
        {C::Scalar, T::Int, 4, 1, 1, 10021},
        {C::Scalar, T::Float, 2, 1, 1, 111},
        {C::Scalar, T::Float, 4, 1, 1, 114},
        {C::Scalar, T::Bool, 4, 1, 1, -1},
        {C::Vector, T::Float, 4, 1, 2, 112},
        {C::Vector, T::Float, 8, 1, 2, 115},
        // A half-precision float3 still takes three 32-bit floats.
        {C::Vector, T::Float, 6, 1, 3, 10115},
        {C::Vector, T::Float, 12, 1, 3, 10115},
        {C::Vector, T::Float, 8, 1, 4, 113},
        {C::Vector, T::Float, 16, 1, 4, 116},
        {C::Vector, T::Int, 8, 1, 4, 36},
        {C::Vector, T::Int, 16, 1, 4, 21},
        {C::Vector, T::Int, 8, 1, 2, -1},
        {C::MatrixRows, T::Float, 64, 4, 4, 20002},
        {C::MatrixRows, T::Float, 48, 4, 3, 20001},
        {C::MatrixRows, T::Float, 32, 4, 2, 20000},
        {C::MatrixRows, T::Float, 48, 3, 4, -1},
        {C::MatrixColumns, T::Float, 64, 4, 4, -1},
        {C::Struct, T::Other, 64, 1, 1, -1},
    };
    for (const Row& row : rows)
        EXPECT_EQ(
            GetFormatFromEffectParameter(row.parameterClass, row.type, row.bytes, row.rows, row.columns),
            row.format)
            << int(row.parameterClass) << " " << row.bytes << " " << row.columns;
}

TEST(FormatTest, SemanticsMapToUsagesFirstMatchFirst)
{
    // POSITIONT contains POSITION and BINORMAL contains NORMAL, so the longer name has to be tried
    // first or it would get the shorter one's usage. INSTANCE_POSITION shows that the match need
    // not start the string. Anything unmatched, empty or null becomes a texture coordinate.
    const std::pair<const char*, uint8_t> rows[] = {
        {"POSITIONT", DECLUSAGE_POSITIONT},
        {"POSITION", DECLUSAGE_POSITION},
        {"BINORMAL", DECLUSAGE_BINORMAL},
        {"NORMAL", DECLUSAGE_NORMAL},
        {"TANGENT", DECLUSAGE_TANGENT},
        {"TEXCOORD", DECLUSAGE_TEXCOORD},
        {"COLOR", DECLUSAGE_COLOR},
        {"BLENDINDICES", DECLUSAGE_BLENDINDICES},
        {"BLENDWEIGHT", DECLUSAGE_BLENDWEIGHT},
        {"INSTANCE_POSITION", DECLUSAGE_POSITION},
        {"SKINBONEQUAT", DECLUSAGE_TEXCOORD},
        {"", DECLUSAGE_TEXCOORD},
        {nullptr, DECLUSAGE_TEXCOORD},
    };
    for (const auto& row : rows)
        EXPECT_EQ(GetDeclUsageFromSemantic(row.first), row.second) << (row.first ? row.first : "null");
}

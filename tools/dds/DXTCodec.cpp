// DXTCodec: endpoints from the block's colour box, each texel the nearest of the four
// palette colours; alpha endpoints from the alpha range with the eight-value palette.
#include "tools/dds/DXTCodec.h"

#include <algorithm>
#include <cstdlib>

namespace DDSTool
{
namespace
{
// Packs blocks of 4 x 4 texels into DXT1 and DXT5 and unpacks them. The colour half is shared:
// EncodeColour picks two endpoints and a 2-bit index per texel, and DecodeColour rebuilds the same
// palette from the stored endpoints. DXT5 puts 8 bytes of alpha, with 3-bit indices, in front of
// that colour block. The order of the two endpoints selects the palette mode, so encoder and
// decoder must agree on it. No state is kept between blocks.
uint32_t Channel(uint32_t argb, int shift)
{
    return (argb >> shift) & 0xFF;
}

uint32_t MakeArgb(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// Blends red, green and blue by weight and sets alpha to opaque. The weights must add up to total;
// division truncates, so 255 and 0 with weights 2 and 1 of 3 give 170.
uint32_t Mix(uint32_t first, uint32_t second, uint32_t firstWeight, uint32_t secondWeight, uint32_t total)
{
    const auto mix = [&](int shift)
    { return (Channel(first, shift) * firstWeight + Channel(second, shift) * secondWeight) / total; };
    return MakeArgb(0xFF, mix(16), mix(8), mix(0));
}

// The four colours of a DXT1 block; with transparency allowed, the fourth is transparent
// black when the first endpoint is not above the second.
void Palette(uint16_t first, uint16_t second, bool allowTransparent, uint32_t (&palette)[4])
{
    palette[0] = UnpackRgb565(first);
    palette[1] = UnpackRgb565(second);
    if (first > second || !allowTransparent)
    {
        palette[2] = Mix(palette[0], palette[1], 2, 1, 3);
        palette[3] = Mix(palette[0], palette[1], 1, 2, 3);
        return;
    }
    palette[2] = Mix(palette[0], palette[1], 1, 1, 2);
    // Zero in all four channels, alpha included, which is what makes the texel transparent.
    palette[3] = 0;
}

// Squared distance over red, green and blue. Alpha is left out, so a transparent texel is matched
// by its colour like the others. The largest sum, 3 * 255 * 255 = 195075, fits easily.
uint32_t Distance(uint32_t a, uint32_t b)
{
    uint32_t sum = 0;
    for (const int shift : {16, 8, 0})
    {
        const int d = int(Channel(a, shift)) - int(Channel(b, shift));
        sum += uint32_t(d * d);
    }
    return sum;
}

// The endpoints are the per-channel maximum and minimum, which need not be colours that occur in
// the block. Texels are compared with the palette made from the packed endpoints, so the choice
// allows for 5:6:5 rounding.
void EncodeColour(const uint32_t (&texels)[16], uint8_t* block)
{
    uint32_t low[3] = {255, 255, 255};
    uint32_t high[3] = {0, 0, 0};
    const int shifts[3] = {16, 8, 0};
    for (const uint32_t texel : texels)
        for (int c = 0; c < 3; ++c)
        {
            low[c] = std::min(low[c], Channel(texel, shifts[c]));
            high[c] = std::max(high[c], Channel(texel, shifts[c]));
        }
    uint16_t first = PackRgb565(MakeArgb(0xFF, high[0], high[1], high[2]));
    uint16_t second = PackRgb565(MakeArgb(0xFF, low[0], low[1], low[2]));
    // The first endpoint above the second keeps the block in four-colour mode.
    if (first < second)
        std::swap(first, second);
    uint32_t indices = 0;
    // With equal endpoints all indices stay 0 and select the first endpoint. This matters for
    // DXT1, where equal endpoints decode in the mode whose index 3 is transparent.
    if (first != second)
    {
        uint32_t palette[4];
        Palette(first, second, false, palette);
        for (int i = 0; i < 16; ++i)
        {
            uint32_t best = 0;
            // The strict comparison keeps the lower index on a tie.
            for (uint32_t p = 1; p < 4; ++p)
                if (Distance(texels[i], palette[p]) < Distance(texels[i], palette[best]))
                    best = p;
            // Two bits per texel from the lowest up: texel 5 takes bits 10 and 11, which end up in
            // block[5].
            indices |= best << (2 * i);
        }
    }
    block[0] = uint8_t(first);
    block[1] = uint8_t(first >> 8);
    block[2] = uint8_t(second);
    block[3] = uint8_t(second >> 8);
    for (int i = 0; i < 4; ++i)
        block[4 + i] = uint8_t(indices >> (8 * i));
}

void DecodeColour(const uint8_t* block, bool allowTransparent, uint32_t (&texels)[16])
{
    const uint16_t first = uint16_t(block[0] | (block[1] << 8));
    const uint16_t second = uint16_t(block[2] | (block[3] << 8));
    uint32_t palette[4];
    Palette(first, second, allowTransparent, palette);
    const uint32_t indices = uint32_t(block[4]) | (uint32_t(block[5]) << 8) | (uint32_t(block[6]) << 16) |
                             (uint32_t(block[7]) << 24);
    for (int i = 0; i < 16; ++i)
        texels[i] = palette[(indices >> (2 * i)) & 3];
}

// With first above second, six values lie between them: 240 and 100 give (6 * 240 + 100) / 7 = 220
// for entry 2. Otherwise only four lie between, and the last two entries are fixed at 0 and 255.
void AlphaPalette(uint32_t first, uint32_t second, uint32_t (&palette)[8])
{
    palette[0] = first;
    palette[1] = second;
    if (first > second)
    {
        for (uint32_t i = 1; i < 7; ++i)
            palette[1 + i] = ((7 - i) * first + i * second) / 7;
        return;
    }
    for (uint32_t i = 1; i < 5; ++i)
        palette[1 + i] = ((5 - i) * first + i * second) / 5;
    palette[6] = 0;
    palette[7] = 255;
}
} // namespace

// The low bits are cut off, not rounded: a red of 200 is stored as 25 and comes back from
// UnpackRgb565 as 206.
uint16_t PackRgb565(uint32_t argb)
{
    return uint16_t(((Channel(argb, 16) >> 3) << 11) | ((Channel(argb, 8) >> 2) << 5) |
                    (Channel(argb, 0) >> 3));
}

uint32_t UnpackRgb565(uint16_t colour)
{
    const uint32_t r = (colour >> 11) & 31;
    const uint32_t g = (colour >> 5) & 63;
    const uint32_t b = colour & 31;
    // Copying the top bits into the low ones stretches the range fully, so 31 becomes 248 + 7 =
    // 255 and 0 stays 0.
    return MakeArgb(0xFF, (r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2));
}

// Alpha is ignored. The endpoints and indices from EncodeColour never lead to the transparent
// entry, so the block decodes as opaque.
void EncodeDXT1Block(const uint32_t (&texels)[16], uint8_t (&block)[8])
{
    EncodeColour(texels, block);
}

void EncodeDXT5Block(const uint32_t (&texels)[16], uint8_t (&block)[16])
{
    uint32_t low = 255;
    uint32_t high = 0;
    for (const uint32_t texel : texels)
    {
        low = std::min(low, texel >> 24);
        high = std::max(high, texel >> 24);
    }
    block[0] = uint8_t(high);
    block[1] = uint8_t(low);
    uint64_t indices = 0;
    // Unequal values put high first and so select the eight-value palette. For a uniform block the
    // indices stay 0, which decodes to block[0], the exact alpha.
    if (high != low)
    {
        uint32_t palette[8];
        AlphaPalette(high, low, palette);
        for (int i = 0; i < 16; ++i)
        {
            const int alpha = int(texels[i] >> 24);
            uint32_t best = 0;
            for (uint32_t p = 1; p < 8; ++p)
                if (std::abs(alpha - int(palette[p])) < std::abs(alpha - int(palette[best])))
                    best = p;
            // 16 indices of 3 bits make 48 bits, the six bytes stored below. Texel 15 is shifted
            // by 45, so the sum needs 64 bits.
            indices |= uint64_t(best) << (3 * i);
        }
    }
    for (int i = 0; i < 6; ++i)
        block[2 + i] = uint8_t(indices >> (8 * i));
    EncodeColour(texels, block + 8);
}

void DecodeDXT1Block(const uint8_t* block, uint32_t (&texels)[16])
{
    DecodeColour(block, true, texels);
}

void DecodeDXT5Block(const uint8_t* block, uint32_t (&texels)[16])
{
    // Colour comes first because DecodeColour writes whole texels with an alpha of their own,
    // which the loop below replaces.
    DecodeColour(block + 8, false, texels);
    uint32_t palette[8];
    AlphaPalette(block[0], block[1], palette);
    uint64_t indices = 0;
    for (int i = 0; i < 6; ++i)
        indices |= uint64_t(block[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i)
        texels[i] = (texels[i] & 0x00FFFFFFu) | (palette[(indices >> (3 * i)) & 7] << 24);
}
} // namespace DDSTool

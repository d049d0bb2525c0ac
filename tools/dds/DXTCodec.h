// DXTCodec: a small block encoder and decoder of the DDS tool for DXT1 (8 bytes per 4 × 4
// block, opaque) and DXT5 (16 bytes: interpolated alpha, then a DXT1 colour block). Texels
// are A8R8G8B8 words (alpha in the top byte), rows of four.
#pragma once

#include <cstdint>

namespace DDSTool
{
// The block's 16 texels, row by row.
void EncodeDXT1Block(const uint32_t (&texels)[16], uint8_t (&block)[8]);
void EncodeDXT5Block(const uint32_t (&texels)[16], uint8_t (&block)[16]);
void DecodeDXT1Block(const uint8_t* block, uint32_t (&texels)[16]);
void DecodeDXT5Block(const uint8_t* block, uint32_t (&texels)[16]);

// A 5:6:5 colour and back (bits replicated into the low bits).
uint16_t PackRgb565(uint32_t argb);
uint32_t UnpackRgb565(uint16_t colour);
} // namespace DDSTool

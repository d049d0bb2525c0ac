// The texture reader's entry points: LoadTextureFromStream, which checks a texture request
// and hands DDS files to the DDS level reader (TextureReader.h), and ReadDDSHeader, which
// reads the sizes and format of a DDS file.
#pragma once

#include <cstdint>

#include "ZorRenderer/Worker.h"

namespace ZorRenderer
{
class Bucket;
class IOSTreamBase;
class Texture;
struct BufferUpdate;

// Part of a texture a load reads or fills, in the coordinates of its own level.
struct TextureRegion
{
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t z = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t depth = 0;
    uint16_t level = 0;

    // A region is only used when it has a width and a height.
    bool IsSet() const { return width != 0 && height != 0; }
};

// What a texture load is asked to do.
struct TextureLoadRequest
{
    Bucket* bucket = nullptr;
    Texture* texture = nullptr;
    IOSTreamBase* stream = nullptr;
    // File levels to read; 0 and 0 read them all.
    uint32_t firstLevel = 0;
    uint32_t lastLevel = 0;
    const TextureRegion* region = nullptr;
    const TextureRegion* tile = nullptr;
    // Sets the texture's size, levels and format from the file.
    bool create = false;
    // Reads through the stream's cached block reads (streams kept open between updates).
    bool peekRead = false;
    // A block the caller fills itself, or null for blocks queued to the render thread.
    BufferUpdate* block = nullptr;
    // Carried by the queued updates.
    spQuery query;
};

// Checks the request ("Buffer reference must be reserved" without a texture reference, "No
// Stream" without a stream), peeks at the first four bytes and rewinds. "DDS " goes to
// LoadDDS; anything else logs "platform does not support gtf files". False when nothing
// was loaded.
bool LoadTextureFromStream(const TextureLoadRequest& request);

// Sizes and format of a DDS file as its header gives them.
struct DDSHeaderInfo
{
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t depth = 0;
    uint32_t mipCount = 0;
    // 32 for RGB files, else the four-character code.
    uint32_t format = 0;
};
// The 128-byte header is read field by field at its offsets. False for a short file or a
// magic other than "DDS " (the stream's cached block is then released); a mip count of 0
// logs "Bad DDS file" and still gives the header.
bool ReadDDSHeader(IOSTreamBase* stream, DDSHeaderInfo& info);
} // namespace ZorRenderer

// PpmImage: the readable images the DDS tool builds from: binary PPM ("P6", maximum 255), read
// as opaque A8R8G8B8 texels, and written back the same way (alpha dropped).
#pragma once

#include <string>
#include <vector>

#include "tools/dds/DDSWriter.h"

namespace DDSTool
{
// False (error set) for anything but a P6 image of maximum 255 whose texels are all there, or
// a size of 0 or above 65536.
bool ReadPpm(const std::vector<uint8_t>& bytes, Image& image, std::string& error);
std::vector<uint8_t> WritePpm(const Image& image);
} // namespace DDSTool

// PpmImage: the P6 header (magic, width, height, maximum, comments allowed) and the texels.
#include "tools/dds/PpmImage.h"

#include <cctype>
#include <cstdio>

namespace DDSTool
{
namespace
{
// Converts between binary PPM bytes and opaque A8R8G8B8 images. ReadPpm takes the three header
// numbers through NextNumber, which moves a shared position forward, and then expects the texels
// one byte after the last number. WritePpm produces the same form and drops alpha. The limit here
// applies to every header number.
constexpr uint32_t kMaxEdge = 65536;

// The next decimal field of the header, past blanks and comments; false when none is there.
bool NextNumber(const std::vector<uint8_t>& bytes, size_t& at, uint32_t& value)
{
    while (at < bytes.size())
    {
        if (bytes[at] == '#')
        {
            while (at < bytes.size() && bytes[at] != '\n')
                ++at;
        }
        else if (std::isspace(bytes[at]))
            ++at;
        else
            break;
    }
    if (at >= bytes.size() || !std::isdigit(bytes[at]))
        return false;
    uint64_t number = 0;
    while (at < bytes.size() && std::isdigit(bytes[at]))
    {
        number = number * 10 + uint64_t(bytes[at++] - '0');
        // Tested after each digit, so a long run of digits is refused well before the 64-bit
        // number could overflow. 65536 itself is accepted.
        if (number > kMaxEdge)
            return false;
    }
    value = uint32_t(number);
    return true;
}
} // namespace

bool ReadPpm(const std::vector<uint8_t>& bytes, Image& image, std::string& error)
{
    if (bytes.size() < 2 || bytes[0] != 'P' || bytes[1] != '6')
    {
        error = "not a binary PPM (P6) image";
        return false;
    }
    size_t at = 2;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t maximum = 0;
    if (!NextNumber(bytes, at, width) || !NextNumber(bytes, at, height) || !NextNumber(bytes, at, maximum))
    {
        error = "bad PPM header";
        return false;
    }
    // A single blank separates the maximum from the texels. It is checked here and skipped alone
    // below, because a texel byte may itself look like a blank or a '#'.
    if (width == 0 || height == 0 || maximum != 255 || at >= bytes.size() || !std::isspace(bytes[at]))
    {
        error = "PPM of " + std::to_string(width) + " x " + std::to_string(height) + " and maximum " +
                std::to_string(maximum) + " refused";
        return false;
    }
    ++at;
    // Needs 64 bits: the largest accepted size, 65536 x 65536, takes 12884901888 bytes.
    const uint64_t texelBytes = uint64_t(width) * height * 3;
    if (bytes.size() - at < texelBytes)
    {
        error = "PPM texels cut short";
        return false;
    }
    // The image is changed only from here on, after all checks, so a refused file leaves the
    // caller's image as it was. Bytes beyond the last texel are ignored.
    image.width = width;
    image.height = height;
    image.texels.resize(size_t(width) * height);
    for (size_t i = 0; i < image.texels.size(); ++i, at += 3)
        image.texels[i] =
            0xFF000000u | (uint32_t(bytes[at]) << 16) | (uint32_t(bytes[at + 1]) << 8) | bytes[at + 2];
    return true;
}

std::vector<uint8_t> WritePpm(const Image& image)
{
    char header[64];
    // Two numbers of at most 10 digits and the fixed text come to 29 characters, well within the
    // buffer, so length is never a truncated count.
    const int length = std::snprintf(header, sizeof(header), "P6\n%u %u\n255\n", image.width, image.height);
    std::vector<uint8_t> bytes(header, header + length);
    for (const uint32_t texel : image.texels)
    {
        bytes.push_back(uint8_t(texel >> 16));
        bytes.push_back(uint8_t(texel >> 8));
        bytes.push_back(uint8_t(texel));
    }
    return bytes;
}
} // namespace DDSTool

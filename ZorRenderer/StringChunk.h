// StringChunk: 1020 bytes of a bucket's strings, handed out front to back.
#pragma once

#include <cstdint>

namespace ZorRenderer
{
struct StringChunk
{
    static constexpr uint32_t kSize = 1020;

    // The next n bytes; null for 0 or when they do not fit.
    char* Alloc(uint32_t n)
    {
        if (n == 0 || uint64_t(used) + n > kSize)
            return nullptr;
        char* bytes = text + used;
        used += n;
        ++allocations;
        return bytes;
    }

    uint32_t used = 0;
    uint32_t allocations = 0;
    char text[kSize];
};
} // namespace ZorRenderer

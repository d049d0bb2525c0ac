/*
 * Wraps the C heap, so free releases blocks from the aligned and the plain functions alike. The
 * source position arguments are accepted but not used. Resizing an aligned block allocates, copies
 * and frees, because realloc does not promise to keep a larger alignment.
 */
#include "Common/Memory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <malloc.h>

namespace Common
{
namespace
{
size_t ValidAlignment(size_t alignment)
{
    // posix_memalign takes only powers of two that are multiples of the pointer size; a request
    // for 24 becomes 32.
    size_t result = sizeof(void*);
    while (result < alignment)
        result <<= 1;
    return result;
}
} // namespace

void* AlignedMalloc(size_t size, size_t alignment, const char*, int)
{
    void* block = nullptr;
    if (posix_memalign(&block, ValidAlignment(alignment), size ? size : 1) != 0)
        return nullptr;
    return block;
}

void* AlignedRealloc(void* block, size_t size, size_t alignment, const char* file, int line)
{
    if (!block)
        return AlignedMalloc(size, alignment, file, line);
    if (size == 0)
    {
        std::free(block);
        return nullptr;
    }
    void* moved = AlignedMalloc(size, alignment, file, line);
    if (!moved)
        return nullptr; // the old block stays valid, as with realloc
    // The usable size bounds the copy when growing, the new size when shrinking.
    std::memcpy(moved, block, std::min(size, malloc_usable_size(block)));
    std::free(block);
    return moved;
}

void* Malloc(size_t size, const char*, int)
{
    return std::malloc(size);
}

void* Realloc(void* block, size_t size, const char*, int)
{
    return std::realloc(block, size);
}

void AlignedFree(void** pointer)
{
    if (pointer)
        std::free(*pointer);
}
} // namespace Common

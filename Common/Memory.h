// Allocation wrappers that carry the caller's source position (kept for leak hunts).
#pragma once

#include <cstddef>

namespace Common
{
void* AlignedMalloc(size_t size, size_t alignment, const char* file, int line);
void* AlignedRealloc(void* block, size_t size, size_t alignment, const char* file, int line);
void* Malloc(size_t size, const char* file, int line);
void* Realloc(void* block, size_t size, const char* file, int line);
// Frees the aligned block that pointer points to.
void AlignedFree(void** pointer);
} // namespace Common

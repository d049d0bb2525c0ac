// The bytes of heap the process holds in live allocations: the sanitizer allocator's count in
// a sanitized build (its heap is not the C library's), the C library's count otherwise.
#pragma once

#include <cstddef>

#include <malloc.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORLUND_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VORLUND_TEST_ASAN 1
#endif

#ifdef VORLUND_TEST_ASAN
#include <sanitizer/allocator_interface.h>
#endif

namespace TestSupport
{
inline size_t HeapInUse()
{
#ifdef VORLUND_TEST_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    // Large blocks are mapped apart from the arenas.
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}
} // namespace TestSupport

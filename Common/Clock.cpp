/*
 * Reads the monotonic clock in whole milliseconds, cutting the rest: 2 s and 3,999,999 ns give
 * 2003.
 */
#include "Common/Clock.h"

#include <ctime>

namespace Common
{
uint64_t GetTimeMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint64_t(now.tv_sec) * 1000u + uint64_t(now.tv_nsec) / 1000000u;
}
} // namespace Common

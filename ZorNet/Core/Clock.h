// The networking clocks: an unsigned 32-bit millisecond clock counted from its first reading
// (every time-out of the library compares differences of it, unsigned, so they survive the wrap),
// the wall clock in seconds and microseconds since 1970, and the process's seeded generator.
#pragma once

#include <cstdint>

namespace ZorNet
{
// Milliseconds since the first call in this process.
uint32_t GetTimeMs();
// Wall-clock time split into whole seconds and microseconds.
void GetWallClock(uint64_t& seconds, uint32_t& microseconds);
// Wall-clock time in microseconds since 1970.
uint64_t GetWallClockMicroseconds();
// True when the time a is later than b on a 32-bit millisecond clock, also across its wrap.
inline bool IsLater(uint32_t a, uint32_t b)
{
    return static_cast<int32_t>(a - b) > 0;
}
// One value of the standard generator, seeded once per process from the clocks (connection
// counters and node ids draw from it).
uint32_t NextProcessRandom();
} // namespace ZorNet

// The networking clocks on CLOCK_MONOTONIC and CLOCK_REALTIME, and the seeded generator.
#include "ZorNet/Core/Clock.h"

#include <cstdlib>
#include <ctime>

namespace ZorNet
{
namespace
{
// Derives time-out and wall-clock readings from two system clocks and seeds the process generator
// from both. Intervals use the monotonic clock, which does not jump when the system time is set.
uint64_t MonotonicMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
}
} // namespace

uint32_t GetTimeMs()
{
    // Set before the second reading, so the difference cannot be negative. The 32-bit result wraps
    // after about 49.7 days.
    static const uint64_t start = MonotonicMs();
    return static_cast<uint32_t>(MonotonicMs() - start);
}

uint64_t GetWallClockMicroseconds()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000u + static_cast<uint64_t>(now.tv_nsec) / 1000u;
}

uint32_t NextProcessRandom()
{
    static const bool seeded = []
    {
        std::srand(GetTimeMs() ^ static_cast<uint32_t>(GetWallClockMicroseconds()));
        return true;
    }();
    (void)seeded;
    return static_cast<uint32_t>(std::rand());
}

void GetWallClock(uint64_t& seconds, uint32_t& microseconds)
{
    const uint64_t total = GetWallClockMicroseconds();
    seconds = total / 1000000u;
    // A total of 1500000 gives 1 second and 500000 microseconds.
    microseconds = static_cast<uint32_t>(total % 1000000u);
}
} // namespace ZorNet

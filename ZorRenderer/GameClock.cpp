// The installed game clock.
#include "ZorRenderer/GameClock.h"

#include <atomic>

namespace ZorRenderer
{
namespace
{
// Holds the one reader behind both clock readings, atomic so that it can be replaced while other
// threads read.
std::atomic<GameClock::Reader> s_reader{nullptr};
} // namespace

void GameClock::Install(Reader reader)
{
    s_reader.store(reader);
}

uint64_t GameClock::GetMicroseconds()
{
    // Loaded once, so an uninstall between test and call cannot cause a null call.
    const Reader reader = s_reader.load();
    return reader ? reader() : 0;
}

float GameClock::GetSeconds()
{
    return float(double(GetMicroseconds()) * 0.000001);
}
} // namespace ZorRenderer

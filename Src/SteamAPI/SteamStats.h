// CSteamStats: the statistics and achievements object the online glue owns. Its reports come
// with the statistics and achievements; so far it only exists between start-up and shut-down.
#pragma once

namespace Gnar
{
class CSteamStats
{
};
} // namespace Gnar

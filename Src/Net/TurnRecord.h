// TurnRecord: one received turn message not yet executed: its command bytes and the host's sums.
#pragma once

#include <cstdint>
#include <vector>

#include "Src/Net/NetSyncCrcs.h"

namespace Gnar
{
struct TurnRecord
{
    std::vector<uint8_t> m_kCommands;
    NetSyncCrcs m_kCrcs;
};
} // namespace Gnar

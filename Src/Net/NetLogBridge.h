// CNetLogBridge: while it lives, the network library's log lines ("[Level - Category ] text")
// go to the game's log, so what the transport reports sits beside the game's own lines.
#pragma once

#include <cstdint>
#include <string>

#include "ZorNet/Core/Logger.h"

namespace Gnar
{
class CNetLogBridge : public ZorNet::LogSink
{
public:
    // Registers with the network logger; lines below minimumLevel stay out (the library's
    // Debug lines come per packet and fragment).
    explicit CNetLogBridge(int32_t minimumLevel = ZorNet::LogLevelInfo);
    ~CNetLogBridge() override;
    CNetLogBridge(const CNetLogBridge&) = delete;
    CNetLogBridge& operator=(const CNetLogBridge&) = delete;

    // Called under the network logger's lock with one finished line.
    void Write(const std::string& line) override;
};
} // namespace Gnar

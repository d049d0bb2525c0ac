// CNetLogBridge: registration with the network logger and the hand-over of each line.
#include "Src/Net/NetLogBridge.h"

#include "Common/Logger.h"

namespace Gnar
{
CNetLogBridge::CNetLogBridge(int32_t minimumLevel) : ZorNet::LogSink(minimumLevel)
{
    ZorNet::Logger::Get().AddSink(this);
}

CNetLogBridge::~CNetLogBridge()
{
    ZorNet::Logger::Get().RemoveSink(this);
}

void CNetLogBridge::Write(const std::string& line)
{
    // The line already names its level and category; the game's logger writes it as it is.
    LogLine(line.c_str());
}
} // namespace Gnar

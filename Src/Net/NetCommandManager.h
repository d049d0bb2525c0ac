// CNetCommandManager: the lockstep driver with the command layer over it. So far the driver
// alone; commands and their prototypes come with the command layer.
#pragma once

#include "Src/Net/NetManager.h"

namespace Gnar
{
class CNetCommandManager : public CNetManager
{
};
} // namespace Gnar

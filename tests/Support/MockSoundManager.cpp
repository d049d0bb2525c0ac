// The sound manager mocks' code, compiled once for every test that uses them.
#include "Support/MockSoundManager.h"

namespace TestSupport
{
CMockSoundManager::CMockSoundManager() = default;
CMockSoundManager::~CMockSoundManager() = default;

CNiceMockSoundManager::CNiceMockSoundManager() = default;
CNiceMockSoundManager::~CNiceMockSoundManager() = default;
} // namespace TestSupport

// The registry of level node ids: every live node has an id no other live node has.
#pragma once

#include <cstdint>

namespace Gnar
{
// The first id counting up from the number of registered ids (from 1 when there are none)
// that is free; it is registered.
uint32_t NewLevelNodeId();
// Registers id; an id already registered asserts "Duplicate Id: the world is unsure now !!!"
// and is replaced by a new one.
void RegisterLevelNodeId(uint32_t& id);
void UnregisterLevelNodeId(uint32_t id);
bool IsLevelNodeIdRegistered(uint32_t id);
} // namespace Gnar

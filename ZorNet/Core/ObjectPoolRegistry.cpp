// The process-wide registry of object pools.
#include "ZorNet/Core/ObjectPool.h"

namespace ZorNet
{
ObjectPoolRegistry& ObjectPoolRegistry::Get()
{
    static ObjectPoolRegistry registry;
    return registry;
}
} // namespace ZorNet

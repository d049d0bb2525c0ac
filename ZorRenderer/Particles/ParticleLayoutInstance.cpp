// ParticleLayoutInstance's fixed arrays.
#include "ZorRenderer/Particles/ParticleLayoutInstance.h"

#include "Common/Assert.h"

namespace ZorRenderer
{
// Appends values in order; when the array is full, the stored values and the count stay as they
// were.
bool ParticleFixedFloats::Add(float value)
{
    if (count >= kCapacity)
    {
        ENGINE_ASSERT(false, "Static array overrun");
        return false;
    }
    values[count++] = value;
    return true;
}
} // namespace ZorRenderer

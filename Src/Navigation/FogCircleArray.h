// CFogCircleArray: the growable overflow storage of a fog record's vision circles; it keeps
// its memory between the per-step rebuilds.
#pragma once

#include <cstdint>
#include <memory>

#include "Src/Navigation/FogStamp.h"

namespace Gnar
{
class CFogCircleArray
{
public:
    CFogCircleArray() = default;
    CFogCircleArray(const CFogCircleArray&) = delete;
    CFogCircleArray& operator=(const CFogCircleArray&) = delete;

    // Grows the capacity to n (keeping the circles); nothing when it holds n already.
    void Reserve(int32_t n);
    // The new last circle: the count grows by one, the capacity doubles (16 from empty).
    SFogCircle& Append();
    // Forgets the circles and keeps the memory.
    void Reset() { m_iCount = 0; }

    int32_t Count() const { return m_iCount; }
    int32_t Capacity() const { return m_iCapacity; }
    const SFogCircle* Data() const { return m_pCircles.get(); }

private:
    void Reallocate(int32_t capacity);

    std::unique_ptr<SFogCircle[]> m_pCircles;
    int32_t m_iCount = 0;
    int32_t m_iCapacity = 0;
};
} // namespace Gnar

// RestartParticleVisitor: restarts the particle systems of a link, with the restart mode and
// the emission flag it is made with.
#pragma once

#include <cstdint>

#include "ZorRenderer/PropertyVisitor.h"

namespace ZorRenderer
{
class RestartParticleVisitor : public PropertyVisitor
{
public:
    RestartParticleVisitor(int32_t mode, int32_t emit) : m_iMode(mode), m_iEmit(emit) {}

    int32_t GetMode() const { return m_iMode; }
    int32_t GetEmit() const { return m_iEmit; }

private:
    int32_t m_iMode;
    int32_t m_iEmit;
};
} // namespace ZorRenderer

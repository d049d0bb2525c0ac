// ParticleVisitor_CheckApplyAttachment: asks the particle layouts of a link whether each
// already holds an instance for the link's key. Without a layout visited, all are present.
#pragma once

#include "ZorRenderer/PropertyVisitor.h"

namespace ZorRenderer
{
class ParticleVisitor_CheckApplyAttachment : public PropertyVisitor
{
public:
    // Every visited layout has its instance (or none was visited).
    bool AllInstancesPresent() const { return m_bAllPresent; }

protected:
    bool m_bAllPresent = true;
};
} // namespace ZorRenderer

// UpdateRenderStepVisitor: takes render steps 0 to 25 out of (exclude mask) or into (include
// mask) the properties whose shader name holds a pattern; a step in both ends excluded, and
// steps 26 to 31 are never touched.
#pragma once

#include <cstdint>
#include <string>

#include "ZorRenderer/PropertyVisitor.h"

namespace ZorRenderer
{
class UpdateRenderStepVisitor : public PropertyVisitor
{
public:
    static constexpr uint32_t kSteps = 26;
    static constexpr size_t kPatternLength = 63;

    // The pattern is kept up to 63 characters.
    UpdateRenderStepVisitor(uint32_t excludeMask, uint32_t includeMask, const char* shaderPattern);

    bool VisitProperty(Property& property) override;

private:
    uint32_t m_excludeMask;
    uint32_t m_includeMask;
    std::string m_pattern;
};
} // namespace ZorRenderer

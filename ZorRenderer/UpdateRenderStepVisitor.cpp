// The render-step visitor's change of a property's steps.
#include "ZorRenderer/UpdateRenderStepVisitor.h"

#include "ZorRenderer/Property.h"
#include "ZorRenderer/Shader.h"

namespace ZorRenderer
{
// A null pattern is replaced first, since std::string cannot be built from a null pointer.
UpdateRenderStepVisitor::UpdateRenderStepVisitor(uint32_t excludeMask, uint32_t includeMask,
                                                 const char* shaderPattern)
    : m_excludeMask(excludeMask), m_includeMask(includeMask),
      m_pattern(std::string(shaderPattern ? shaderPattern : "").substr(0, kPatternLength))
{
}

bool UpdateRenderStepVisitor::VisitProperty(Property& property)
{
    const Shader* shader = property.GetShader();
    // The pattern may stand anywhere in the full name, and case counts.
    if (!shader || shader->GetFullName().find(m_pattern) == std::string::npos)
        return true;
    for (uint32_t step = 0; step < kSteps; ++step)
    {
        // With exclude mask 0b0110 and include mask 0b0011, step 0 is set, steps 1 and 2 are
        // cleared and step 3 keeps its state.
        if (m_excludeMask & (1u << step))
            property.ClearStep(step);
        else if (m_includeMask & (1u << step))
            property.SetStep(step);
    }
    return true;
}
} // namespace ZorRenderer

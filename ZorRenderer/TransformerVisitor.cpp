// TransformerVisitor: the matrix copy.
#include "ZorRenderer/TransformerVisitor.h"

#include <cstring>

#include "ZorRenderer/Transformer.h"

namespace ZorRenderer
{
TransformerVisitor::TransformerVisitor(const float (&world)[16], const float (&projection)[16])
{
    // The visitor holds its own copies, so the caller's arrays may go before the visit.
    std::memcpy(m_world, world, sizeof(m_world));
    std::memcpy(m_projection, projection, sizeof(m_projection));
}

bool TransformerVisitor::VisitModifier(PropertyModifier& modifier)
{
    // The class id must match exactly, which is what makes the static_cast below valid. The answer
    // is true either way.
    if (modifier.GetClassId() != Transformer::StaticClassId())
        return true;
    auto& transformer = static_cast<Transformer&>(modifier);
    transformer.SetWorld(m_world);
    transformer.SetProjection(m_projection);
    return true;
}
} // namespace ZorRenderer

// The defaults of the property modifier's operations.
#include "ZorRenderer/PropertyModifier.h"

#include <cstdint>

#include "Common/Assert.h"

namespace ZorRenderer
{
uint32_t PropertyModifier::GetClassId() const
{
    ENGINE_ASSERT(false, "You forgot to specify CLASS_ID for your virtual class");
    return 0;
}

bool PropertyModifier::Apply(Property*, PropertyBufferBlock*, DrawGeometry*, const RenderDrawItem*)
{
    return false;
}

bool PropertyModifier::ApplyToBuffer(PropertyApplyContext& context, int buffer)
{
    if (buffer < 0 || buffer >= PropertyApplyContext::kBufferCount)
        return false;
    return Apply(context.property, context.blocks[buffer], context.drawGeometry, context.drawItems);
}

uint32_t PropertyModifier::GetSortKey() const
{
    // The low 32 bits of the address, as the key asks for 32 bits.
    return uint32_t(reinterpret_cast<uintptr_t>(this));
}

void PropertyModifier::DeclareConstants(std::vector<InputElementDesc>&)
{
    ENGINE_ASSERT(
        false,
        "Don't the default, make sure your implementation explicitly refuses to have a constant buffer.  ");
}

void PropertyModifier::DeclareBuffers(std::vector<InputElementDesc>& constants,
                                      std::vector<InputElementDesc>&)
{
    DeclareConstants(constants);
}

int32_t PropertyModifier::Release()
{
    const int32_t left = m_references.fetch_sub(1) - 1;
    if (left == 0)
        delete this;
    return left;
}
} // namespace ZorRenderer

// Transformer: the two matrix writes.
#include "ZorRenderer/Transformer.h"

#include <algorithm>
#include <cstring>

#include "Common/Assert.h"

namespace ZorRenderer
{
void Transformer::SetWorld(const float (&matrix)[16])
{
    // The caller's array is copied whole, 64 bytes, so it need not outlive the call.
    std::memcpy(m_world, matrix, sizeof(m_world));
    Touch();
}

void Transformer::SetProjection(const float (&matrix)[16])
{
    std::memcpy(m_projection, matrix, sizeof(m_projection));
    Touch();
}

bool Transformer::WriteMatrix(const PropertyBufferBlock& block, const char* name, const float* matrix)
{
    uint32_t offset = 0;
    uint32_t size = 0;
    block.layout->GetOffsetAndSize(name, true, offset, size);
    // A size of 0 stands for a layout without this name, which is no error.
    if (size == 0)
        return false;
    if (size != 64)
        Common::ShowAssert("Size of element is not valid !");
    // This check must come before the subtraction below, which is unsigned and would wrap for an
    // offset past the block's end. With a 100-byte block and offset 64, 36 bytes are left and only
    // those are copied.
    if (offset >= block.size)
        return false;
    // Within the element, the block and the matrix.
    const uint32_t bytes = std::min({size, 64u, block.size - offset});
    std::memcpy(block.data + offset, matrix, bytes);
    return true;
}

bool Transformer::Apply(Property*, PropertyBufferBlock* block, DrawGeometry*, const RenderDrawItem*)
{
    if (!block || !block->layout || !block->data)
        return false;
    // Both writes run before their results are joined; calling them inside the || would skip the
    // world matrix whenever the projection was written.
    const bool projection = WriteMatrix(*block, "PROJECTION", m_projection);
    const bool world = WriteMatrix(*block, "WORLD", m_world);
    return projection || world;
}
} // namespace ZorRenderer

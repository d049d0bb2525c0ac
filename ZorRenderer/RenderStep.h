// RenderStep: one pass of the frame's drawing (opaque, shadows, glow...): its id (the bit of
// the renderer's step table), whether it shares the frame's main culling result (uses it, or
// produces it for the steps after), the shader that draws for it (none: each item's own), and
// the draw items it collected, sorted by render key.
#pragma once

#include <cstdint>
#include <vector>

#include "ZorRenderer/DrawItem.h"

namespace ZorRenderer
{
class Camera;
class CullingList;
class Property;
class Renderer;
class Shader;

class RenderStep
{
public:
    enum Flags : uint32_t
    {
        USE_CULLER = 0x1,
        PRODUCE_CULLER = 0x2,
    };

    RenderStep() = default;
    RenderStep(uint32_t id, uint32_t flags, Shader* shader = nullptr)
        : m_id(id), m_flags(flags), m_pShader(shader)
    {
    }

    uint32_t GetId() const { return m_id; }
    bool UsesCuller() const { return (m_flags & USE_CULLER) != 0; }
    bool ProducesCuller() const { return (m_flags & PRODUCE_CULLER) != 0; }
    Shader* GetShader() const { return m_pShader; }

    // The list's items whose node is shown and whose property, and shader, take part in a step
    // of the mask, as draw items for the camera, sorted by key (equal keys in list order).
    void Collect(const CullingList& list, const Camera& camera, uint32_t mask);
    // Draws the collected items (none with no list) with the property.
    void Execute(Renderer& renderer, bool withItems, Property* property, uint32_t value) const;
    const std::vector<DrawItem>& GetItems() const { return m_items; }

private:
    uint32_t m_id = 0;
    uint32_t m_flags = 0;
    Shader* m_pShader = nullptr;
    std::vector<DrawItem> m_items;
};
} // namespace ZorRenderer

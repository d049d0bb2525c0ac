// RenderStep: collecting and drawing.
#include "ZorRenderer/RenderStep.h"

#include <algorithm>

#include "ZorRenderer/CullingList.h"
#include "ZorRenderer/DX9/DX9Renderer.h"
#include "ZorRenderer/DrawGeometry.h"
#include "ZorRenderer/Shader.h"

namespace ZorRenderer
{
void RenderStep::Collect(const CullingList& list, const Camera& camera, uint32_t mask)
{
    m_items.clear();
    m_items.reserve(list.items.size());
    for (const CullingItem& item : list.items)
    {
        const Node& node = *item.node;
        DrawGeometry* drawGeometry = node.drawGeometry;
        Shader* shader = drawGeometry ? drawGeometry->m_property.GetShader() : nullptr;
        if (!node.IsVisible() || !shader || (drawGeometry->m_property.GetStepMask() & mask) == 0 ||
            (shader->GetDiscardMask() & mask) != 0)
            continue;
        m_items.emplace_back();
        m_items.back().Init(camera, *item.link, node, item.extra, *shader);
    }
    std::stable_sort(m_items.begin(), m_items.end(),
                     [](const DrawItem& a, const DrawItem& b) { return a.key < b.key; });
}

void RenderStep::Execute(Renderer& renderer, bool withItems, Property* property, uint32_t value) const
{
    std::vector<RenderDrawItem> draws;
    if (withItems)
    {
        draws.reserve(m_items.size());
        for (const DrawItem& item : m_items)
            draws.push_back({item.key, item.node->drawGeometry, value});
    }
    renderer.DrawTree(draws.data(), uint32_t(draws.size()), property, m_pShader);
}
} // namespace ZorRenderer

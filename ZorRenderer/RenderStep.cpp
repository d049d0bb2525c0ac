// RenderStep: building, the tree of children, collecting and executing.
#include "ZorRenderer/RenderStep.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "Common/Assert.h"
#include "Common/Crc32.h"
#include "ZorRenderer/CullingList.h"
#include "ZorRenderer/DX9/DX9Renderer.h"
#include "ZorRenderer/DrawGeometry.h"
#include "ZorRenderer/Shader.h"

namespace ZorRenderer
{
namespace
{
// Turns a culling list into sorted draw items and submits them with the render state of the pass,
// recursively over a tree of steps held by value. Collect fills m_items and m_uncompiled, and
// Execute later reads them through Draw, so Collect has to run first and the collected nodes must
// stay alive until then. Both walks use the same id bits to choose children. The step keeps plain
// pointers to shaders, textures and geometry and does not free them.
constexpr char kUnnamed[] = "Un-named";

// One float of [0, 1] as a colour byte: times 255, truncated.
uint32_t ColourByte(float value)
{
    // Both ends are clamped before the cast, which is undefined for values out of range. 0.5 gives
    // 127.5 and so 127.
    const float scaled = value * 255.0f;
    return scaled <= 0.0f ? 0u : (scaled >= 255.0f ? 255u : uint32_t(scaled));
}
} // namespace

RenderStep::RenderStep()
{
    SetName(kUnnamed);
}

RenderStep::RenderStep(const RenderStepDesc& desc)
    : m_id(desc.id), m_pStepShader(desc.stepShader), m_setTargets(desc.setTargets),
      m_targetOption1(desc.targetOption1), m_overrideColourWrites(desc.overrideColourWrites),
      m_colourWriteMask(desc.colourWriteMask), m_resolve(desc.resolve), m_resolveOption(desc.resolveOption),
      m_pResolveTexture(desc.resolveTexture), m_clearColour(desc.clearColour),
      m_clearColourValue(desc.clearColourValue), m_clearDepth(desc.clearDepth),
      m_clearDepthValue(desc.clearDepthValue), m_pFullScreenGeometry(desc.fullScreenGeometry),
      m_targetOption2(desc.targetOption2), m_fullViewport(desc.fullViewport), m_depthBias(desc.depthBias),
      m_slopeScaledDepthBias(desc.slopeScaledDepthBias), m_useSharedCulling(desc.useSharedCulling),
      m_publishCulling(desc.publishCulling)
{
    SetName(desc.name ? desc.name : kUnnamed);
    for (int slot = 0; slot < 4; ++slot)
        m_targets[slot] = desc.targets[slot];
    // Without a viewport the four values stay zero, which Execute takes as none set.
    if (desc.hasViewport)
        for (int i = 0; i < 4; ++i)
            m_viewport[i] = desc.viewport[i];
}

// Resolving follows from having a texture, and m_setTargets keeps its default of true. The colour
// (1, 0.5, 0, 0) packs to 0xFF7F0000, alpha on top.
RenderStep::RenderStep(const Params& params)
    : m_id(params.id), m_pStepShader(params.stepShader), m_resolve(params.resolveTexture != nullptr),
      m_pResolveTexture(params.resolveTexture), m_clearColour(params.clearColour),
      m_clearColourValue(ColourByte(params.colour[0]) << 24 | ColourByte(params.colour[1]) << 16 |
                         ColourByte(params.colour[2]) << 8 | ColourByte(params.colour[3])),
      m_clearDepth(params.clearDepth), m_clearDepthValue(params.depth), m_targetOption2(params.targetOption2),
      m_fullViewport(params.fullViewport), m_useSharedCulling(params.useSharedCulling),
      m_publishCulling(params.publishCulling)
{
    SetName(params.name ? params.name : kUnnamed);
    m_targets[0] = params.target;
}

void RenderStep::SetName(const char* name)
{
    std::strncpy(m_name, name ? name : "", kNameLength - 1);
    // strncpy writes no terminator when the name fills the space it was given.
    m_name[kNameLength - 1] = 0;
    // Taken over the shortened name, so names equal in their first 63 characters share a CRC.
    // Collect picks techniques by this value; the name must change only through here.
    m_nameCrc = Common::Crc32String(m_name, 0xFFFFFFFFu);
}

void RenderStep::SetRenderTarget(Texture* target, uint32_t slot)
{
    if (slot < 4)
        m_targets[slot] = target;
}

RenderStep* RenderStep::AddChild(const RenderStep& step)
{
    m_children.push_back(step);
    // Points into the vector: a later AddChild or RemoveChild can invalidate it. Changes to the
    // step passed in do not reach this copy.
    return &m_children.back();
}

void RenderStep::RemoveChild(const RenderStep& step)
{
    for (auto child = m_children.begin(); child != m_children.end(); ++child)
    {
        // Compared by id, since the children are copies and never the caller's own object.
        if (child->m_id != step.m_id)
            continue;
        m_children.erase(child);
        return;
    }
}

RenderStep* RenderStep::FindStep(uint32_t id)
{
    if (m_id == id)
        return this;
    for (RenderStep& child : m_children)
        if (child.m_id == id)
            return &child;
    return nullptr;
}

void RenderStep::Sort(std::vector<DrawItem>& items, int64_t low, int64_t high)
{
    while (low < high)
    {
        // The key is copied because the swaps below may move the pivot item.
        const uint64_t pivot = items[size_t(low + (high - low) / 2)].key;
        int64_t i = low;
        int64_t j = high;
        while (i <= j)
        {
            while (items[size_t(i)].key < pivot)
                ++i;
            while (items[size_t(j)].key > pivot)
                --j;
            // Keys equal to the pivot are swapped too, so the order among equal keys is not kept.
            // The indices are signed because j can pass below zero: keys 1, 2 end with i = 1 and j
            // = -1.
            if (i <= j)
                std::swap(items[size_t(i++)], items[size_t(j--)]);
        }
        // The smaller side recursively, the larger one in the loop.
        if (j - low < high - i)
        {
            // The recursive part holds at most half the range, which keeps the stack near log2 of
            // the count even with poor pivots: about 10 levels for 1000 items.
            Sort(items, low, j);
            low = i;
        }
        else
        {
            Sort(items, i, high);
            high = j;
        }
    }
}

void RenderStep::Collect(const CullingList& list, const Camera& camera, uint32_t mask)
{
    // Cleared ahead of the full-screen test, so nothing from an earlier collect is left to draw.
    m_items.clear();
    m_uncompiled.clear();
    if (!m_pFullScreenGeometry)
    {
        // Only the low five bits count: ids 1 and 33 share a bit.
        const uint32_t bit = 1u << (m_id & 31);
        m_items.reserve(list.items.size());
        for (const CullingItem& entry : list.items)
        {
            const Node& node = *entry.node;
            DrawGeometry* drawGeometry = node.drawGeometry;
            if (!node.IsVisible() || !drawGeometry || !drawGeometry->GetGeometry())
                continue;
            Shader* shader = drawGeometry->m_property.GetShader();
            // Noted before the step mask is tested, so a visible node requests its shader even if
            // this step would not draw it.
            if (shader && !shader->IsCompiled() && shader->GetBucket())
                NoteUncompiled(shader);
            if (!(drawGeometry->m_property.GetStepMask() & bit) || !shader || !shader->IsCompiled() ||
                (shader->GetDiscardMask() & bit))
                continue;
            // Falls back to the node's own shader when it has no technique for this step's name.
            Shader* technique = shader->GetShaderForStep(m_nameCrc);
            m_items.emplace_back();
            m_items.back().Init(camera, *entry.link, node, entry.extra, technique ? *technique : *shader);
        }
        if (!m_items.empty())
            Sort(m_items, 0, int64_t(m_items.size()) - 1);
    }
    // The step's own bit is not tested, only those of its children. A child left out keeps its old
    // items and its whole subtree is skipped, so Execute should get the same mask.
    for (RenderStep& child : m_children)
        if (mask & (1u << (child.m_id & 31)))
            child.Collect(list, camera, mask);
}

void RenderStep::NoteUncompiled(Shader* shader)
{
    if (std::find(m_uncompiled.begin(), m_uncompiled.end(), shader) == m_uncompiled.end())
        m_uncompiled.push_back(shader);
}

void RenderStep::Draw(Renderer& renderer, Property* property, uint32_t value)
{
    // Done here because Collect has no renderer. These shaders have no items in this pass; they
    // can appear after a later Collect finds them compiled.
    for (Shader* shader : m_uncompiled)
        shader->EnsureCompiled(renderer, false);
    if (m_pFullScreenGeometry)
    {
        renderer.RenderImmediate(m_pFullScreenGeometry, property);
        return;
    }
    std::vector<RenderDrawItem> draws;
    draws.reserve(m_items.size());
    for (const DrawItem& item : m_items)
    {
        // Under a step shader an item whose technique is not ready is left out.
        if (m_pStepShader && !item.shader->IsCompiled())
            continue;
        draws.push_back({item.key, item.node->drawGeometry, value, item.link, item.node, item.shader});
    }
    renderer.DrawTree(draws.data(), uint32_t(draws.size()), property, m_pStepShader);
}

void RenderStep::Execute(Renderer* renderer, Property* property, uint32_t mask, uint32_t value)
{
    if (!renderer)
    {
        Common::EngineAssert(LOG_POS, "No renderer.");
        return;
    }
    float saved[4] = {};
    if (m_fullViewport)
    {
        renderer->GetViewport(saved[0], saved[1], saved[2], saved[3]);
        renderer->SetViewport(0.0f, 0.0f, 1.0f, 1.0f);
    }
    bool bound = true;
    if (m_setTargets)
    {
        bound = renderer->SetRenderTarget(m_targets[0], m_targetOption1 != 0, 0, m_targetOption2 != 0);
        // Slot 0 is bound even when its target is null; the others only when set, stopping at the
        // first failure.
        for (uint32_t slot = 1; slot < 4 && bound; ++slot)
            if (m_targets[slot])
                bound = renderer->SetRenderTarget(m_targets[slot], false, slot, false);
    }
    // Set on every run, zeros included, so a bias from the previous step does not carry over.
    renderer->SetDepthBias(m_depthBias, m_slopeScaledDepthBias);
    if (!bound)
    {
        Common::EngineAssert(LOG_POS, "Unable to SetRenderTarget in RenderStep");
        return;
    }
    // Index 2 less index 0 is the height; zero means the step has no viewport of its own.
    if (m_viewport[2] - m_viewport[0] != 0.0f)
        renderer->SetViewport(m_viewport[0], m_viewport[1], m_viewport[2], m_viewport[3]);
    if (m_clearColour || m_clearDepth)
        renderer->Clear(m_clearColourValue, m_clearDepthValue, m_clearColour, m_clearDepth);
    if (m_overrideColourWrites)
        renderer->SetColorWriteEnable(m_colourWriteMask);
    const uint32_t drawsBefore = renderer->GetDrawCount();
    Draw(*renderer, property, value);
    // Goes back to the default mask of 15, not to a value saved beforehand.
    if (m_overrideColourWrites)
        renderer->SetColorWriteEnable(15);
    if (m_resolve)
        renderer->CopyRenderTarget(m_pResolveTexture, m_resolveOption != 0);
    // Slots 1 to 3 are released only after the copy. Slot 0 is not released here, so a child that
    // binds no targets can draw on into it.
    if (m_setTargets)
        for (uint32_t slot = 1; slot < 4; ++slot)
            if (m_targets[slot])
                renderer->SetRenderTarget(nullptr, false, slot, false);
    if (m_fullViewport)
        renderer->SetViewport(saved[0], saved[1], saved[2], saved[3]);
    // Taken before the children run, so their draws are not counted. The two numbers can differ: a
    // full-screen step has zero items.
    if (m_pStatistics)
    {
        (*m_pStatistics)[0] = renderer->GetDrawCount() - drawsBefore;
        (*m_pStatistics)[1] = uint32_t(m_items.size());
    }
    for (RenderStep& child : m_children)
        if (mask & (1u << (child.m_id & 31)))
            child.Execute(renderer, property, mask, value);
}
} // namespace ZorRenderer

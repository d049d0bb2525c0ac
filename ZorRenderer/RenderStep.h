// RenderStep: one pass of a frame: it binds up to four render targets, sets viewport, depth
// bias and clears, draws its sorted draw items (or one full-screen draw geometry), may copy
// the result into a texture, then runs its child steps. A child takes part when bit (its id
// & 31) of the step mask is set. RenderStepDesc: the plain description a step is built from.
#pragma once

#include <cstdint>
#include <vector>

#include "ZorRenderer/DrawItem.h"

namespace ZorRenderer
{
class Camera;
class CullingList;
class DrawGeometry;
class Property;
class Renderer;
class Shader;
class Texture;

struct RenderStepDesc
{
    const char* name = nullptr;
    uint32_t id = 0;
    Shader* stepShader = nullptr;
    bool setTargets = false;
    uint8_t targetOption1 = 0;
    Texture* targets[4] = {};
    uint8_t resolveOption = 0;
    bool resolve = false;
    Texture* resolveTexture = nullptr;
    uint8_t targetOption2 = 0;
    bool fullViewport = false;
    bool clearColour = false;
    uint32_t clearColourValue = 0;
    bool clearDepth = false;
    float clearDepthValue = 0.0f;
    bool hasViewport = false;
    float viewport[4] = {}; // top, left, bottom, right
    bool overrideColourWrites = false;
    uint32_t colourWriteMask = 15;
    // Not read by the step.
    uint32_t sortValue = 2;
    DrawGeometry* fullScreenGeometry = nullptr;
    float depthBias = 0.0f;
    float slopeScaledDepthBias = 0.0f;
    bool useSharedCulling = false;
    bool publishCulling = false;
};

class RenderStep
{
public:
    static constexpr int kNameLength = 64;

    // The parameter set of the third constructor: a clear colour of four floats (alpha, red,
    // green, blue, each times 255 and truncated into one byte of ARGB).
    struct Params
    {
        const char* name = nullptr;
        uint32_t id = 0;
        Shader* stepShader = nullptr;
        Texture* target = nullptr;
        bool clearColour = false;
        float colour[4] = {};
        bool clearDepth = false;
        float depth = 1.0f;
        Texture* resolveTexture = nullptr;
        bool useSharedCulling = false;
        bool publishCulling = false;
        uint8_t targetOption2 = 0;
        bool fullViewport = false;
    };

    // Named "Un-named", binding its targets, colour mask 15.
    RenderStep();
    // The viewport only when the description has one.
    explicit RenderStep(const RenderStepDesc& desc);
    explicit RenderStep(const Params& params);
    RenderStep(const RenderStep&) = default;
    RenderStep& operator=(const RenderStep&) = default;
    virtual ~RenderStep() = default;

    // Up to 63 characters; the name CRC follows.
    void SetName(const char* name);
    const char* GetName() const { return m_name; }
    uint32_t GetNameCrc() const { return m_nameCrc; }
    uint32_t GetId() const { return m_id; }
    // Slot 0 to 3.
    void SetRenderTarget(Texture* target, uint32_t slot);
    Texture* GetRenderTarget(uint32_t slot) const { return slot < 4 ? m_targets[slot] : nullptr; }
    Shader* GetShader() const { return m_pStepShader; }
    // ARGB.
    uint32_t GetClearColour() const { return m_clearColourValue; }
    void SetStatisticsTarget(uint32_t (*target)[2]) { m_pStatistics = target; }
    bool UsesCuller() const { return m_useSharedCulling; }
    bool ProducesCuller() const { return m_publishCulling; }

    // A copy of the step appended to the children; the copy.
    RenderStep* AddChild(const RenderStep& step);
    // The first child of the step's id goes; nothing without one.
    void RemoveChild(const RenderStep& step);
    // This step when the id is its own, else the first direct child of the id, else null.
    RenderStep* FindStep(uint32_t id);
    const std::vector<RenderStep>& GetChildren() const { return m_children; }

    // The list's visible nodes with a geometry the step's id takes part in, whose shader is
    // compiled and keeps the step, as draw items of their technique for the camera, sorted by
    // key; then each child whose bit is in the mask. A full-screen step collects nothing. A
    // bucket's shader not compiled yet is left out and starts loading its effect at the draw.
    void Collect(const CullingList& list, const Camera& camera, uint32_t mask);
    // Targets, bias, viewport, clears, the draw, resolve, statistics, then the children whose
    // bit is in the mask. "No renderer." without one; a failed bind reports "Unable to
    // SetRenderTarget in RenderStep" and runs nothing further.
    void Execute(Renderer* renderer, Property* property, uint32_t mask, uint32_t value = 0xFFFFFFFFu);
    const std::vector<DrawItem>& GetItems() const { return m_items; }

private:
    // Recursive quicksort by key, the middle element as pivot.
    static void Sort(std::vector<DrawItem>& items, int64_t low, int64_t high);
    void Draw(Renderer& renderer, Property* property, uint32_t value);
    void NoteUncompiled(Shader* shader);

    std::vector<DrawItem> m_items;
    // Shaders of bucket nodes the last collect left out for want of their effect, once each.
    std::vector<Shader*> m_uncompiled;
    std::vector<RenderStep> m_children;
    uint32_t m_id = 0;
    uint32_t m_nameCrc = 0;
    char m_name[kNameLength] = {};
    uint32_t (*m_pStatistics)[2] = nullptr;
    Shader* m_pStepShader = nullptr;
    bool m_setTargets = true;
    uint8_t m_targetOption1 = 0;
    Texture* m_targets[4] = {};
    bool m_overrideColourWrites = false;
    uint32_t m_colourWriteMask = 15;
    bool m_resolve = false;
    uint8_t m_resolveOption = 0;
    Texture* m_pResolveTexture = nullptr;
    bool m_clearColour = false;
    uint32_t m_clearColourValue = 0;
    bool m_clearDepth = false;
    float m_clearDepthValue = 0.0f;
    DrawGeometry* m_pFullScreenGeometry = nullptr;
    float m_viewport[4] = {}; // top, left, bottom, right
    uint8_t m_targetOption2 = 0;
    bool m_fullViewport = false;
    float m_depthBias = 0.0f;
    float m_slopeScaledDepthBias = 0.0f;
    bool m_useSharedCulling = false;
    bool m_publishCulling = false;
};
} // namespace ZorRenderer

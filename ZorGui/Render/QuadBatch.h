// QuadBatch: the quads (or triangles) of one sub-object, grouped by texture, at most nine
// groups. The sub-object refills it only when it is dirty; Render uploads the groups into
// pooled quad buffers when the vertices changed or the device was made again, and draws one
// call per group.
#pragma once

#include <cstdint>
#include <vector>

#include "ZorGui/Rect.h"
#include "ZorGui/Render/GuiVertex.h"

namespace ZorRenderer
{
class Shader;
class Texture;
} // namespace ZorRenderer

namespace ZorGui
{
class QuadBuffer;
class Texture;

class QuadBatch
{
public:
    static constexpr int kMaxGroups = 9;
    // 16-bit indices reach 65536 vertices: 16384 quads, 21845 triangles.
    static constexpr uint32_t kMaxVertices = 65536;

    struct Group
    {
        QuadBuffer* m_pBuffer = nullptr;
        Texture* m_pTexture = nullptr;
        std::vector<GuiVertex> m_vertices;
        // The device texture the buffer's holder was last given.
        ZorRenderer::Texture* m_pApplied = nullptr;
        bool m_bFullReported = false;
    };

    // 4 for quads, 3 for triangles.
    explicit QuadBatch(uint8_t verticesPerPrimitive);
    // Clear.
    ~QuadBatch();
    QuadBatch(const QuadBatch&) = delete;
    QuadBatch& operator=(const QuadBatch&) = delete;

    // The group of the texture becomes current, made (with a count of the texture) when new;
    // a tenth texture gets no group and its vertices are dropped.
    void SelectTexture(Texture* texture);
    // Appends to the current group: top-left, bottom-left, bottom-right, top-right for a quad.
    // A full group drops it (logged once).
    void AddVertex(const GuiVertex& vertex);
    // Every group's buffer back to the pool and its texture count dropped ("Invalid decrement
    // reference" for a count below 2, which is kept); no groups then.
    void Clear();
    // Uploads when the vertices changed or the device generation moved, then draws each group
    // holding a whole primitive and a device texture, with the object matrix and the clip
    // rectangle as scissor.
    void Render(const float (&world)[16], const Rect& clip, ZorRenderer::Shader* context);

    uint8_t GetVerticesPerPrimitive() const { return m_uVerticesPerPrimitive; }
    int GetGroupCount() const { return int(m_groups.size()); }
    const Group& GetGroup(int position) const { return m_groups[size_t(position)]; }
    int GetCurrentGroup() const { return m_iCurrent; }
    bool IsChanged() const { return m_bChanged != 0; }

private:
    uint32_t PrimitivesOf(const Group& group) const;
    void Upload(Group& group, uint32_t primitives, ZorRenderer::Shader* context);
    // Gives the buffer's holder the texture's device texture when it is not the one it has.
    void ApplyTexture(Group& group, bool force);

    uint8_t m_uVerticesPerPrimitive;
    std::vector<Group> m_groups;
    // -1: the vertices have no group to go to.
    int m_iCurrent = 0;
    uint8_t m_bChanged = 0;
    uint32_t m_uGeneration = 0;
};
} // namespace ZorGui

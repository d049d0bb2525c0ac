// CRenderView: an extra view the frame renders into a texture (portraits, the second camera):
// its camera (the view's key), octree, active flag, viewport in screen pixels and the callbacks
// around its drawing. CRenderViewList keeps four inline and moves to a growable array for good
// once a fifth comes.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace ZorRenderer
{
class Texture;
}

namespace Gnar::Gfx
{
class CCamera;

struct CRenderView
{
    ZorRenderer::Texture* m_pTexture = nullptr;
    CCamera* m_pCamera = nullptr;
    int32_t m_iOctree = -1;
    uint8_t m_bActive = 0;
    int32_t m_iLeft = 0;
    int32_t m_iTop = 0;
    int32_t m_iRight = 0;
    int32_t m_iBottom = 0;
    std::function<int32_t()> m_before;
    std::function<void(int32_t)> m_after;
};

class CRenderViewList
{
public:
    static constexpr int kInline = 4;

    int Count() const { return m_bArray ? int(m_array.size()) : m_iInline; }
    bool IsArrayForm() const { return m_bArray; }
    // "TArray Index out of range" (and the first view) past the array form's count.
    CRenderView& At(int index);
    void Add(const CRenderView& view);
    // The view of the camera; null for none.
    CRenderView* Find(const CCamera* camera);
    // The last view moves into the freed place; "index out of range" at or past the count.
    void RemoveAt(int index);
    int IndexOf(const CCamera* camera) const;

private:
    std::array<CRenderView, kInline> m_inline;
    int m_iInline = 0;
    std::vector<CRenderView> m_array;
    bool m_bArray = false;
};
} // namespace Gnar::Gfx

// CRenderViewList: the frame's extra views, inline first, then in an array.
#include "Src/Gfx/RenderView.h"

#include "Common/Assert.h"

namespace Gnar::Gfx
{
// Holds the extra views in one of two stores, and m_bArray tells every method which one counts.
// Views are looked up by camera, and the first match wins. Removal does not keep the order, so an
// index found earlier is stale after RemoveAt, and a reference may be stale after Add.
CRenderView& CRenderViewList::At(int index)
{
    if (!m_bArray)
        return m_inline[size_t(index < 0 || index >= kInline ? 0 : index)];
    if (index < 0 || index >= int(m_array.size()))
    {
        Common::ShowAssert("TArray Index out of range");
        return m_array.front();
    }
    return m_array[size_t(index)];
}

void CRenderViewList::Add(const CRenderView& view)
{
    if (!m_bArray && m_iInline < kInline)
    {
        m_inline[size_t(m_iInline++)] = view;
        return;
    }
    // Reached by the fifth view: the four inline ones move over in order, and their slots are
    // emptied. Nothing sets the flag back, even when the array shrinks again.
    if (!m_bArray)
    {
        m_array.reserve(kInline);
        for (int i = 0; i < m_iInline; ++i)
            m_array.push_back(std::move(m_inline[size_t(i)]));
        m_inline = {};
        m_iInline = 0;
        m_bArray = true;
    }
    m_array.push_back(view);
}

int CRenderViewList::IndexOf(const CCamera* camera) const
{
    if (m_bArray)
    {
        for (size_t i = 0; i < m_array.size(); ++i)
            if (m_array[i].m_pCamera == camera)
                return int(i);
        return -1;
    }
    for (int i = 0; i < m_iInline; ++i)
        if (m_inline[size_t(i)].m_pCamera == camera)
            return i;
    return -1;
}

CRenderView* CRenderViewList::Find(const CCamera* camera)
{
    const int index = IndexOf(camera);
    return index < 0 ? nullptr : &At(index);
}

void CRenderViewList::RemoveAt(int index)
{
    const int count = Count();
    if (index < 0 || index >= count)
    {
        Common::ShowAssert("index out of range");
        return;
    }
    if (m_bArray)
    {
        m_array[size_t(index)] = std::move(m_array.back());
        m_array.pop_back();
        return;
    }
    m_inline[size_t(index)] = std::move(m_inline[size_t(count - 1)]);
    // Clears the vacated slot so that it keeps no camera or callbacks alive.
    m_inline[size_t(count - 1)] = CRenderView();
    --m_iInline;
}
} // namespace Gnar::Gfx

// CTexturedGround: its texture sets and their saved payload.
#include "Src/Gfx/TexturedGround.h"

#include "Common/Serialization/Serializer.h"

namespace Gnar::Gfx
{
void CTexturedGround::Serialize(ZorRenderer::Serializer s)
{
    const bool reading = s.IsReading();
    uint32_t count = uint32_t(m_aSets.Count());
    s.SerializeUInt(&count);
    if (reading)
        m_aSets.Clear();
    for (uint32_t i = 0; i < count && !s.HasFailed(); ++i)
    {
        if (reading)
            m_aSets.Add(STextureSet{});
        for (char(&path)[kPathSize] : m_aSets[int32_t(i)].m_aszPaths)
            s.SerializeChars(path, kPathSize);
    }
    if (s.HasFailed())
    {
        if (reading)
            m_aSets.Clear();
        return;
    }
    CGround::Serialize(s);
}

void CTexturedGround::ForgetRead()
{
    CGround::ForgetRead();
    m_aSets.Clear();
}

void CTexturedGround::ApplyTextureSet(int32_t n)
{
    m_iAppliedSet = (n >= 0 && n < m_aSets.Count()) ? n : 0;
}
} // namespace Gnar::Gfx

// StateImgSubObj: its parts.
#include "ZorGui/SubObj/StateImgSubObj.h"

namespace ZorGui
{
StateImgSubObj::StateImgSubObj(const char* name, const StateImgSubObj& prototype) : StateSubObj(name)
{
    // The parts are copied by value, so tinting or changing one state later leaves its prototype
    // alone.
    for (int i = 0; i < kPartCount; ++i)
        if (const ImgInfo* part = prototype.GetPart(i))
            SetPart(i, *part);
}

void StateImgSubObj::SetPart(int index, const ImgInfo& part)
{
    if (index < 0 || index >= kPartCount)
        return;
    // Assigning into the existing part keeps its address, so a pointer obtained from GetPart stays
    // valid when the part is replaced.
    if (m_apParts[index])
        *m_apParts[index] = part;
    else
        m_apParts[index] = std::make_unique<ImgInfo>(part);
}

ImgInfo* StateImgSubObj::GetPart(int index) const
{
    return index >= 0 && index < kPartCount ? m_apParts[index].get() : nullptr;
}

ImgInfo* StateImgSubObj::MakePart(int index)
{
    if (index < 0 || index >= kPartCount)
        return nullptr;
    // A part that already exists is returned with its settings untouched.
    if (!m_apParts[index])
        m_apParts[index] = std::make_unique<ImgInfo>();
    return m_apParts[index].get();
}
} // namespace ZorGui

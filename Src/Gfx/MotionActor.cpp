// The clips of a shown model and the control of the one that plays.
#include "Src/Gfx/MotionActor.h"

namespace Gnar::Gfx
{
int CMotionActor::LoadAnimation(const char* file, const char* name)
{
    // A name already in use is accepted as a further clip; FindClip then returns the earliest one.
    m_clips.push_back({file ? file : "", name ? name : "", {}});
    return GetClipCount() - 1;
}

int CMotionActor::FindClip(const char* name) const
{
    for (size_t i = 0; name && i < m_clips.size(); ++i)
        if (m_clips[i].m_name == name)
            return static_cast<int>(i);
    return -1;
}

void CMotionActor::AddEvent(int clip, float seconds, const char* name)
{
    if (clip < 0 || clip >= GetClipCount())
        return;
    m_clips[static_cast<size_t>(clip)].m_events.push_back({seconds, name ? name : ""});
}

const std::vector<SAnimationEvent>& CMotionActor::GetEvents(int clip) const
{
    // Static, so the reference returned for a bad index stays valid after the call.
    static const std::vector<SAnimationEvent> s_none;
    if (clip < 0 || clip >= GetClipCount())
        return s_none;
    return m_clips[static_cast<size_t>(clip)].m_events;
}

CAnimationControl* CMotionActor::Play(int clip, bool loop, float blendSeconds)
{
    // The old control goes before the index is checked, so a bad index also stops what was
    // playing. Pointers obtained earlier from Play or GetControl are invalid from here on.
    m_pControl.reset();
    if (clip < 0 || clip >= GetClipCount())
        return nullptr;
    m_pControl = std::make_unique<CAnimationControl>(clip, loop, blendSeconds);
    return m_pControl.get();
}

void CMotionActor::Update(float seconds)
{
    // Without a control the elapsed time is dropped, so a clip started later begins at 0.
    if (m_pControl)
        m_pControl->Advance(seconds);
}
} // namespace Gnar::Gfx

// The prop animation player: what it plays and its saved piece.
#include "Src/Actors/Anim/PropAnim.h"

#include "Common/Serialization/SerializationManager.h"

namespace Gnar
{
void CPropAnim::Play(uint32_t animationId, int16_t flags, float speed, float position)
{
    m_current.m_uAnimationId = animationId;
    m_current.m_iFlags = flags;
    m_current.m_fSpeed = speed;
    m_current.m_fPosition = position;
}

void CPropAnim::Serialize(Gfx::CObject* owner, ZorRenderer::Serializer s)
{
    m_pObject = owner;
    // Read into a copy: a piece cut short leaves the player as it was.
    SAnimPlayerState state = m_current;
    SerializeAnimPlayerState(state, s);
    if (!s.IsReading() || s.HasFailed())
        return;
    const uint32_t animation = state.m_uAnimationId;
    state.m_uAnimationId = 0;
    m_current = state;
    Play(animation, state.m_iFlags, state.m_fSpeed, state.m_fPosition);
}
} // namespace Gnar

// The saved form of an animation player's current animation.
#include "Src/Actors/Anim/AnimPlayerState.h"

#include "Common/Serialization/SerializationManager.h"

namespace Gnar
{
void SerializeAnimPlayerState(SAnimPlayerState& state, ZorRenderer::Serializer s)
{
    s.SerializeUInt(&state.m_uAnimationId);
    s.SerializeFloat(&state.m_fSpeed);
    s.SerializeFloat(&state.m_fPosition);
    s.SerializeInt16(&state.m_iFlags);
    s.SerializeFloat(&state.m_fLoopStart);
    s.SerializeFloat(&state.m_fLoopEnd);
}
} // namespace Gnar

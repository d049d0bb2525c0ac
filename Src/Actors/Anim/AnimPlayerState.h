// SAnimPlayerState: what an animation player is playing now, as the saved pieces of animated
// world objects carry it: 22 bytes in field order (the fading animation and the live control
// are not saved); and SAnimRecord, one record of a player: that state with the control that
// plays it.
#pragma once

#include <cstdint>

namespace ZorRenderer
{
class Serializer;
}

namespace Skeleton
{
class AnimationControl;
}

namespace Gnar
{
struct SAnimPlayerState
{
    static constexpr uint32_t kSavedSize = 22;
    // The flag word's bits.
    static constexpr int16_t kLoop = 0x1;
    static constexpr int16_t kKeepAfterEnd = 0x2;
    static constexpr int16_t kDeferredStart = 0x4;
    static constexpr int16_t kWeaponTrail = 0x8;
    static constexpr int16_t kIdle = 0x10;
    static constexpr int16_t kEventsCollected = 0x20;
    static constexpr int16_t kRangedSounds = 0x40;
    static constexpr int16_t kExtraSounds = 0x80;
    // A prop's animation ends exactly at its end; a unit's fades over 0.1 s instead of 0.2 s.
    static constexpr int16_t kShortFadeOut = 0x100;

    // CRC-32 of the animation's name; 0 when nothing plays.
    uint32_t m_uAnimationId = 0;
    // Playback speed as the caller asked for it.
    float m_fSpeed = 1.0f;
    // Playback position in seconds.
    float m_fPosition = 0.0f;
    int16_t m_iFlags = 0;
    // The loop section in seconds; a start of 0 means none.
    float m_fLoopStart = 0.0f;
    float m_fLoopEnd = 0.0f;
};

// A player's record: empty when it has neither control nor pending request.
struct SAnimRecord : SAnimPlayerState
{
    Skeleton::AnimationControl* m_pControl = nullptr; // owned by the motion actor
    bool IsPending() const { return (m_iFlags & kDeferredStart) != 0; }
};

// Transfers the six fields in order: uint32 id, float speed, float position, int16 flags,
// float loop start, float loop end.
void SerializeAnimPlayerState(SAnimPlayerState& state, ZorRenderer::Serializer s);
} // namespace Gnar

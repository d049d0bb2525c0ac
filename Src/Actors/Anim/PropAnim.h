// CPropAnim: the animation player of one render object that is not a unit: an animated tile, a
// prop, a room's gameplay prop, a trap or a squad pet. It keeps the animation playing and the
// one easing out on the object's motion actor, defers a play until the object has loaded,
// fades animations out before their end, starts idle variants by itself when nothing plays
// (with the ambient sound of the first variant), and saves and restores what plays. It also
// keeps what placing an element in a dungeon gives it: the key by which the element's
// interest-point links find it, a flag byte and the effect id of the prop's particle effect.
// Presentation only: its draws come from the cosmetic generator, and nothing of it is read back
// by the rules.
#pragma once

#include <cstdint>
#include <string>

#include "Src/Actors/Anim/AnimPlayerState.h"

namespace ZorRenderer
{
class CMotionActor;
class Serializer;
} // namespace ZorRenderer

namespace Common
{
class CRandom;
}

namespace Gnar
{
namespace Gfx
{
class CObject;
}

class CPropAnim
{
public:
    // Play flags.
    static constexpr int16_t kPlayLoop = 1;
    static constexpr int16_t kPlayHeld = 2;
    static constexpr int16_t kPlayNoFade = 256;
    static constexpr float kEaseInSeconds = 0.2f;
    static constexpr float kFadeSeconds = 0.5f;
    // How long before its end an animation that does not loop fades out, forwards and backwards.
    static constexpr float kForwardMargin = 0.2f;
    static constexpr float kBackwardMargin = 0.05f;
    static constexpr int kIdleVariantDraw = 10;
    static constexpr float kIdleSoundMinDistance = 250.0f;
    static constexpr float kIdleSoundMaxDistance = 2500.0f;

    // The object it plays on, and the key links find it by (the same object; the tile itself
    // when the tile has no render object yet).
    void SetObject(Gfx::CObject* object, const void* key)
    {
        m_pObject = object;
        m_pKey = key;
    }
    Gfx::CObject* GetObject() const { return m_pObject; }
    const void* GetKey() const { return m_pKey; }
    // The number of the object's animations whose names begin with "idle".
    void SetIdleAnimationCount(uint8_t count) { m_uIdleAnimations = count; }
    uint8_t GetIdleAnimationCount() const { return m_uIdleAnimations; }
    void SetFlags(uint8_t flags) { m_uFlags = flags; }
    uint8_t GetFlags() const { return m_uFlags; }
    // Stores a copy of the name; null or empty: no idle sound.
    void SetIdleSound(const char* name) { m_idleSound = name ? name : ""; }
    const std::string& GetIdleSound() const { return m_idleSound; }
    void SetEffectId(int32_t id) { m_iEffectId = id; }
    int32_t GetEffectId() const { return m_iEffectId; }

    // Plays the animation of that id (the CRC-32 of its name) with the flags (1 loop, 2 held,
    // 256 no fade margin), at the speed, from the start time; restart takes the current one off
    // first. Deferred while the object loads (true); else whether a control started. The
    // looping animation that already loops goes on unchanged; the same one at another speed
    // goes on from where it is.
    bool Play(uint32_t animationId, int16_t flags, float speed, float startTime, bool restart);
    bool PlayByName(const char* name, int16_t flags, float speed, float startTime);
    // Plays the animation so that one cycle lasts the duration (speed 1 without a length or for
    // a duration of 0 or less).
    bool PlayForDuration(const char* name, int16_t flags, float duration, float startTime);
    // Fades the current animation out over 0.5 s; false when nothing plays.
    bool Stop();
    // The playing animation and the stored speed take the speed; false when nothing plays.
    bool SetPlaySpeed(float speed);
    // Once per frame: the object's loading, a deferred play, the fades, the ends and the idles.
    void Update();

    const SAnimRecord& GetCurrent() const { return m_current; }
    const SAnimRecord& GetFading() const { return m_fading; }
    bool HasStartedIdle() const { return m_bStarted; }
    // The prop's saved piece: the owner's render object becomes the player's object (not
    // written), then the current animation's state; reading plays the saved animation again at
    // its saved time. A piece cut short leaves the player as it was.
    void Serialize(Gfx::CObject* owner, ZorRenderer::Serializer s);

private:
    ZorRenderer::CMotionActor* GetActor() const;
    bool IsObjectLoaded() const;
    // Takes the record's control off the motion actor and empties the record.
    void Remove(SAnimRecord& record);
    // The current animation becomes the fading one, easing out over the seconds.
    void FadeCurrent(float seconds);
    // Whether a current animation that does not loop has reached its fade.
    bool HasReachedItsEnd(float& margin) const;
    void PlayIdle();
    // The first idle starts at a random time of the animation, in hundredths.
    float IdleStartTime(uint32_t animationId, Common::CRandom& random) const;
    void PlayIdleSound() const;

    Gfx::CObject* m_pObject = nullptr; // not owned
    const void* m_pKey = nullptr;
    SAnimRecord m_current;
    SAnimRecord m_fading;
    uint8_t m_uIdleAnimations = 0;
    bool m_bStarted = false;
    std::string m_idleSound;
    uint8_t m_uFlags = 0;
    int32_t m_iEffectId = 0;
};
} // namespace Gnar

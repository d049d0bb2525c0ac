// CPropAnim: the animation player of a prop (a trap's or a hall prop's tile). This build
// keeps what placing an element in a dungeon gives it: the render object it plays on and the
// key by which the element's interest-point links find it, the idle animation count, a flag
// byte, the ambient sound name and the effect id of the prop's particle effect. Playing the
// animations and the ambient sound come with the characters' animation code.
#pragma once

#include <cstdint>
#include <string>

#include "Src/Actors/Anim/AnimPlayerState.h"

namespace ZorRenderer
{
class Serializer;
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
    // The object it plays on, and the key links find it by (the same object; the tile itself
    // when the tile has no render object yet).
    void SetObject(Gfx::CObject* object, const void* key)
    {
        m_pObject = object;
        m_pKey = key;
    }
    Gfx::CObject* GetObject() const { return m_pObject; }
    const void* GetKey() const { return m_pKey; }
    void SetIdleAnimationCount(uint8_t count) { m_uIdleAnimations = count; }
    uint8_t GetIdleAnimationCount() const { return m_uIdleAnimations; }
    void SetFlags(uint8_t flags) { m_uFlags = flags; }
    uint8_t GetFlags() const { return m_uFlags; }
    // Stores a copy of the name; null or empty: no ambient sound.
    void SetAmbientSound(const char* name) { m_ambientSound = name ? name : ""; }
    const std::string& GetAmbientSound() const { return m_ambientSound; }
    void SetEffectId(int32_t id) { m_iEffectId = id; }
    int32_t GetEffectId() const { return m_iEffectId; }

    // Starts an animation by the CRC-32 of its name (this build keeps what plays; no control
    // runs it).
    void Play(uint32_t animationId, int16_t flags, float speed, float position);
    const SAnimPlayerState& GetCurrent() const { return m_current; }
    // The prop's saved piece: the owner's render object becomes the player's owner (not
    // written), then the current animation's state; reading plays the saved animation again.
    void Serialize(Gfx::CObject* owner, ZorRenderer::Serializer s);

private:
    Gfx::CObject* m_pObject = nullptr; // not owned: the tile's
    const void* m_pKey = nullptr;
    uint8_t m_uIdleAnimations = 0;
    uint8_t m_uFlags = 0;
    std::string m_ambientSound;
    int32_t m_iEffectId = 0;
    SAnimPlayerState m_current;
};
} // namespace Gnar

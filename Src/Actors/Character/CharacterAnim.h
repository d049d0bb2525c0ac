// CCharacterAnim: a unit's animation player, held by value by the unit: the animation playing
// and the one easing out, the numbers of idle and attack variants of the unit's model, the
// default idle animation and the name of the move animation.
#pragma once

#include <cstdint>

#include "Src/Actors/Anim/AnimPlayerState.h"

namespace Gnar
{
class CActorCharacter;

class CCharacterAnim
{
public:
    static constexpr int kMoveNameSize = 48;
    static constexpr const char* kStandardSlack = "slack_01";
    static constexpr const char* kMoveCycle = "movecycle";

    explicit CCharacterAnim(CActorCharacter* owner);

    // Back to the state of construction (the owner stays).
    void Reset();

    CActorCharacter* GetOwner() const { return m_pOwner; }
    const SAnimPlayerState& GetCurrent() const { return m_kCurrent; }
    const SAnimPlayerState& GetFading() const { return m_kFading; }
    uint8_t GetSlackVariants() const { return m_uSlackVariants; }
    uint8_t GetRangedVariants() const { return m_uRangedVariants; }
    uint8_t GetCloseCombatVariants() const { return m_uCloseCombatVariants; }
    uint32_t GetDefaultSlack() const { return m_uDefaultSlack; }
    const char* GetMoveName() const { return m_szMoveName; }

private:
    CActorCharacter* m_pOwner; // not owned
    SAnimPlayerState m_kCurrent;
    SAnimPlayerState m_kFading;
    uint8_t m_uSlackVariants = 0;
    uint8_t m_uRangedVariants = 0;
    uint8_t m_uCloseCombatVariants = 0;
    uint32_t m_uDefaultSlack = 0;
    char m_szMoveName[kMoveNameSize] = {};
};
} // namespace Gnar

// A unit's animation player: its state of construction.
#include "Src/Actors/Character/CharacterAnim.h"

#include <cstdio>

#include "Common/Crc32.h"

namespace Gnar
{
CCharacterAnim::CCharacterAnim(CActorCharacter* owner) : m_pOwner(owner)
{
    Reset();
}

void CCharacterAnim::Reset()
{
    m_kCurrent = {};
    m_kFading = {};
    m_uSlackVariants = 0;
    m_uRangedVariants = 0;
    m_uCloseCombatVariants = 0;
    m_uDefaultSlack = Common::Crc32Strings(kStandardSlack, nullptr, 0xFFFFFFFFu);
    std::snprintf(m_szMoveName, sizeof(m_szMoveName), "%s", kMoveCycle);
}
} // namespace Gnar

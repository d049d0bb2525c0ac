// SAvatarAppearance: a look and kit applied to a dungeon's avatar: a body upgrade and one more
// part for its lord model, the spells it brings, a weapon, a colour record, and whether it stands
// as the dungeon's own avatar description from then on.
#pragma once

#include <cstdint>

#include "Common/Utils/Array.h"

namespace Gnar
{
class CDataSheet_DungeonLordPart;
class CDataSheet_DungeonLordUpgrade;
class CDataSheet_Spell;
class CDataSheet_Weapon;

struct SAvatarAppearance
{
    static constexpr int kColourWords = 5;

    const CDataSheet_DungeonLordUpgrade* m_pUpgrade = nullptr;
    const CDataSheet_DungeonLordPart* m_pSecondPart = nullptr;
    Common::TArray<const CDataSheet_Spell*> m_aSpells;
    const CDataSheet_Weapon* m_pWeapon = nullptr;
    // The colour and option words the avatar keeps, when the appearance carries them.
    bool m_bHasColours = false;
    int32_t m_aColours[kColourWords] = {};
    bool m_bOwnDescription = false;
};
} // namespace Gnar

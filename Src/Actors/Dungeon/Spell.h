// CSpell: the dungeon's spell of one kind: its sheet and the seconds until it may be cast
// again.
#pragma once

namespace ZorRenderer
{
class Serializer;
}

namespace Gnar
{
class CDataSheet_Spell;

class CSpell
{
public:
    static constexpr int kNameSize = 48;

    CSpell() = default;
    CSpell(const CDataSheet_Spell* sheet, float cooldown) : m_pSheet(sheet), m_fCooldown(cooldown) {}

    // The cooldown, then the sheet's name in a 48-byte field; reading looks the sheet up by
    // name and fails on a name without a sheet or without its terminator; a cooldown that is
    // no finite number is logged and read as 0.
    void Serialize(ZorRenderer::Serializer s);

    const CDataSheet_Spell* m_pSheet = nullptr; // not owned
    // Seconds; at or below 0 the spell may be cast.
    float m_fCooldown = 0.0f;
};
} // namespace Gnar

// CDungeonSpells: a player dungeon's spell book: the spells the dungeon lord can cast, their
// cooldowns, and the casting that starts a spell's script for a character. Lockstep state:
// cooldowns run down in the simulation step.
#pragma once

#include <cstdint>

#include "Common/Utils/Array.h"

namespace ZorRenderer
{
class Serializer;
}

namespace Gnar
{
class CActorSession;
class CDataSheet_Spell;
class CDungeonEconomy;

class CDungeonSpells
{
public:
    struct SSpell
    {
        const CDataSheet_Spell* m_pSheet = nullptr;
        float m_fCooldown = 0.0f; // seconds left
    };

    CDungeonSpells() = default;
    // The most spells a book holds (a saved count beyond it is refused).
    static constexpr int32_t kMaxSpells = 64;

    // Set-up for a dungeon of the world, with the economy whose discount lowers the prices.
    void Setup(CActorSession* session, int8_t dungeon, const CDungeonEconomy* economy = nullptr);
    // One step: every cooldown runs down by the step's time.
    void Step(float stepMs);
    // Forgets every spell.
    void Shutdown();
    // The spells an applied avatar appearance brings replace the book.
    void ApplyAppearanceSpells(const Common::TArray<const CDataSheet_Spell*>& spells);
    // Whether the spell of that index exists and is not cooling down.
    bool CanCast(int32_t index) const;
    // Casts the spell for a living character: starts its script with the dungeon, the character,
    // the price less the dungeon's discount and the two arguments, then its cooldown. False
    // when it cannot be cast now.
    bool Cast(int32_t index, uint16_t character, int32_t first, int32_t second);
    // The dungeon, the spell count and the cooldowns in spell order.
    void Serialize(ZorRenderer::Serializer s);

    const Common::TArray<SSpell>& GetSpells() const { return m_aSpells; }
    int8_t GetDungeon() const { return m_iDungeon; }

private:
    CActorSession* m_pSession = nullptr; // not owned
    int8_t m_iDungeon = -1;
    const CDungeonEconomy* m_pEconomy = nullptr; // not owned
    Common::TArray<SSpell> m_aSpells;
};
} // namespace Gnar

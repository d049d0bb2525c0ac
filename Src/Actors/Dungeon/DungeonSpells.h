// CDungeonSpells: the dungeon lord's spells of a player dungeon: one spell per kind (1 OnGround,
// 2 Teleport, 3 Lightning, 4 Trap, 5 OnSacrificeFriend, 6 OnAvatar, 7 OnEnemy, 8 OnFriend) with
// its cooldown, the kinds the scripts allow, and the script coroutines of the spells being
// cast. A spell's effect is its script: casting starts it with the target and the mana cost.
// Lockstep state; the statistics are the local player's.
#pragma once

#include <cstdint>

#include "Common/Utils/Array.h"

namespace ZorRenderer
{
class Serializer;
}

namespace Gnar
{
class CActorPlayerDungeon;
class CActorSession;
class CDataSheet_Spell;
class CLuaCoroutine;
class CSpell;

class CDungeonSpells
{
public:
    static constexpr int kKinds = 9; // kinds 1 to 8 are used
    static constexpr int32_t kTeleport = 2;
    static constexpr int32_t kLightning = 3;
    static constexpr int32_t kTrap = 4;
    static constexpr int32_t kSacrificeFriend = 5;
    // The most cast coroutines a saved record may hold.
    static constexpr int32_t kMaxCasts = 1024;

    CDungeonSpells();
    ~CDungeonSpells();
    CDungeonSpells(const CDungeonSpells&) = delete;
    CDungeonSpells& operator=(const CDungeonSpells&) = delete;

    // The world the spells live in (set before Init, and again after reading a save).
    void SetSession(CActorSession* session) { m_pSession = session; }
    // The general configuration's spell list in order, a later spell of a kind replacing an
    // earlier one; of the first two entries clan 0 skips the second, clan 1 the first.
    void Init(int8_t dungeonIndex, int32_t clan);
    // Whether the spell of the kind may be cast at a target that far (world units) away.
    bool CanCast(int32_t kind, float distance) const;
    // Starts the spell's script for a living character; false, nothing changed, when refused.
    bool Cast(int32_t kind, uint16_t characterId, int32_t value1, int32_t value2);
    // The sheet's spell takes the place of the spell of its kind.
    void ReplaceSpell(const CDataSheet_Spell* sheet);
    // Runs the cast coroutines (ended ones are deleted) and counts the cooldowns down.
    void Step(float stepMs);
    // Deletes the spells and the cast coroutines.
    void Clear();
    // Dungeon, per kind 1..8 the spell's reference and its allowance, then the coroutines.
    void Serialize(ZorRenderer::Serializer s);

    // The spell of a kind, or null.
    const CSpell* GetSpell(int32_t kind) const;
    bool IsAllowed(int32_t kind) const;
    // Outside 1..8 nothing happens.
    void SetAllowed(int32_t kind, bool allowed);
    const Common::TArray<CLuaCoroutine*>& GetCastCoroutines() const { return m_aCastCoroutines; }
    int8_t GetDungeon() const { return m_iDungeonIndex; }

private:
    static bool IsKind(int32_t kind) { return kind >= 1 && kind < kKinds; }
    CActorPlayerDungeon* Dungeon() const;
    // The mana a spell of that cost takes after the dungeon's reduction.
    int32_t Cost(const CActorPlayerDungeon& dungeon, const CDataSheet_Spell& sheet) const;
    void CountCast(int32_t kind) const;

    CActorSession* m_pSession = nullptr; // not owned
    int8_t m_iDungeonIndex = -1;
    CSpell* m_apSpells[kKinds] = {}; // owned
    bool m_abAllowed[kKinds] = {};
    Common::TArray<CLuaCoroutine*> m_aCastCoroutines; // owned
};
} // namespace Gnar

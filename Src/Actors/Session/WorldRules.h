// WorldRules: the values of the general configuration that the game world copies at the start
// of a game for the rules that read them often (combat, storage, population, squads).
#pragma once

#include <cstdint>

namespace Gnar
{
class CSheetTable;

struct WorldRules
{
    int32_t m_iBasePrecision = 0;
    int32_t m_iBaseCriticalChance = 0;
    int32_t m_iCriticalDamageMultiplier = 0;
    int32_t m_iTankAggroMultiplier = 0;
    // World units added to two units' radii: an attack within them is a melee hit.
    int32_t m_iMeleeReach = 0;
    int32_t m_iStorehouseSpace = 0;
    int32_t m_iTreasureSpace = 0;
    // A dungeon's monster limit is this plus four per squad slot.
    int32_t m_iMonsterLimitBase = 0;
    int32_t m_iSquadRepsPerMember = 0;
    // The dungeon-level table the economy reads.
    const CSheetTable* m_pDungeonLevels = nullptr;
};

// The rules of the running game (the last game world set up writes them).
WorldRules& GetWorldRules();
} // namespace Gnar

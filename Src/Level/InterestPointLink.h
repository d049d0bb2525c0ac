// InterestPointLink: an interest point of an element placed in a dungeon, tied to the
// dungeon's cells: its interest value, the cells under the point and under its effect, the
// destruction sound of the tile it hangs under, its destruction animation, and the prop
// animation player it shares with the other points of that tile.
#pragma once

#include <cstdint>
#include <memory>

namespace Gnar
{
class CPropAnim;

struct InterestPointLink
{
    static constexpr int kSoundSize = 64;
    static constexpr int kAnimSize = 32;

    int32_t m_iInterest = 0;
    int32_t m_iCell = 0;       // linear index in the dungeon's grid
    int32_t m_iEffectCell = 0; // the cell under the effect position
    char m_szDestructionSound[kSoundSize] = {};
    char m_szDestructionAnim[kAnimSize] = {};
    // Shared by the points of one tile; null when the point does not hang under a tile.
    std::shared_ptr<CPropAnim> m_pPropAnim;
};
} // namespace Gnar

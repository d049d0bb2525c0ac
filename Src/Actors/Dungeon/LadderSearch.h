// CLadderSearch: the search for a free wall place for a new hero ladder in a player dungeon, on
// the synchronised generator, so that every peer finds the same place and marks the same cells.
// It picks rooms with a way to the entrance, the zones beyond their neighbours that touch no
// room, and in the square around such a zone's anchor an open cell two cells from a wall tile
// whose wall cell and the two beside it are free; the cells of every fit get TrapWall.
#pragma once

#include <cstdint>

#include "Common/Utils/Array.h"

namespace Common
{
class CRandom;
}

namespace Gnar
{
class CNavCell;
class CNavMap;

class CLadderSearch
{
public:
    // A room of the dungeon: its id (its zone), its room type and the zone of the cell under it.
    struct SRoom
    {
        int32_t zone = 0;
        int32_t type = 0;
        int32_t cellZone = 0;
    };
    // The wall cell of the ladder and its angle; (0, -1) for none.
    struct SPlace
    {
        int32_t cell = 0;
        int32_t angle = -1;
    };
    static constexpr int32_t kAttempts = 10;
    static constexpr int32_t kTreasure = 9;
    static constexpr int32_t kEntrance = 14;
    static constexpr int32_t kGateway = 15;

    // The rooms in the order of the dungeon's room map.
    CLadderSearch(CNavMap& grid, int8_t dungeon, Common::CRandom& random, const Common::TArray<SRoom>& rooms);
    SPlace Find(int32_t entranceZone);

private:
    struct SSide;

    bool IsRoom(int32_t zone) const;
    // The zone of a room of the copy with a way to the entrance; -1 once the copy is empty.
    int32_t PickRoomZone(int32_t entranceZone);
    void CollectCandidates(int32_t roomZone, Common::TArray<int16_t>& candidates) const;
    void TryCandidates(Common::TArray<int16_t>& candidates);
    void Scan(const Common::TArray<CNavCell*>& square);
    bool TrySide(const CNavCell& open, const SSide& side);
    CNavCell& Clamped(int32_t x, int32_t y) const;

    CNavMap& m_grid;
    int8_t m_iDungeon;
    Common::CRandom& m_random;
    const Common::TArray<SRoom>& m_rooms;
    Common::TArray<SRoom> m_copy;
    SPlace m_place;
};
} // namespace Gnar

// CNavZone: a navigation zone of a grid (a built room, a piece of a dug hall, or zone 0 for
// every other cell): its characters, its neighbour zones and the zone search's data.
#pragma once

#include <cstdint>

#include "Common/Utils/Array.h"

namespace ZorRenderer
{
class Serializer;
}

namespace Gnar
{
class CActorCharacter;
class CNavCell;

class CNavZone
{
public:
    // Characters with any of these state flags are gone and never collected.
    static constexpr uint32_t kGoneStateFlags = 0xC00018;

    CNavZone() = default;
    explicit CNavZone(int16_t index) : m_iIndex(index) {}

    // Appends a zone index unless the list holds it.
    void AddNeighbour(int16_t zone);
    // Appends the zone's characters (not gone) whose cell lies within range world units of
    // origin, centre to centre.
    void CollectCharacters(const CNavCell& origin, float range, Common::TArray<CActorCharacter*>& list) const;

    // int16 index, the character list, the neighbour list, int32 centre cell; a zone read
    // back is open.
    void Serialize(ZorRenderer::Serializer s);

    uint32_t m_uSearchStamp = 0;            // zone search that last reached the zone
    CNavZone* m_pParent = nullptr;          // zone search: where it was reached from
    float m_fCost = 0.0f;                   // zone search: cost from the start
    float m_fEstimate = 0.0f;               // zone search: weighted estimate, 0 until computed
    int16_t m_iIndex = 0;                   // position in the grid's zone list
    Common::TArray<uint16_t> m_aCharacters; // generic ids of the characters in the zone
    Common::TArray<int16_t> m_aNeighbours;  // zones that touch this one, each once
    int32_t m_iCentreCell = 0;              // index of a representative cell
    int32_t m_iActivationCell = 0;          // a room's cell where its worker takes over (not saved)
    int32_t m_iVisitStamp = 0;              // grid's visit stamp of the last range walk
    bool m_bOpen = true;                    // closed zones are passed over by searches
};
} // namespace Gnar

// CPathFindRequest: one unit's request for a path between two cells, its state in the path
// finder's queue and, once found, the path (goal first); EPathFindState: its states.
#pragma once

#include <cstdint>

#include "Common/Utils/Array.h"

namespace ZorRenderer
{
class Serializer;
}

namespace Gnar
{
class CNavCell;

// Also handed to the scripts.
enum class EPathFindState : int32_t
{
    NotBegun = 0,
    Searching = 1,
    Success = 2,
    Failed = 3,
};

class CPathFindRequest
{
public:
    CPathFindRequest() = default;
    CPathFindRequest(const CPathFindRequest&) = delete;
    CPathFindRequest& operator=(const CPathFindRequest&) = delete;

    // uint16 character id, int8 dungeon, int32 start cell, int8 target dungeon, int32 goal
    // cell, float wall weight, uint32 state, the path as cells of the dungeon's grid; a request
    // read back while Searching starts again (NotBegun).
    void Serialize(ZorRenderer::Serializer s);

    uint16_t m_uCharacterId = 0;
    int8_t m_iDungeon = 0;
    int32_t m_iStartCell = 0;
    int8_t m_iTargetDungeon = 0;
    int32_t m_iGoalCell = 0;
    float m_fWallWeight = 0.0f; // 0: walls play no part
    EPathFindState m_eState = EPathFindState::NotBegun;
    Common::TArray<CNavCell*> m_aPath;
};

// Deletes every request of the list with its path and empties the list.
void DeletePathFindRequests(Common::TArray<CPathFindRequest*>& list);
} // namespace Gnar

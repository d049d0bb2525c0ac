// Zone searches: a fringe search over the graph of a grid's navigation zones that answers
// whether one zone reaches another (optionally behind a player's fog in the central zone),
// within a dungeon or through the gateways between two dungeons.
#pragma once

#include <cstdint>

#include "Common/Utils/Array.h"

namespace Gnar
{
class CNavMap;
class CNavZone;

// (dx)^2 + (dy)^2 in cells between the two zones' centre cells; 0 (after an assertion) when a
// centre lies outside the grid.
int32_t ZoneDistanceSquared(const CNavMap& grid, const CNavZone& a, const CNavZone& b);

// Whether zone goal of dungeon's grid is reachable from zone start over open zones (a closed
// goal only when closedGoalAllowed). With fogTeam not 0 in the central zone, zones whose
// centre lies in that player's fog are not entered. On success list (when given) holds the
// zones from the goal back to the one after the start.
bool FindZonePath(int32_t fogTeam, int32_t dungeon, int32_t start, int32_t goal,
                  Common::TArray<CNavZone*>* list, bool closedGoalAllowed);
// The same from a zone of dungeon source to a zone of dungeon target, through the gateway
// cells between them; a start zone of 0 is reached at once. list keeps the last leg.
bool FindZonePathAcrossDungeons(int32_t fogTeam, int32_t source, int32_t start, int32_t target, int32_t goal,
                                Common::TArray<CNavZone*>* list, bool closedGoalAllowed);
} // namespace Gnar

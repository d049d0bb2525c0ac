// Zone searches within a dungeon and across dungeons.
#include "Src/Navigation/ZonePath.h"

#include <algorithm>

#include "Common/Assert.h"
#include "Src/Navigation/FringeLists.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Navigation/NavZone.h"
#include "Src/Navigation/NavigationWorld.h"
#include "Src/Navigation/PlayerFogOfWar.h"

namespace Gnar
{
namespace
{
// The weight of the estimate, a float widened to double as the search computes it.
constexpr float kEstimateWeight = 1.07f;

// Stamps the zones a search reached; one counter for the whole program.
uint32_t s_uZoneSearchCounter = 0;

// The product is formed in double and rounded to float once. Centres 3 columns and 4 rows apart
// give 25 * 1.07, about 26.75.
float Estimate(const CNavMap& grid, const CNavZone& goal, const CNavZone& zone)
{
    return float(double(ZoneDistanceSquared(grid, goal, zone)) * double(kEstimateWeight));
}

bool IsInFog(const CNavMap& grid, const CPlayerFogOfWar* fog, const CNavZone& zone)
{
    // Without a fog record no zone is hidden.
    if (!fog)
        return false;
    const int32_t centre = zone.m_iCentreCell;
    if (!grid.GetCell(centre))
        return false;
    const Common::Vector3 position =
        grid.CellToPosition(centre % grid.GetWidth(), centre / grid.GetWidth()).ToVector3();
    return fog->IsInFog(position.x, position.y);
}
} // namespace

int32_t ZoneDistanceSquared(const CNavMap& grid, const CNavZone& a, const CNavZone& b)
{
    if (!grid.GetCell(a.m_iCentreCell) || !grid.GetCell(b.m_iCentreCell))
        return 0;
    const int32_t width = grid.GetWidth();
    // A cell index is row * width + column. With width 100, cells 205 and 508 are 3 columns and 3
    // rows apart, so the result is 18.
    const int32_t dx = a.m_iCentreCell % width - b.m_iCentreCell % width;
    const int32_t dy = a.m_iCentreCell / width - b.m_iCentreCell / width;
    return dx * dx + dy * dy;
}

// Searches in passes. Zones whose cost plus estimate is within the threshold are expanded and
// their neighbours go to later; the others wait in overflow, while nextThreshold keeps the
// smallest total that was too high. NextFringe then prepares the next pass, and the search fails
// when no zone is left.
bool FindZonePath(int32_t fogTeam, int32_t dungeon, int32_t start, int32_t goal,
                  Common::TArray<CNavZone*>* list, bool closedGoalAllowed)
{
    INavigationWorld* world = GetNavigationWorld();
    CNavMap* grid = world ? world->GetDungeonGrid(dungeon) : nullptr;
    if (!grid)
        return false;
    // A fresh stamp makes the marks of earlier searches stale, so no zone has to be reset
    // beforehand.
    const uint32_t stamp = ++s_uZoneSearchCounter;
    const CPlayerFogOfWar* fog = (dungeon == 0 && fogTeam != 0) ? world->GetFogOfWar(fogTeam) : nullptr;
    CNavZone* startZone = grid->GetZone(start);
    CNavZone* goalZone = grid->GetZone(goal);
    if (!startZone || !goalZone)
        return false;

    Common::TArray<CNavZone*> now, later, overflow;
    now.Add(startZone);
    startZone->m_uSearchStamp = stamp;
    startZone->m_fCost = 0.0f;
    // The null parent marks the start, where the walk back from the goal ends.
    startZone->m_pParent = nullptr;
    startZone->m_fEstimate = Estimate(*grid, *goalZone, *startZone);
    float threshold = startZone->m_fEstimate;
    float nextThreshold = kNoFringeThreshold;
    bool found = false;
    while (!now.IsEmpty())
    {
        for (CNavZone* zone : now)
        {
            // Zero means not computed yet, so the estimate is worked out only for zones that come
            // up in a pass. The goal's own estimate really is 0 and is simply computed again.
            if (zone->m_fEstimate == 0.0f)
                zone->m_fEstimate = Estimate(*grid, *goalZone, *zone);
            const float total = zone->m_fEstimate + zone->m_fCost;
            if (total > threshold)
            {
                nextThreshold = std::min(nextThreshold, total);
                overflow.Add(zone);
                continue;
            }
            // The goal counts as found when its turn comes within the threshold, not when a
            // neighbour first reaches it.
            if (zone == goalZone)
            {
                found = true;
                break;
            }
            for (const int16_t index : zone->m_aNeighbours)
            {
                CNavZone* neighbour = grid->GetZone(index);
                if (!neighbour || IsInFog(*grid, fog, *neighbour))
                    continue;
                if (!neighbour->m_bOpen && !(closedGoalAllowed && neighbour == goalZone))
                    continue;
                // Costs add up squared distances, so short hops are favoured: one straight hop of
                // 10 cells costs 100, two of 5 cells cost 50.
                const float cost = float(ZoneDistanceSquared(*grid, *neighbour, *zone)) + zone->m_fCost;
                if (neighbour->m_uSearchStamp != stamp)
                {
                    neighbour->m_uSearchStamp = stamp;
                    // Clears the estimate left by an earlier search, perhaps towards another goal,
                    // so that it is computed anew.
                    neighbour->m_fEstimate = 0.0f;
                }
                else if (!(cost < neighbour->m_fCost))
                    continue;
                // Reached on a first visit or a strictly cheaper route. The start has cost 0, so
                // it can never be given a parent.
                neighbour->m_pParent = zone;
                neighbour->m_fCost = cost;
                later.Add(neighbour);
            }
        }
        NextFringe(now, later, overflow, threshold, nextThreshold);
        if (found)
        {
            if (list)
            {
                list->RemoveAll();
                // When start and goal are the same zone, the list ends up empty and the result is
                // still true. A failed search leaves the list untouched.
                for (CNavZone* zone = goalZone; zone && zone->m_pParent; zone = zone->m_pParent)
                    list->Add(zone);
            }
            break;
        }
    }
    return found;
}

bool FindZonePathAcrossDungeons(int32_t fogTeam, int32_t source, int32_t start, int32_t target, int32_t goal,
                                Common::TArray<CNavZone*>* list, bool closedGoalAllowed)
{
    // Answered before any grid is looked up, and the list is left as it was.
    if (start == 0)
        return true;
    if (source == target)
        return FindZonePath(fogTeam, source, start, goal, list, closedGoalAllowed);
    INavigationWorld* world = GetNavigationWorld();
    const CNavMap* sourceGrid = world ? world->GetDungeonGrid(source) : nullptr;
    const CNavMap* targetGrid = world ? world->GetDungeonGrid(target) : nullptr;
    if (!sourceGrid || !targetGrid)
        return false;
    const CNavCell* exit = sourceGrid->GetCell(world->GetGatewayCell(source, target));
    // The first leg ends at the zone of the gateway cell, so closedGoalAllowed applies to that
    // zone too. It already fills the list, which therefore holds this leg if the second one fails.
    if (!exit || !FindZonePath(fogTeam, source, start, exit->m_iZone, list, closedGoalAllowed))
        return false;
    // The second leg starts at the target's own gateway back towards the source.
    const int32_t entry = world->GetGatewayCell(target, source);
    const CNavCell* arrival = targetGrid->IsInside(0, 0) && entry >= 0 && entry < targetGrid->GetCellCount()
                                  ? targetGrid->GetCell(entry)
                                  : nullptr;
    return arrival && FindZonePath(fogTeam, target, arrival->m_iZone, goal, list, closedGoalAllowed);
}
} // namespace Gnar

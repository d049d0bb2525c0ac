// IBuildOrderDungeon: what a build order needs of the player dungeon it is ordered in: the
// economy it is paid from, the crafter that times it, the scenario's build restriction, the
// request ids and the request list, and the hall decorations digging removes and closed segments get. The
// player dungeon answers it; FindBuildOrderDungeon finds it for a dungeon index of the game world.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "Common/Utils/Array.h"

namespace Gnar
{
class CActorCrafter;
class CActorSession;
class CBuildRequest;
class CDungeonEconomy;
class CDungeonScenario;

class IBuildOrderDungeon
{
public:
    using Finder = std::function<IBuildOrderDungeon*(CActorSession* session, int8_t dungeon)>;

    virtual ~IBuildOrderDungeon() = default;

    // The dungeon's economy, crafter and scenario state; null when it has none.
    virtual CDungeonEconomy* GetOrderEconomy() = 0;
    virtual CActorCrafter* GetOrderCrafter() = 0;
    virtual CDungeonScenario* GetOrderScenario() = 0;
    // The next request id; the counter grows by one.
    virtual int32_t TakeRequestId() = 0;
    // The requests in list order; the dungeon owns them.
    virtual const Common::TArray<CBuildRequest*>& GetRequests() const = 0;
    virtual void AddRequest(std::unique_ptr<CBuildRequest> request) = 0;
    // Removes and deletes the request of that id with the requests whose parent it is.
    virtual void RemoveRequest(int32_t requestId) = 0;
    // Removes the hall decorations that cover a cell (linear index).
    virtual void RemoveHallPropsAt(int32_t cell) = 0;
    // Decorates a closed hall segment around its centre cell (linear index): lights on both
    // sides of a vestibule, a light on one side of other halls.
    virtual void PlaceHallLights(int32_t centreCell, bool vestibule, int32_t dy, int32_t dx) = 0;
};

// The build-order side of the dungeon of that index, or null. By default the game world's
// dungeon when it answers the interface; SetBuildOrderDungeonFinder replaces the lookup
// (an empty finder restores the default).
IBuildOrderDungeon* FindBuildOrderDungeon(CActorSession* session, int8_t dungeon);
void SetBuildOrderDungeonFinder(IBuildOrderDungeon::Finder finder);
} // namespace Gnar

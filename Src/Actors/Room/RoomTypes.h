// The room kinds, the messages a room sends its script coroutine and the kinds of the interest
// points of a room's prefab.
#pragma once

#include <cstdint>

namespace Gnar
{
enum ERoomType : int32_t
{
    RoomNursery = 1,
    RoomCult = 2,
    RoomDive = 3,
    RoomKitchen = 4,
    RoomMonsterDen = 5,
    RoomMushroom = 6,
    RoomPrison = 7,
    RoomStorehouse = 8,
    RoomTreasure = 9,
    RoomTraining = 10,
    RoomWorkshop = 11,
    RoomArcanium = 12,
    RoomBrewery = 13,
    RoomEntrance = 14,
    RoomGateway = 15,
    RoomScreamatorium = 16,
    RoomExtractor = 17,
    RoomSacrifice = 18,
};

// The first value a room's coroutine is resumed with.
enum ERoomAction : int32_t
{
    RoomActionActivate = 1,
    RoomActionDeactivate = 2,
    RoomActionRegisterWorker = 3,
    RoomActionUnregisterWorker = 4,
    RoomActionUpdateState = 5,
    RoomActionAction = 6,
    RoomActionRegisterUser = 7,
    RoomActionUnregisterUser = 8,
    RoomActionPrisonerStart = 9,
};

enum EInterestPoint : int32_t
{
    InterestActivation = 0,
    InterestDeactivation = 1,
    InterestPickUp = 2,
    InterestDropOff = 3,
    InterestWork = 4,
    InterestUser = 5,
    InterestAction = 6,
    InterestPrisoner = 7,
    InterestHeroUser = 8,
    InterestCamera = 9,
};
constexpr int kInterestKinds = 10;
} // namespace Gnar

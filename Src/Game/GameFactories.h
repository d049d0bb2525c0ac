// The game's polymorphic saved classes in the serializer's registry of creators.
#pragma once

namespace Gnar
{
// Registers the room and hall build requests with the class factory, once, at start-up. The
// dungeon kinds (central zone, player dungeon, raid zone) belong to a game world from their
// construction, so a read makes them by class id for its world (CActorDungeon::MakeForRead).
void RegisterGameFactories();
} // namespace Gnar

// The game's polymorphic saved classes in the serializer's registry of creators.
#pragma once

namespace Gnar
{
// Registers the build requests and the dungeon kinds with the class factory, once, at start-up.
// The classes come with the game world; until then there is nothing to register.
void RegisterGameFactories();
} // namespace Gnar

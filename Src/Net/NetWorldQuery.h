// INetWorldQuery: what the host asks the running game world about the objects a peer's command
// names, so that a peer orders only the characters, squads and traps of its own dungeon. The game
// world answers it; without one the host checks only the form of the commands.
#pragma once

#include <cstdint>

namespace Gnar
{
class INetWorldQuery
{
public:
    virtual ~INetWorldQuery() = default;

    // The index of the player dungeon the object belongs to; false when there is no such object.
    virtual bool FindCharacterDungeon(uint16_t characterId, uint8_t& dungeon) const = 0;
    virtual bool FindSquadDungeon(int16_t squadId, uint8_t& dungeon) const = 0;
    virtual bool FindTrapDungeon(uint16_t trapId, uint8_t& dungeon) const = 0;
};
} // namespace Gnar

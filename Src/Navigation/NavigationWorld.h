// INavigationWorld: what the grid, the zone searches and the path finder read of the running
// game world, behind one global access point. The game world implements it; tests fake it.
// Everything behind it is lockstep state: every peer answers the same.
#pragma once

#include <cstdint>

#include "Common/Math/FixedVector3.h"

namespace Gnar
{
class CActorCharacter;
class CNavCell;
class CNavMap;
class CPathFindRequest;
class CPlayerFogOfWar;

class INavigationWorld
{
public:
    virtual ~INavigationWorld() = default;

    // The cell grid of dungeon index dungeon; null when the dungeon or its ground is missing.
    virtual CNavMap* GetDungeonGrid(int32_t dungeon) = 0;
    // The team byte of dungeon index dungeon; -1 when the dungeon is missing.
    virtual int32_t GetDungeonTeam(int32_t dungeon) = 0;
    // The index of the cell of dungeon's gateway towards dungeon target; -1 when it has none.
    virtual int32_t GetGatewayCell(int32_t dungeon, int32_t target) = 0;
    // True once the central zone has created its fog of war, until it ends.
    virtual bool IsFogOfWarCreated() = 0;
    // The central zone's fog-of-war record of a team; null when there is none.
    virtual CPlayerFogOfWar* GetFogOfWar(int32_t team) = 0;

    // The character with generic id id, or null.
    virtual CActorCharacter* FindCharacter(uint16_t id) = 0;
    // The character's current cell, or null.
    virtual CNavCell* GetCharacterCell(const CActorCharacter* character) = 0;
    // The character's current navigation zone index.
    virtual int32_t GetCharacterZone(const CActorCharacter* character) = 0;
    // The character's position.
    virtual Common::FixedVector3 GetCharacterPosition(const CActorCharacter* character) = 0;
    // The dungeon index the character is in.
    virtual int32_t GetCharacterDungeon(const CActorCharacter* character) = 0;
    // The character's team.
    virtual int32_t GetCharacterTeam(const CActorCharacter* character) = 0;
    // The character's state flags (any of 0xC00018 set: gone).
    virtual uint32_t GetCharacterStateFlags(const CActorCharacter* character) = 0;
    // The character's current path request, or null.
    virtual CPathFindRequest* GetCharacterRequest(const CActorCharacter* character) = 0;
    // Sets the path-ready flag of the character's movement.
    virtual void SetCharacterPathReady(CActorCharacter* character, bool ready) = 0;
};

// The world of the running game, or null between games.
INavigationWorld* GetNavigationWorld();
// Installed by the game world when it starts, cleared (null) when it ends.
void SetNavigationWorld(INavigationWorld* world);
} // namespace Gnar

// CCommandWorld: what a command reaches when every peer executes it: the game actor of its
// driver, the game world, and the characters, squads, dungeons and rooms its record names.
// Records come from other peers, so every lookup checks its index and answers null for
// anything the world does not hold; a command then does nothing. During play it also tells the
// host's command check which dungeon a unit, squad or trap belongs to.
#pragma once

#include <cstdint>

#include "Src/Net/NetWorldQuery.h"

namespace Gnar
{
class CActorCharacter;
class CActorDungeon;
class CActorGame;
class CActorPlayerDungeon;
class CActorRoom;
class CActorSession;
class CActorSquad;
class CNetCommandBase;
class CNavMap;

class CCommandWorld : public INetWorldQuery
{
public:
    // The game actor registers itself as its driver's player table; a command without a
    // driver reaches the application's game actor.
    explicit CCommandWorld(const CNetCommandBase& command);
    // The world the game actor holds at each call.
    explicit CCommandWorld(CActorGame& game);

    CActorGame* GetGame() const { return m_pGame; }
    // Null while no game runs.
    CActorSession* GetSession() const;
    // The unit of the id, null for 0 or none.
    CActorCharacter* GetCharacter(uint16_t id) const;
    // The unit of the id when it is neither dead nor removed.
    CActorCharacter* GetLiveCharacter(uint16_t id) const;
    // The squad of an occupied slot of the world's squad table; null below 0.
    CActorSquad* GetSquad(int32_t id) const;
    CActorDungeon* GetDungeon(int32_t index) const;
    // The dungeon of the index when it is a player's.
    CActorPlayerDungeon* GetPlayerDungeon(int32_t index) const;
    // The room of the id in the dungeon; null below 0.
    CActorRoom* GetRoom(const CActorDungeon* dungeon, int32_t roomId) const;
    // The dungeon's grid; null without one.
    static CNavMap* GetGrid(const CActorDungeon* dungeon);
    // Whether the cell index lies in the grid (0 to width × height − 1).
    static bool IsCellIndexInGrid(const CNavMap* grid, int32_t cell);

    // The player dungeon of the object; false for none or one outside every dungeon.
    bool FindCharacterDungeon(uint16_t characterId, uint8_t& dungeon) const override;
    bool FindSquadDungeon(int16_t squadId, uint8_t& dungeon) const override;
    bool FindTrapDungeon(uint16_t trapId, uint8_t& dungeon) const override;

private:
    CActorGame* m_pGame = nullptr;
};
} // namespace Gnar

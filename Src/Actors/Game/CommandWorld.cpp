// The lookups of the command execution, each checking the index it is given.
#include "Src/Actors/Game/CommandWorld.h"

#include "Src/Actors/Character/ActorCharacter.h"
#include "Src/Actors/Dungeon/ActorPlayerDungeon.h"
#include "Src/Actors/Game/ActorGame.h"
#include "Src/Actors/Session/ActorSession.h"
#include "Src/Actors/Squad/ActorSquad.h"
#include "Src/Actors/Trap/ActorTrap.h"
#include "Src/Game/Game.h"
#include "Src/Navigation/NavMap.h"
#include "Src/Net/NetCommandManager.h"

namespace Gnar
{
CCommandWorld::CCommandWorld(const CNetCommandBase& command)
{
    const CNetCommandManager* manager = command.GetOwner();
    // A driver whose player table is not a CActorGame leaves m_pGame null, with no fallback to the
    // application's game actor; GetSession and the lookups built on it then answer null.
    m_pGame =
        manager ? dynamic_cast<CActorGame*>(manager->GetPlayerTable()) : CGame::GetInstance().GetGameActor();
}

CCommandWorld::CCommandWorld(CActorGame& game) : m_pGame(&game) {}

CActorSession* CCommandWorld::GetSession() const
{
    // Read anew on each call rather than kept, so the answer follows the game actor when its world
    // changes.
    return m_pGame ? m_pGame->GetSession() : nullptr;
}

CActorCharacter* CCommandWorld::GetCharacter(uint16_t id) const
{
    CActorSession* session = GetSession();
    return session && id != 0 ? session->GetCharacterById(id) : nullptr;
}

CActorCharacter* CCommandWorld::GetLiveCharacter(uint16_t id) const
{
    CActorCharacter* character = GetCharacter(id);
    return character && !character->IsGone() ? character : nullptr;
}

CActorSquad* CCommandWorld::GetSquad(int32_t id) const
{
    CActorSession* session = GetSession();
    // Unlike character and trap ids, 0 is a valid squad slot here.
    return session && id >= 0 ? session->GetSquad(id) : nullptr;
}

CActorDungeon* CCommandWorld::GetDungeon(int32_t index) const
{
    CActorSession* session = GetSession();
    return session ? session->GetDungeon(index) : nullptr;
}

// A null dungeon passes through the cast as null, so callers need one test for both a missing
// dungeon and one that is no player's.
CActorPlayerDungeon* CCommandWorld::GetPlayerDungeon(int32_t index) const
{
    // The world's own lookup shows an assertion for a dungeon that is no player's; a peer's
    // record may name any index, which is simply not executed.
    return dynamic_cast<CActorPlayerDungeon*>(GetDungeon(index));
}

CActorRoom* CCommandWorld::GetRoom(const CActorDungeon* dungeon, int32_t roomId) const
{
    // The range is tested before the cast below narrows the id: 65536 would otherwise become room
    // 0, and -1 room 65535.
    if (!dungeon || roomId < 0 || roomId > 0xFFFF)
        return nullptr;
    return dungeon->GetRoom(static_cast<uint16_t>(roomId));
}

CNavMap* CCommandWorld::GetGrid(const CActorDungeon* dungeon)
{
    return dungeon ? dungeon->GetGrid() : nullptr;
}

// True also proves the grid is not null. As GetGrid answers null for a null dungeon, the build
// commands rely on this one test before they dereference both dungeon and grid.
bool CCommandWorld::IsCellIndexInGrid(const CNavMap* grid, int32_t cell)
{
    return grid && cell >= 0 && cell < grid->GetCellCount();
}
namespace
{
// A dungeon index as a byte; false for the index of none.
bool DungeonOf(int8_t index, uint8_t& dungeon)
{
    // Tested while still signed, since -1 would turn into 255 as a byte. On false the output keeps
    // its old value.
    if (index < 0)
        return false;
    dungeon = static_cast<uint8_t>(index);
    return true;
}
} // namespace

bool CCommandWorld::FindCharacterDungeon(uint16_t characterId, uint8_t& dungeon) const
{
    const CActorCharacter* character = GetCharacter(characterId);
    return character && DungeonOf(character->GetDungeon(), dungeon);
}

bool CCommandWorld::FindSquadDungeon(int16_t squadId, uint8_t& dungeon) const
{
    // The id widens with its sign, so a negative one fails the check in GetSquad.
    const CActorSquad* squad = GetSquad(squadId);
    return squad && DungeonOf(squad->GetParentDungeon(), dungeon);
}

bool CCommandWorld::FindTrapDungeon(uint16_t trapId, uint8_t& dungeon) const
{
    const CActorSession* session = GetSession();
    const CActorTrap* trap = session && trapId != 0 ? session->GetTrap(trapId) : nullptr;
    return trap && DungeonOf(trap->GetDungeon(), dungeon);
}
} // namespace Gnar

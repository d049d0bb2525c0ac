// Navigation fixtures: grids built from the text form of tests/Support/AsciiCellMap.h and a
// table-driven navigation world that installs itself while it lives.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "Src/Navigation/NavMap.h"
#include "Src/Navigation/NavZone.h"
#include "Src/Navigation/NavigationWorld.h"
#include "Src/Navigation/PlayerFogOfWar.h"
#include "Support/AsciiCellMap.h"

namespace NavTest
{
// A grid of the text's size with its cells' flags and tile types and fresh wall distances.
inline std::unique_ptr<Gnar::CNavMap> MakeGrid(const std::string& text)
{
    // A text that cannot be read fails the test through EXPECT_TRUE, which does not return, so a
    // grid is still built from whatever the map then holds.
    TestSupport::SAsciiCellMap map;
    std::string error;
    EXPECT_TRUE(TestSupport::ReadAsciiCellMap(text, map, &error)) << error;
    auto grid = std::make_unique<Gnar::CNavMap>();
    grid->Create(uint16_t(map.m_iWidth), uint16_t(map.m_iHeight));
    // Text cells and grid cells are matched by index alone, so both sides must count them in the
    // same order, row after row: in a grid 5 wide, index 7 is x 2, y 1.
    for (int32_t i = 0; i < int32_t(map.m_cells.size()); ++i)
    {
        grid->GetCell(i)->m_uFlags = map.m_cells[size_t(i)].m_uFlags;
        grid->GetCell(i)->m_uTileType = map.m_cells[size_t(i)].m_uTileType;
    }
    // Wall distances depend on the cells just filled in, so this has to come after the loop and
    // again after a later change of walls.
    grid->UpdateWallDistance(0, map.m_iWidth, 0, map.m_iHeight);
    return grid;
}

// One character of the table.
struct SCharacter
{
    uint16_t m_uId = 0;
    // Points into the dungeon's grid and dangles once AddDungeon replaces that grid.
    Gnar::CNavCell* m_pCell = nullptr;
    int32_t m_iZone = 0;
    Common::FixedVector3 m_position;
    int32_t m_iDungeon = 0;
    int32_t m_iTeam = 0;
    uint32_t m_uStateFlags = 0;
    // Not owned: the test that allocates the request also has to hand it back or delete it.
    Gnar::CPathFindRequest* m_pRequest = nullptr;
    bool m_bPathReady = false;
};

// The interface speaks of CActorCharacter, but no such object exists here: the pointers given out
// are SCharacter addresses under another type. They may only be compared, passed back to this
// world or read through Of().
class CTestWorld : public Gnar::INavigationWorld
{
public:
    CTestWorld() { Gnar::SetNavigationWorld(this); }
    // Leaves no world installed instead of bringing back an earlier one, so a world that lives
    // inside another's lifetime takes the outer one's place for good unless it is installed again.
    ~CTestWorld() override { Gnar::SetNavigationWorld(nullptr); }
    // A copy would not be the installed object, yet its destructor would still uninstall the
    // world.
    CTestWorld(const CTestWorld&) = delete;
    CTestWorld& operator=(const CTestWorld&) = delete;

    // Dungeons own their grids here.
    Gnar::CNavMap& AddDungeon(int32_t dungeon, const std::string& text, int32_t team = 0)
    {
        // Adding a dungeon a second time destroys its former grid, and with it every cell and zone
        // pointer taken from it, including those in the characters placed there.
        m_grids[dungeon] = MakeGrid(text);
        m_teams[dungeon] = team;
        return *m_grids[dungeon];
    }
    // The pair is directed: the way from 1 to 2 and the way from 2 to 1 are separate entries.
    void SetGateway(int32_t dungeon, int32_t target, int32_t cell) { m_gateways[{dungeon, target}] = cell; }
    Gnar::CPlayerFogOfWar& AddFog(int8_t player, float minX, float minY, float maxX, float maxY)
    {
        m_fogs[player] = std::make_unique<Gnar::CPlayerFogOfWar>(player, minX, minY, maxX, maxY);
        return *m_fogs[player];
    }
    // A character standing on cell (x, y) of the dungeon's grid, in that cell's zone, which
    // lists it.
    SCharacter& AddCharacter(uint16_t id, int32_t dungeon, int32_t x, int32_t y)
    {
        // A known id gets its existing record back: place and zone are overwritten below, while
        // request, team, state flags and path-ready mark keep their values.
        SCharacter& character = m_characters[id];
        character.m_uId = id;
        character.m_iDungeon = dungeon;
        // The dungeon must have been added before; at() throws otherwise.
        Gnar::CNavMap& grid = *m_grids.at(dungeon);
        character.m_pCell = grid.GetCellAt(x, y);
        // The zone is copied now, so zones have to be assigned before characters are added. A
        // later assignment would not move the character.
        character.m_iZone = character.m_pCell->m_iZone;
        character.m_position = grid.CellToPosition(x, y);
        grid.GetZone(character.m_iZone)->m_aCharacters.Add(id);
        return character;
    }
    SCharacter& Character(uint16_t id) { return m_characters.at(id); }
    static const SCharacter& Of(const Gnar::CActorCharacter* character)
    {
        return *reinterpret_cast<const SCharacter*>(character);
    }

    bool m_bFogCreated = false;

    Gnar::CNavMap* GetDungeonGrid(int32_t dungeon) override
    {
        auto it = m_grids.find(dungeon);
        return it == m_grids.end() ? nullptr : it->second.get();
    }
    int32_t GetDungeonTeam(int32_t dungeon) override
    {
        auto it = m_teams.find(dungeon);
        return it == m_teams.end() ? -1 : it->second;
    }
    int32_t GetGatewayCell(int32_t dungeon, int32_t target) override
    {
        auto it = m_gateways.find({dungeon, target});
        return it == m_gateways.end() ? -1 : it->second;
    }
    bool IsFogOfWarCreated() override { return m_bFogCreated; }
    Gnar::CPlayerFogOfWar* GetFogOfWar(int32_t player) override
    {
        auto it = m_fogs.find(player);
        return it == m_fogs.end() ? nullptr : it->second.get();
    }
    Gnar::CActorCharacter* FindCharacter(uint16_t id) override
    {
        auto it = m_characters.find(id);
        // Map nodes stay put when others are inserted, so this address remains valid as more
        // characters join.
        return it == m_characters.end() ? nullptr : reinterpret_cast<Gnar::CActorCharacter*>(&it->second);
    }
    Gnar::CNavCell* GetCharacterCell(const Gnar::CActorCharacter* character) override
    {
        return Of(character).m_pCell;
    }
    int32_t GetCharacterZone(const Gnar::CActorCharacter* character) override
    {
        return Of(character).m_iZone;
    }
    Common::FixedVector3 GetCharacterPosition(const Gnar::CActorCharacter* character) override
    {
        return Of(character).m_position;
    }
    int32_t GetCharacterDungeon(const Gnar::CActorCharacter* character) override
    {
        return Of(character).m_iDungeon;
    }
    int32_t GetCharacterTeam(const Gnar::CActorCharacter* character) override
    {
        return Of(character).m_iTeam;
    }
    uint32_t GetCharacterStateFlags(const Gnar::CActorCharacter* character) override
    {
        return Of(character).m_uStateFlags;
    }
    Gnar::CPathFindRequest* GetCharacterRequest(const Gnar::CActorCharacter* character) override
    {
        return Of(character).m_pRequest;
    }
    void SetCharacterPathReady(Gnar::CActorCharacter* character, bool ready) override
    {
        reinterpret_cast<SCharacter*>(character)->m_bPathReady = ready;
    }

private:
    // Held by pointer, so the references AddDungeon returned survive the adding of other dungeons.
    std::map<int32_t, std::unique_ptr<Gnar::CNavMap>> m_grids;
    std::map<int32_t, int32_t> m_teams;
    std::map<std::pair<int32_t, int32_t>, int32_t> m_gateways;
    std::map<int32_t, std::unique_ptr<Gnar::CPlayerFogOfWar>> m_fogs;
    std::map<uint16_t, SCharacter> m_characters;
};

// The ids of a character list, in order.
inline std::vector<uint16_t> Ids(const Common::TArray<Gnar::CActorCharacter*>& list)
{
    // The order is kept because the tests compare it to see in which order zones were walked.
    std::vector<uint16_t> ids;
    for (const Gnar::CActorCharacter* character : list)
        ids.push_back(CTestWorld::Of(character).m_uId);
    return ids;
}
} // namespace NavTest
